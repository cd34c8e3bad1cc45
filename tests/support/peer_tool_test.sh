#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The koru_jack_peer program, as process tests of koru use it: one instance
# waits for two messages, another sends them once the first one's port
# exists. The arguments: the program, after its emulator in a cross build.
set -euo pipefail
tool=("$@")
receiver="peer-tool-recv-$$"
sender="peer-tool-send-$$"
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"${tool[@]}" -n "$receiver" -c 2 -t 30 >"$output" &
waiting=$!
"${tool[@]}" -n "$sender" -w "$receiver:in" -o "$receiver:in" -s 903C40 -s 803C00 -t 30
wait "$waiting"
# Lines: cycle frame bytes; the second message one cycle after the first.
mapfile -t lines <"$output"
[ "${#lines[@]}" -eq 2 ] || { echo "expected 2 lines, got: ${lines[*]}"; exit 1; }
read -r cycle1 frame1 bytes1 <<<"${lines[0]}"
read -r cycle2 frame2 bytes2 <<<"${lines[1]}"
[ "$bytes1" = "90 3C 40" ] || { echo "first message: $bytes1"; exit 1; }
[ "$bytes2" = "80 3C 00" ] || { echo "second message: $bytes2"; exit 1; }
[ "$frame1" -eq 0 ] && [ "$frame2" -eq 0 ] || { echo "frames $frame1 $frame2"; exit 1; }
[ $((cycle2 - cycle1)) -eq 1 ] || { echo "cycles $cycle1 $cycle2"; exit 1; }
