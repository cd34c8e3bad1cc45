// SPDX-License-Identifier: GPL-3.0-or-later
// The patchbank file: 128 PatchRecords back to back, 174080 bytes, no header.
// Patch n (1-128) starts at byte 1360 x (n-1). The file's length is the only
// thing that tells it from the older layout of 128 x 1008 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "file_error.h"
#include "patch_record.h"

#pragma pack(push, 1)
struct PatchbankFile {
  PatchRecord patch[kPatches];
};
#pragma pack(pop)

inline constexpr size_t kPatchbankFileSize = 174080;
inline constexpr size_t kOlderPatchbankFileSize = 129024;
static_assert(sizeof(PatchbankFile) == kPatchbankFileSize);
static_assert(offsetof(PatchbankFile, patch[1]) == kPatchRecordSize);
static_assert(offsetof(PatchbankFile, patch[127]) == 127 * kPatchRecordSize);

using PatchPointers = std::array<PatchRecord*, kPatches>;

// Reads a patchbank file into the 128 records. A file of any other length is
// refused (kOlderLayout for the older layout, else kWrongLength) and, like
// every failure, leaves every record as it was.
FileError ReadPatchbankFile(const std::string& path, const PatchPointers& records);
// Saves the 128 records atomically; on failure the previous file is kept.
FileError WritePatchbankFile(const std::string& path, const PatchPointers& records);
