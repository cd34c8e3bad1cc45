#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian changelog made from CHANGELOG.md: the project's own changelog
# gives entries dpkg-parsechangelog reads, newest first, with no line over
# 80 columns; an Unreleased section is left out; a newest release other than
# the project's version stops the build.
#   debian_changelog_test.sh SOURCE VERSION
set -euo pipefail
source_dir=$1
version=$2
make_changelog=$source_dir/install/package/debian_changelog.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/koru-changelog-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
maintainer='Jane Doe <jane@example.net>'

"$make_changelog" "$source_dir/CHANGELOG.md" koru "$version" "$maintainer" "$scratch/project.gz"
parsed=$(zcat "$scratch/project.gz" | dpkg-parsechangelog -l - --all --format rfc822)
[ "$(sed -n 's/^Version: //p' <<<"$parsed" | head -n 1)" = "$version" ] || fail "the newest entry is not $version"
[ "$(sed -n 's/^Maintainer: //p' <<<"$parsed" | head -n 1)" = "$maintainer" ] || fail "the maintainer is not the build's"
long=$(zcat "$scratch/project.gz" | awk 'length > 80')
[ -z "$long" ] || fail "lines over 80 columns: $long"

cat >"$scratch/two.md" <<'MD'
# Changelog

## [Unreleased]

### Changed

- Not yet out.

## [3.1] - 2030-05-06

### Fixed

- The second release's fix, whose text runs on
  to a second line.

## [3.0] - 2030-01-31

### Added

- The first release.
MD
"$make_changelog" "$scratch/two.md" koru 3.1 "$maintainer" "$scratch/two.gz"
expected='koru (3.1) unstable; urgency=medium

  * Fixed:
    - The second release'"'"'s fix, whose text runs on
      to a second line.

 -- Jane Doe <jane@example.net>  Mon, 06 May 2030 12:00:00 +0000

koru (3.0) unstable; urgency=medium

  * Added:
    - The first release.

 -- Jane Doe <jane@example.net>  Thu, 31 Jan 2030 12:00:00 +0000'
[ "$(zcat "$scratch/two.gz")" = "$expected" ] || fail "the two releases came out as: $(zcat "$scratch/two.gz")"

if "$make_changelog" "$scratch/two.md" koru 3.0 "$maintainer" "$scratch/old.gz" 2>"$scratch/old.err"; then
  fail "a newest release other than the version was accepted"
fi
[ ! -e "$scratch/old.gz" ] || fail "a changelog was written for the wrong version"
grep -q "is '3.1', not 3.0" "$scratch/old.err" || fail "the refusal does not say why: $(cat "$scratch/old.err")"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "the Debian changelog: all checks passed"
