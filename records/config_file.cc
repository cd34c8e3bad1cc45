// SPDX-License-Identifier: GPL-3.0-or-later
#include "config_file.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "atomic_file.h"
#include "file_read.h"

bool ReadConfigFile(const std::string& path, ConfigFile& config) {
  std::vector<uint8_t> data;
  // Only the 2070 bytes are read: a huge (or sparse) file costs no more.
  if (ReadFileStart(path, sizeof config, data) != FileError::kNone) return false;
  if (!data.empty()) std::memcpy(&config, data.data(), std::min(data.size(), sizeof config));
  return true;
}

FileError WriteConfigFile(const std::string& path, const ConfigFile& config) {
  return WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(&config), sizeof config));
}
