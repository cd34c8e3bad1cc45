#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds some targets of a build tree and says only what it builds; the
# compiler's output is kept in BUILD/build.log and shown when the build fails.
#   scripts/build_quietly.sh BUILD JOBS TARGET...
set -euo pipefail
build=$1 jobs=$2
shift 2
log=$build/build.log
echo "Building $*..."
if ! cmake --build "$build" -j "$jobs" --target "$@" >"$log" 2>&1; then
  cat "$log" >&2
  echo "The build failed; its output is above and in $log." >&2
  exit 1
fi
