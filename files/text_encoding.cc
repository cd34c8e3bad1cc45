// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_encoding.h"

#include <cstdint>

namespace {

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead.
int SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Allowed range of the second byte after a lead byte (the others are 80..BF).
bool SecondByteFits(uint8_t lead, uint8_t second) {
  if (lead == 0xE0) return second >= 0xA0 && second <= 0xBF;  // no overlong
  if (lead == 0xED) return second >= 0x80 && second <= 0x9F;  // no surrogate
  if (lead == 0xF0) return second >= 0x90 && second <= 0xBF;  // no overlong
  if (lead == 0xF4) return second >= 0x80 && second <= 0x8F;  // <= U+10FFFF
  return second >= 0x80 && second <= 0xBF;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = uint8_t(text[i]);
    const int length = SequenceLength(lead);
    if (length == 0 || i + size_t(length) > text.size()) return false;
    if (length > 1 && !SecondByteFits(lead, uint8_t(text[i + 1]))) return false;
    for (int k = 2; k < length; ++k)
      if ((uint8_t(text[i + size_t(k)]) & 0xC0) != 0x80) return false;
    i += size_t(length);
  }
  return true;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string result;
  result.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = uint8_t(c);
    if (byte < 0x80) {
      result += c;
    } else {
      result += char(0xC0 | (byte >> 6));
      result += char(0x80 | (byte & 0x3F));
    }
  }
  return result;
}

std::string AsUtf8(std::string_view text) {
  return IsValidUtf8(text) ? std::string(text) : Latin1ToUtf8(text);
}
