// SPDX-License-Identifier: GPL-3.0-or-later
#include "temp_profile.h"

#include "file_bytes.h"

namespace {

// Writes the profile's text from within the member initialisers, so that the file is there before
// the profile object is built from its path.
std::string WrittenFirst(const std::string& path, const std::string& text) {
  if (!text.empty()) WriteBytes(path, {text.begin(), text.end()});
  return path;
}

}  // namespace

// Relies on the members' declaration order: folder, path, profile.
CTempProfile::CTempProfile(const std::string& text)
    : m_folder("koru-profile"), m_path(m_folder.File("KORU.INI")), m_profile(WrittenFirst(m_path, text)) {}

void CTempProfile::Write(const std::string& text) const { WriteBytes(m_path, {text.begin(), text.end()}); }

std::string CTempProfile::Text() const {
  const std::vector<uint8_t> bytes = ReadBytes(m_path);
  return {bytes.begin(), bytes.end()};
}
