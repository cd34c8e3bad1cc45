// SPDX-License-Identifier: GPL-3.0-or-later
// The studio set-up kept in koru.cfg (voice-name set and panic notes per
// output port and channel, the two controller routes) and the voice-name sets
// read from the private profile. Module-level storage, UI thread only; the
// routes reach the input callback through the live patch table, never here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "controller_route.h"

class CPrivateProfile;

inline constexpr int kConfigEntries = 256;  // port index x 16 + channel
inline constexpr int kMaxInstrumentLists = 16;
inline constexpr int kVoiceSetTitles = kMaxInstrumentLists + 2;
inline constexpr int kPrograms = 128;
inline constexpr int kVoiceComboItems = kPrograms + 1;  // "OFF", then 0-127
inline constexpr const char* kConfigFileName = "koru.cfg";

// The built-in "General MIDI" set (general_midi.h). Its index stands apart
// from the user's lists, so the indexes koru.cfg holds for those keep their
// meaning when lists are added; the default for a folder without koru.cfg.
inline constexpr int32_t kGeneralMidiSet = kVoiceSetTitles;
inline constexpr int32_t kDefaultVoiceSet = kGeneralMidiSet;

// 0 = "0 - 127", 1 = "1 - 128", 2 + k = instrument list k, kGeneralMidiSet =
// "General MIDI". Any other value shows plain numbers.
extern std::array<int32_t, kConfigEntries> g_voiceSetIndex;
// Not 0: the panic sequence on that port and channel also sends note events.
extern std::array<int32_t, kConfigEntries> g_panicWithNotes;
// Route 1 then route 2.
extern std::array<ControllerRoute, 2> g_routes;
// [0] "0 - 127", [1] "1 - 128", [2 + k] the title of instrument list k.
extern std::array<std::string, kVoiceSetTitles> g_voiceSetTitles;
// Instrument lists loaded, 0-16.
extern int g_instrumentListCount;
// Name of program v of instrument list k at k x 128 + v.
extern std::vector<std::string> g_voiceNames;

// Shown when the voice names cannot be stored.
inline constexpr const char* kVoiceNamesNoMemoryText =
    "Not enough memory to store voice names !\nAll names are set to 0...127 !";
// Shown when koru.cfg cannot be saved, so the settings are not lost unseen.
inline constexpr const char* kConfigWriteFailedText =
    "Cannot save the settings to koru.cfg !\n"
    "Voice names, panic notes and controller routes of this session are not saved.";

// Index of a port and channel in the tables; -1 when either is outside 0-15.
int ConfigEntry(int port, int channel);

// The settings of a folder without koru.cfg: every port and channel names
// its voices by General MIDI, no panic sends notes, both routes are off.
void ClearConfig();

// Reads koru.cfg into the three tables (a short file fills them as far as it
// goes; a missing one leaves them as they are), then LoadInstrumentLists and
// LoadVoiceNames. Returns false only when the voice names could not be stored
// (the caller then shows kVoiceNamesNoMemoryText).
bool ReadConfig(const CPrivateProfile& profile, const std::string& path = kConfigFileName);
// Saves the three tables atomically as koru.cfg (2070 bytes); false when it
// could not be saved, the previous file is then kept.
bool WriteConfig(const std::string& path = kConfigFileName);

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
