#!/usr/bin/env bash
# Runs the benchmarks; they are built with the rest.
set -euo pipefail
build=$1
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
