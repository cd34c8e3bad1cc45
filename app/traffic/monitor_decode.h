// SPDX-License-Identifier: GPL-3.0-or-later
// How the MIDI monitor shows one packed short message: its kind, channel
// and values in words, note names as the editor writes them. Any thread.
#pragma once

#include <cstdint>

#include <QString>

// The kinds the monitor can filter by.
enum class MonitorKind : uint8_t {
  Note,         // note on and note off
  KeyPressure,  // key (polyphonic) aftertouch
  Controller,
  Program,
  ChannelPressure,
  PitchBend,
  System,  // system common and real-time
  Count,
};

struct DecodedMessage {
  MonitorKind kind = MonitorKind::System;
  QString type;     // "Note On", "Control Change", "Clock", ...
  int channel = 0;  // 1-16; 0 for a system message
  QString values;   // "C4  velocity 100", "7 Volume = 100", ...
};

DecodedMessage DecodeMessage(uint32_t message);

// The name of a kind, as the monitor's filter shows it.
QString MonitorKindName(MonitorKind kind);
