#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file carries KORU's licence identifier in its first lines;
# names each that does not. What a source file is and where the line stands:
# scripts/spdx_sources.sh. scripts/add_spdx.sh puts the missing lines in.
#   spdx_test.sh SOURCE
set -euo pipefail
source_dir=$1
lacking=$("$source_dir/scripts/spdx_sources.sh" "$source_dir" | cut -f 1)
if [ -n "$lacking" ]; then
  echo "These source files lack the line 'SPDX-License-Identifier: GPL-3.0-or-later' (scripts/add_spdx.sh adds it):" >&2
  sed 's/^/  /' <<<"$lacking" >&2
  exit 1
fi
echo "every source file carries the SPDX line"
