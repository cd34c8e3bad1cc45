// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI connection in words, for the status bar's pane and its tool tip:
// the MIDI system, the server's state, the connected outputs and inputs,
// and the saved ports that are not connected.
#pragma once

#include <QString>

#include "device_watcher.h"  // kServerStoppedText: the box (once) and the tool tip while the server is away

struct MidiConnectionState;

struct MidiStatusText {
  QString pane;     // e.g. "JACK: 2 out, 1 in"
  QString toolTip;  // one line per absent port, or what KORU waits for
};

MidiStatusText DescribeMidiStatus(const MidiConnectionState& state);
