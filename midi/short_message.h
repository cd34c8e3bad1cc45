// SPDX-License-Identifier: GPL-3.0-or-later
// Changing packed short messages and naming notes: the small free helpers of
// the editor's note fields. Messages are packed by PackShortMessage.
#pragma once

#include <cstdint>
#include <string>

#include "midi_message.h"

// Stores the low 8 bits of 'value' in byte 'byte' (0 status, 1 data 1,
// 2 data 2) of a packed short message; other byte numbers change nothing.
// Any thread; wait-free.
void SetMessageByte(uint32_t& message, uint32_t value, int byte);

// The name of a note, of the low 8 bits of 'note': "C-1" for 0, "C4" for
// 60, "G9" for 127, "G#9" for 128, "D#20" for 255. Any thread; never blocks.
std::string FormatNoteName(uint32_t note);
