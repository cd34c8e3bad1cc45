// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch_name.h"

#include <cstring>

// Cuts a stored name at its zero byte or after 30 bytes, and re-encodes Latin-1 text as UTF-8.
std::string StoredName(const char (&name)[31]) { return std::string(name, strnlen(name, kPatchNameMax)); }

std::string Latin1ToUtf8(const std::string& latin1) {
  std::string text;
  text.reserve(latin1.size());
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      // The shift binds before the OR: 0xE9 becomes 0xC3 0xA9.
      text += char(0xC0 | byte >> 6);
      text += char(0x80 | (byte & 0x3F));
    }
  }
  return text;
}
