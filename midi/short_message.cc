// SPDX-License-Identifier: GPL-3.0-or-later
#include "short_message.h"

#include <array>

namespace {

// Patches single bytes of a packed message and spells note numbers as text; the table is indexed
// by the note modulo 12, so its order must start at C.
constexpr std::array<const char*, 12> kNoteLetters = {"C",  "C#", "D",  "D#", "E",  "F",
                                                      "F#", "G",  "G#", "A",  "A#", "B"};

}  // namespace

void SetMessageByte(uint32_t& message, uint32_t value, int byte) {
  if (byte < 0 || byte > 2) return;
  const int shift = 8 * byte;
  // Setting byte 1 of 0x643C90 to 0x40 gives 0x644090.
  message = (message & ~(0xFFu << shift)) | ((value & 0xFFu) << shift);
}

std::string FormatNoteName(uint32_t note) {
  const uint32_t n = note & 0xFFu;
  // Octave -1 holds notes 0-11, so note 60 is C4.
  const int octave = int(n / 12) - 1;
  return std::string(kNoteLetters[n % 12]) + std::to_string(octave);
}
