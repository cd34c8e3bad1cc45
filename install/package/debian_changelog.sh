#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the Debian changelog (gzip, reproducible) from CHANGELOG.md:
#   debian_changelog.sh CHANGELOG.md PACKAGE VERSION MAINTAINER OUT.gz
# Each "## [VERSION] - YYYY-MM-DD" becomes an entry, each "### Kind" a
# "* Kind:" line and each "- item" a "- item" below it; "## [Unreleased]"
# is left out. The newest release must be VERSION, so a release never goes
# out without its entry.
set -euo pipefail
changelog=$1 package=$2 version=$3 maintainer=$4 out=$5

newest=$(sed -n 's/^## \[\([^]]*\)\] - .*/\1/p' "$changelog" | head -n 1)
[ "$newest" = "$version" ] || {
  echo "debian_changelog: the newest entry of $changelog is '$newest', not $version" >&2
  exit 1
}

# The release date as Debian wants it (RFC 5322), noon UTC of the day.
dates=$(sed -n 's/^## \[[^]]*\] - \([0-9-]*\)$/\1/p' "$changelog")
stamps=$(while read -r day; do LC_ALL=C date -u -R -d "$day 12:00"; done <<<"$dates")

text=$(awk -v package="$package" -v maintainer="$maintainer" -v stamps="$stamps" '
  function close_entry() {
    if (open) printf "\n -- %s  %s\n\n", maintainer, stamp[n]
    open = 0
  }
  BEGIN { split(stamps, stamp, "\n") }
  /^## \[Unreleased\]/ { close_entry(); next }
  /^## \[/ {
    close_entry()
    v = $0; sub(/^## \[/, "", v); sub(/\].*/, "", v)
    n++; open = 1; first = 1
    printf "%s (%s) unstable; urgency=medium\n\n", package, v
    next
  }
  !open { next }
  /^### / { k = substr($0, 5); if (!first) print ""; printf "  * %s:\n", k; first = 0; next }
  /^- / { printf "    %s\n", $0; next }
  /^  [^ ]/ { printf "    %s\n", $0; next }
  END { close_entry() }
' "$changelog")
printf '%s\n' "$text" | sed -e 's/`//g' | gzip -9n >"$out.tmp"
mv "$out.tmp" "$out"
