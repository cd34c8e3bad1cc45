#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Reports one test of the ALSA test guest's run to CTest:
#   guest_result.sh RUN NAME
# Prints what the test printed in the guest and ends with its exit status;
# 77 (skipped) with the reason when the guest could not run the tests, or
# when the test itself skipped some of its cases.
run=${1:?usage: guest_result.sh RUN NAME}
name=${2:?usage: guest_result.sh RUN NAME}
if [ -f "$run/reason" ]; then
  echo "Skipped: $(cat "$run/reason")"
  exit 77
fi
if [ ! -f "$run/$name.status" ]; then
  echo "$name did not run in the ALSA test guest; its console log is $run/console.log:"
  tail -n 30 "$run/console.log" 2>/dev/null
  exit 1
fi
cat "$run/$name.log"
status=$(cat "$run/$name.status")
[ "$status" = 124 ] && echo "$name did not end within its time in the guest."
if [ "$status" = 0 ] && grep -q '^\[  SKIPPED \]' "$run/$name.log"; then
  echo "Some cases of $name were skipped in the guest."
  exit 77
fi
exit "$status"
