// SPDX-License-Identifier: GPL-3.0-or-later
// Building packed short messages and naming notes: the small free helpers of
// the program's own sends and of the editor's note fields.
#pragma once

#include <cstdint>
#include <string>

// Stores the low 8 bits of 'value' in byte 'byte' (0 status, 1 data 1,
// 2 data 2) of a packed short message; other byte numbers change nothing.
// Any thread; wait-free.
void SetMessageByte(uint32_t& message, uint32_t value, int byte);

// A packed short message built from 0: status, data 1, data 2, top byte 0.
// Any thread; wait-free.
uint32_t ShortMessage(uint8_t status, uint8_t data1, uint8_t data2 = 0);

// The name of a note, of the low 8 bits of 'note': "C-1" for 0, "C4" for
// 60, "G9" for 127, "G#9" for 128, "D#20" for 255. Any thread; never blocks.
std::string FormatNoteName(uint32_t note);
