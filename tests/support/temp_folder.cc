// SPDX-License-Identifier: GPL-3.0-or-later
#include "temp_folder.h"

#include <stdlib.h>

#include <filesystem>

// Makes a uniquely named folder, falling back to /tmp when the system names none, and removes it
// with the object.
CTempFolder::CTempFolder(const std::string& prefix) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  std::string pattern = ((error ? std::filesystem::path("/tmp") : base) / (prefix + "-XXXXXX")).string();
  // mkdtemp writes the real name over the X's in 'pattern', so it is a path only after success.
  if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
}

CTempFolder::~CTempFolder() {
  std::error_code ignored;
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> CTempFolder::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(m_path))
    names.push_back(entry.path().filename().string());
  return names;
}
