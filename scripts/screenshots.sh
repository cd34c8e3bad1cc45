#!/usr/bin/env bash
# Renders the main window and every dialog into PNG files, offscreen, on a
# fresh profile and without any MIDI system, so the look can be reviewed
# without a display.
set -euo pipefail
build=$(cd "$1" && pwd)
out="$build/screenshots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"
QT_QPA_PLATFORM=offscreen KORU_MIDI=loopback KORU_INI="$work/KORU.INI" \
  "$build/bin/koru" --screenshots "$out" 2> >(grep -v propagateSizeHints >&2)
echo "Screenshots in $out"
