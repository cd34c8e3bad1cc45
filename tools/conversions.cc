// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversions.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "atomic_file.h"
#include "file_read.h"
#include "older_layouts.h"
#include "patch_name.h"

namespace {

// Converts koru.cfg and patchbanks between two struct layouts: the file's bytes are copied into a
// source struct, a converter passed as template argument fills the target struct, and that
// struct's bytes go out through CAtomicFile. The in-memory layout of these structs is therefore
// the file format. The public functions only pick the types and the converter, so the two
// templates hold all the file handling.
template <class T>
std::span<const uint8_t> BytesOf(const T& value) {
  return {reinterpret_cast<const uint8_t*>(&value), sizeof value};
}

template <class From, class To, void (*Convert)(const From&, To&)>
bool ConvertConfigFile(const std::string& source, const std::string& target) {
  std::vector<uint8_t> data;
  // The size check protects the memcpy below, which takes sizeof(From) bytes however few the
  // vector holds.
  if (ReadFileStart(source, sizeof(From), data) != FileError::kNone || data.size() < sizeof(From))
    return false;
  From from{};
  std::memcpy(&from, data.data(), sizeof from);
  To to{};
  Convert(from, to);
  CAtomicFile file;
  if (file.Create(target, false) != FileError::kNone) return false;
  file.Write(BytesOf(to));
  return file.Commit() == FileError::kNone;
}

template <class From, class To, void (*Convert)(const From&, To&)>
bool ConvertPatchbank(const std::string& source, const std::string& target) {
  std::vector<uint8_t> data;
  if (ReadFileStart(source, kPatches * sizeof(From), data) != FileError::kNone) return false;
  if (data.size() < kPatches * sizeof(From)) return false;
  CAtomicFile file;
  if (file.Create(target, false) != FileError::kNone) return false;
  for (int i = 0; i < kPatches; ++i) {
    From from{};
    // Record i starts i * sizeof(From) bytes in, with no header before the first one.
    std::memcpy(&from, data.data() + size_t(i) * sizeof from, sizeof from);
    To to{};
    Convert(from, to);
    std::printf("Convert Patch: %s\n", Latin1ToUtf8(StoredName(from.name)).c_str());
    file.Write(BytesOf(to));
  }
  // Commit's result alone decides success, so names already printed do not prove that the target
  // exists.
  return file.Commit() == FileError::kNone;
}

}  // namespace

bool NarrowConfigFile(const std::string& source, const std::string& target) {
  return ConvertConfigFile<ConfigFile, ConfigFile16, NarrowConfig>(source, target);
}
bool WidenConfigFile(const std::string& source, const std::string& target) {
  return ConvertConfigFile<ConfigFile16, ConfigFile, WidenConfig>(source, target);
}
bool NarrowPatchbankFile(const std::string& source, const std::string& target) {
  return ConvertPatchbank<PatchRecord, PatchRecord16, NarrowPatch>(source, target);
}
bool WidenPatchbankFile(const std::string& source, const std::string& target) {
  return ConvertPatchbank<PatchRecord16, PatchRecord, WidenPatch>(source, target);
}
