// SPDX-License-Identifier: GPL-3.0-or-later
// koru.cfg: the per-port, per-channel settings and the two controller routes,
// 2070 bytes, little-endian, no header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "file_error.h"
#include "live_patch_table.h"

#pragma pack(push, 1)
struct ConfigFile {
  int32_t voiceSetIndex[256];   // port index x 16 + channel
  int32_t panicWithNotes[256];  // same indexing
  ControllerRoute routes[2];    // route 1, route 2
};
#pragma pack(pop)

inline constexpr size_t kConfigFileSize = 2070;
static_assert(sizeof(ConfigFile) == kConfigFileSize);
static_assert(offsetof(ConfigFile, voiceSetIndex) == 0);
static_assert(offsetof(ConfigFile, panicWithNotes) == 1024);
static_assert(offsetof(ConfigFile, routes) == 2048);
static_assert(offsetof(ConfigFile, routes[1]) == 2059);

// Reads the file into 'config' as far as it goes (a short file leaves the
// rest as it was; bytes past 2070 are ignored). False when it cannot be read.
bool ReadConfigFile(const std::string& path, ConfigFile& config);
// Saves 'config' atomically (2070 bytes); on failure the previous file stays.
FileError WriteConfigFile(const std::string& path, const ConfigFile& config);
