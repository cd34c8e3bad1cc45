#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the main window, the zone map, the stage view, the MIDI monitor
# and every dialog into PNG files, offscreen, on a fresh profile, played by
# a keyboard and heard by two sound modules of KORU's own loopback MIDI
# system, so the look can be reviewed without a display.
set -euo pipefail
build=$(cd "$1" && pwd)
out="$build/screenshots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
cd "$work"
# render PLATFORM FOLDER [SCHEME]: one set of pictures on a fresh profile.
render() {
  rm -f "$work/KORU.INI"
  KORU_COLOUR_SCHEME=${3:-light} QT_QPA_PLATFORM=$1 KORU_MIDI=loopback KORU_INI="$work/KORU.INI" \
    "$build/bin/koru" --screenshots "$2" 2> >(grep -v 'propagateSizeHints\|does not support raise' >&2)
}
render offscreen "$out"
# A 1024x600 screen with window frames: every window fits, status bar shown.
small="offscreen:configfile=$source/tests/app/screens/small_screen.json"
render "$small" "$out/1024x600"
# The same under a dark desktop.
render "$small" "$out/1024x600-dark" dark
echo "Screenshots in $out (and $out/1024x600, $out/1024x600-dark)"
