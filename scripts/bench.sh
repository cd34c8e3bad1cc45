#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the benchmarks, which `make bench` builds optimised; each prints what
# it measured and every figure with its unit. The ALSA benchmark needs a
# sequencer: it runs in the ALSA test guest (tests/support/alsa_guest), or
# on this machine's own sequencer where no guest can be made.
set -euo pipefail
build=$1
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  "$b"
done
if [ -x "$build/bin/alsa_bench" ]; then
  guest=$build/alsa-guest
  top=$(cd "$(dirname "$0")/.." && pwd)
  mkdir -p "$guest"
  printf 'alsa_bench\t%q\n' "$(cd "$build" && pwd)/bin/alsa_bench" >"$guest/bench.list"
  "$top/tests/support/alsa_guest/run_guest.sh" "$guest/image" "$guest/bench" "$guest/bench.list" >/dev/null || true
  if [ -f "$guest/bench/reason" ]; then
    echo "ALSA backend: not measured: $(cat "$guest/bench/reason")"
  elif [ -f "$guest/bench/alsa_bench.log" ]; then
    cat "$guest/bench/alsa_bench.log"
  else
    echo "ALSA backend: not measured: the guest did not run it (see $guest/bench/console.log)"
  fi
fi
