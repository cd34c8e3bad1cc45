#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on a private X server with a window manager, as a
# desktop runs KORU: Xvfb picks a free display itself, openbox manages the
# windows, the program uses Qt's xcb platform. Skips (77) with the reason when
# a program it needs is not installed.
set -u
for program in Xvfb openbox xdotool xprop; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "SKIP: $program is not installed (scripts/deps.sh installs it)"
    exit 77
  fi
done
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
xvfb=$!
# The display number is written once the server accepts clients.
tries=0
while [ ! -s "$folder/display" ]; do
  tries=$((tries + 1))
  if [ $tries -gt 600 ] || ! kill -0 $xvfb 2>/dev/null; then
    echo "Xvfb did not start:"; cat "$folder/xvfb.log"; kill $xvfb 2>/dev/null; exit 1
  fi
  sleep 0.05
done
DISPLAY=:$(cat "$folder/display")
export DISPLAY
HOME=$folder openbox --sm-disable >"$folder/openbox.log" 2>&1 &
openbox=$!
# The window manager is there once it has claimed the root window.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  tries=$((tries + 1))
  if [ $tries -gt 600 ]; then
    echo "openbox did not start:"; cat "$folder/openbox.log"; kill $openbox $xvfb; exit 1
  fi
  sleep 0.05
done
QT_QPA_PLATFORM=xcb KORU_MIDI=loopback "$@"
status=$?
kill -TERM $openbox $xvfb 2>/dev/null
wait $openbox $xvfb 2>/dev/null
exit $status
