// SPDX-License-Identifier: GPL-3.0-or-later
// The shape both koru.cfg's settings (config.*) and the voice names
// (voice_names.*, general_midi.*) share: one entry per output port and
// channel, and the numbers of the voice-name sets an entry may choose.
#pragma once

#include <cstdint>

inline constexpr int kConfigEntries = 256;  // port index x 16 + channel
inline constexpr int kMaxInstrumentLists = 16;
inline constexpr int kVoiceSetTitles = kMaxInstrumentLists + 2;
inline constexpr int kPrograms = 128;
inline constexpr int kVoiceComboItems = kPrograms + 1;  // "OFF", then 0-127

// The built-in "General MIDI" set (general_midi.h). Its index stands apart
// from the user's lists, so the indexes koru.cfg holds for those keep their
// meaning when lists are added; the default for a folder without koru.cfg.
inline constexpr int32_t kGeneralMidiSet = kVoiceSetTitles;
inline constexpr int32_t kDefaultVoiceSet = kGeneralMidiSet;

// Index of a port and channel in the tables; -1 when either is outside 0-15.
constexpr int ConfigEntry(int port, int channel) {
  if (port < 0 || port > 15 || channel < 0 || channel > 15) return -1;
  return port * 16 + channel;
}
