// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch_list.h"

#include <cstdio>
#include <span>

#include "atomic_file.h"
#include "patch_name.h"

namespace {
// Builds the whole patch list in memory, one line per record, and passes its bytes to the atomic
// writer in a single call. The record pointers are dereferenced unchecked, so all 128 must be set.
constexpr const char* kLineBreak = "\r\n";

std::string PatchLine(int number, const PatchRecord& record) {
  char prefix[16];
  // The number is padded to three places: 7 gives "  7 - " and 128 gives "128 - ", both well
  // within the 16 bytes.
  std::snprintf(prefix, sizeof prefix, "%3i - ", number);
  return prefix + Latin1ToUtf8(StoredName(record.name)) + kLineBreak;
}
}  // namespace

std::string FormatPatchList(const std::string& patchbankPath, const PatchPointers& records) {
  std::string text = "-- KORU Master Keyboard Controller --";
  text += kLineBreak;
  text += kLineBreak;
  text += kLineBreak;
  text += "Patchbank - " + patchbankPath + kLineBreak + kLineBreak;
  for (int i = 0; i < kPatches; ++i) text += PatchLine(i + 1, *records[i]);
  return text;
}

FileError WritePatchList(const std::string& path, const std::string& patchbankPath,
                         const PatchPointers& records) {
  const std::string text = FormatPatchList(patchbankPath, records);
  return WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}
