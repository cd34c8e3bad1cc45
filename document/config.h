// SPDX-License-Identifier: GPL-3.0-or-later
// The studio set-up kept in koru.cfg: the voice-name set (voice_names.h)
// and panic notes per output port and channel, the two controller routes.
// Reading it loads the voice names of the private profile too, so the
// settings' users have both. Module-level storage, UI thread only; the
// routes reach the input callback through the live patch table, never here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config_entries.h"
#include "controller_route.h"
#include "voice_names.h"

class CPrivateProfile;

inline constexpr const char* kConfigFileName = "koru.cfg";

// Not 0: the panic sequence on that port and channel also sends note events.
extern std::array<int32_t, kConfigEntries> g_panicWithNotes;
// Route 1 then route 2.
extern std::array<ControllerRoute, 2> g_routes;

// Shown when koru.cfg cannot be saved, so the settings are not lost unseen.
inline constexpr const char* kConfigWriteFailedText =
    "Cannot save the settings to koru.cfg !\n"
    "Voice names, panic notes and controller routes of this session are not saved.";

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
