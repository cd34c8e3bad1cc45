#!/usr/bin/env bash
# Starts KORU from the build tree.
set -euo pipefail
build=$1; shift || true
if [ -x "$build/bin/koru" ]; then
  exec "$build/bin/koru" "$@"
fi
echo "The KORU window is not built yet; nothing to start." >&2
exit 1
