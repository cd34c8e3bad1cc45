// SPDX-License-Identifier: GPL-3.0-or-later
// What the installer tests share: a temporary HOME with its XDG folders, and
// a small installation medium with some files stored SZDD-compressed by
// mscompress. Temporary folders and file bytes come from the test support.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "install_locations.h"
#include "temp_folder.h"

using Bytes = std::vector<uint8_t>;

// HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into a temporary folder for
// the object's life; the old values come back afterwards.
class CTestHome {
 public:
  CTestHome();
  ~CTestHome();
  CTestHome(const CTestHome&) = delete;
  CTestHome& operator=(const CTestHome&) = delete;

  const std::string& Home() const { return m_home; }
  std::string ConfigHome() const { return m_home + "/config"; }
  std::string DataHome() const { return m_home + "/data"; }
  std::string SettingsDir() const { return ConfigHome() + "/koru"; }
  std::string ApplicationsDir() const { return DataHome() + "/applications"; }
  std::string IconsDir() const { return DataHome() + "/icons/hicolor/scalable/apps"; }

 private:
  CTempFolder m_folder{"koru-install-test"};
  std::string m_home;
  std::map<std::string, std::string> m_saved;  // variable -> old value ("\1": unset)
};

// Bytes that LZ compression both copies literally and finds repeats in.
Bytes Pattern(size_t size, uint32_t seed);
// Stores the file SZDD-compressed under its own name (mscompress).
bool CompressInPlace(const std::string& path);

// A medium holding every file of the copy table; KORU.PBK and KORU.HLP are
// stored compressed. Contents() gives what each file must become.
class CTestMedium {
 public:
  CTestMedium();
  const std::string& Path() const { return m_folder.Path(); }
  const std::map<std::string, Bytes>& Contents() const { return m_contents; }
  InstallLocations Locations() const { return LocationsFromEnvironment(Path()); }

 private:
  CTempFolder m_folder{"koru-install-test"};
  std::map<std::string, Bytes> m_contents;
};
