// SPDX-License-Identifier: GPL-3.0-or-later
#include "config.h"

#include <cstring>

#include "config_file.h"

// Holds the settings tables and moves them between memory and the file through a ConfigFile.
// StorageToFile and FileToStorage copy whole blocks of bytes, sized by the file's fields, so each
// table must match its field in size and layout.
std::array<int32_t, kConfigEntries> g_panicWithNotes{};
std::array<ControllerRoute, 2> g_routes{};

namespace {

ConfigFile StorageToFile() {
  ConfigFile file{};
  std::memcpy(file.voiceSetIndex, g_voiceSetIndex.data(), sizeof file.voiceSetIndex);
  std::memcpy(file.panicWithNotes, g_panicWithNotes.data(), sizeof file.panicWithNotes);
  std::memcpy(file.routes, g_routes.data(), sizeof file.routes);
  return file;
}

void FileToStorage(const ConfigFile& file) {
  std::memcpy(g_voiceSetIndex.data(), file.voiceSetIndex, sizeof file.voiceSetIndex);
  std::memcpy(g_panicWithNotes.data(), file.panicWithNotes, sizeof file.panicWithNotes);
  std::memcpy(g_routes.data(), file.routes, sizeof file.routes);
}

}  // namespace

void ClearConfig() {
  g_voiceSetIndex.fill(kDefaultVoiceSet);
  g_panicWithNotes.fill(0);
  g_routes.fill(ControllerRoute{});
}

bool ReadConfig(const CPrivateProfile& profile, const std::string& path) {
  // A short file fills the blocks in order; the rest keeps what it held.
  ConfigFile file = StorageToFile();
  // If this returns false, the copy is dropped and the tables stay unchanged; the voice names are
  // loaded either way.
  if (ReadConfigFile(path, file)) FileToStorage(file);
  LoadInstrumentLists(profile);
  return LoadVoiceNames(profile);
}

bool WriteConfig(const std::string& path) {
  return WriteConfigFile(path, StorageToFile()) == FileError::kNone;
}
