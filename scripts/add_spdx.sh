#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts KORU's licence identifier into every source file that lacks it, in
# the file's comment style, as the first line or right after a shebang:
#   scripts/add_spdx.sh [ROOT]        (ROOT: this tree)
# What a source file is, and the style of each, is scripts/spdx_sources.sh's.
# Running it again changes nothing. Permissions are kept; each file is
# rewritten through a temporary file beside it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "${1:-$here/..}" && pwd)
count=0
while IFS=$'\t' read -r file comment; do
  path=$root/$file
  temporary=$(mktemp "$path.spdx-XXXXXX")
  if [ "$(head -c 2 "$path")" = '#!' ]; then
    { printf '%s\n%s\n' "$(head -n 1 "$path")" "$comment"; tail -n +2 "$path"; } >"$temporary"
  else
    { printf '%s\n' "$comment"; cat "$path"; } >"$temporary"
  fi
  chmod --reference="$path" "$temporary"
  mv "$temporary" "$path"
  count=$((count + 1))
done < <("$here/spdx_sources.sh" "$root")
echo "SPDX line added to $count files"
