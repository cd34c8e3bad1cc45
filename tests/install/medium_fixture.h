// What the installer tests share: temporary folders, a temporary HOME with
// its XDG folders, and a small installation medium with some files stored
// SZDD-compressed by mscompress.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "install_locations.h"

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class CTempFolder {
 public:
  explicit CTempFolder(const std::string& prefix = "koru-install-test");
  ~CTempFolder();
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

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
  CTempFolder m_folder;
  std::string m_home;
  std::map<std::string, std::string> m_saved;  // variable -> old value ("\1": unset)
};

// Bytes that LZ compression both copies literally and finds repeats in.
Bytes Pattern(size_t size, uint32_t seed);
void WriteBytes(const std::string& path, const Bytes& bytes);
// Empty when the file cannot be read.
Bytes ReadBytes(const std::string& path);
bool Exists(const std::string& path);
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
  CTempFolder m_folder;
  std::map<std::string, Bytes> m_contents;
};
