// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh folder under the system's temporary folder (TMPDIR), removed with
// everything in it when the object goes. Path() is empty when none could be
// made.
#pragma once

#include <string>
#include <vector>

class CTempFolder {
 public:
  explicit CTempFolder(const std::string& prefix = "koru-test");
  ~CTempFolder();
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  // Names of everything in the folder.
  std::vector<std::string> Entries() const;

 private:
  std::string m_path;
};
