#!/usr/bin/env bash
# Renders the main window, the zone map, the stage view, the MIDI monitor
# and every dialog into PNG files, offscreen, on a fresh profile, played by
# a keyboard and heard by two sound modules of KORU's own loopback MIDI
# system, so the look can be reviewed without a display.
set -euo pipefail
build=$(cd "$1" && pwd)
out="$build/screenshots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"
QT_QPA_PLATFORM=offscreen KORU_MIDI=loopback KORU_INI="$work/KORU.INI" \
  "$build/bin/koru" --screenshots "$out" 2> >(grep -v 'propagateSizeHints\|does not support raise' >&2)
echo "Screenshots in $out"
