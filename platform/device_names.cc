// SPDX-License-Identifier: GPL-3.0-or-later
#include "device_names.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>

namespace {

// 24 bytes plus the 7-byte tag make 31, the longest name allowed.
constexpr size_t kKeptPrefix = 24;

// Unlike std::hash, fixed by its constants, so a saved name still matches in later builds.
uint32_t Fnv1a(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (const char c : text) hash = (hash ^ uint8_t(c)) * 16777619u;
  return hash;
}

// At most 'limit' bytes of 'text', never ending inside a UTF-8 character.
std::string CutAt(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte dropped; while it continues a character, the cut moves back to
  // that character's start.
  size_t end = limit;
  while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string ShortName(const std::string& full) {
  if (full.size() <= size_t(kMaxPortName)) return full;
  char tag[8];
  std::snprintf(tag, sizeof tag, "~%06X", unsigned(Fnv1a(full) & 0xFFFFFF));
  return CutAt(full, kKeptPrefix) + tag;
}

}  // namespace

std::vector<std::string> MakeDeviceNames(const std::vector<std::string>& fullNames) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string& full : fullNames) {
    const std::string base = ShortName(full);
    std::string name = base;
    for (int n = 2; taken.count(name); ++n) {
      const std::string suffix = " #" + std::to_string(n);
      // Cut from base, not name, so suffixes never pile up; a 31-byte base keeps 28 bytes before "
      // #2".
      name = CutAt(base, size_t(kMaxPortName) - suffix.size()) + suffix;
    }
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}
