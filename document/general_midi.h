// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in "General MIDI" voice-name set: the 128 program names of the
// General MIDI standard, offered for every port and channel beside the
// numbered sets and the user's own lists of KORU.INI.
#pragma once

#include <array>
#include <string_view>

#include "config_entries.h"

inline constexpr const char* kGeneralMidiTitle = "General MIDI";

// Program v (0-127) at v.
extern const std::array<std::string_view, kPrograms> kGeneralMidiNames;
