#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# liblivefilter.so must define exactly one dynamic symbol, the callback.
set -eu
defined=$(nm -D --defined-only "$1" | awk '{print $2, $3}')
echo "$defined"
[ "$defined" = "T MidiInputHandler" ]
