#!/usr/bin/env bash
# Runs the benchmarks, which `make bench` builds optimised; each prints what
# it measured and every figure with its unit.
set -euo pipefail
build=$1
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  "$b"
done
