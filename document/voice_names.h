// SPDX-License-Identifier: GPL-3.0-or-later
// The voice names: which set names the programs of each output port and
// channel (kept in koru.cfg by config.*), the user's instrument lists read
// from the private profile, and the names and lists the editor and the
// dialogs show. Module-level storage, UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config_entries.h"

class CPrivateProfile;

// 0 = "0 - 127", 1 = "1 - 128", 2 + k = instrument list k, kGeneralMidiSet =
// "General MIDI". Any other value shows plain numbers.
extern std::array<int32_t, kConfigEntries> g_voiceSetIndex;
// [0] "0 - 127", [1] "1 - 128", [2 + k] the title of instrument list k.
extern std::array<std::string, kVoiceSetTitles> g_voiceSetTitles;
// Instrument lists loaded, 0-16.
extern int g_instrumentListCount;
// Name of program v of instrument list k at k x 128 + v.
extern std::vector<std::string> g_voiceNames;

// Shown when the voice names cannot be stored.
inline constexpr const char* kVoiceNamesNoMemoryText =
    "Not enough memory to store voice names !\nAll names are set to 0...127 !";

// Reads the titles of section "Instrument List", keys "0" to "15"; the first
// missing or empty key ends the list.
void LoadInstrumentLists(const CPrivateProfile& profile);
// Reads 128 names for every instrument list; a missing key gives the number.
// False (and no lists) when they cannot be stored.
bool LoadVoiceNames(const CPrivateProfile& profile);
// Frees the names; every list then shows numbers.
void FreeVoiceNames();

// The voice-name sets a port and channel may choose, in the order the Voice
// Names / Panic dialog lists them: the two numbered sets, General MIDI, then
// the user's lists.
std::vector<int32_t> VoiceSetsInListOrder();
// The title of a set of that list.
std::string VoiceSetTitle(int32_t set);

// The text of program 'voice' (0-127) for an output channel and port index.
std::string GetVoiceName(int voice, int channel, int port);
// The 129 texts of a voice list: "OFF", then programs 0 to 127. Position 0 is
// OFF (0xFF in the record), position v + 1 program v.
std::vector<std::string> FillVoiceCombo(int channel, int port);
