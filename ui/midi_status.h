// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI connection in words, for the status bar's pane and its tool tip:
// the MIDI system, the server's state, the connected outputs and inputs,
// and the saved ports that are not connected.
#pragma once

#include <QString>

struct MidiConnectionState;

// The message box (once) and the tool tip while the JACK server is away.
inline constexpr const char* kServerStoppedText =
    "The JACK server has stopped. KORU reconnects when it is back.";

struct MidiStatusText {
  QString pane;     // e.g. "JACK: 2 out, 1 in"
  QString toolTip;  // one line per absent port, or what KORU waits for
};

MidiStatusText DescribeMidiStatus(const MidiConnectionState& state);
