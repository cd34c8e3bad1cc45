// SPDX-License-Identifier: GPL-3.0-or-later
// A private profile (KORU.INI) in a temporary folder of its own, with the
// folder for any other file a test writes beside it.
#pragma once

#include <string>

#include "private_profile.h"
#include "temp_folder.h"

class CTempProfile {
 public:
  // text: the file's contents before the profile is read; empty: no file.
  explicit CTempProfile(const std::string& text = {});

  CPrivateProfile& Profile() { return m_profile; }
  const CPrivateProfile& Profile() const { return m_profile; }
  const std::string& Path() const { return m_path; }
  const CTempFolder& Folder() const { return m_folder; }

  // Replaces the file's contents.
  void Write(const std::string& text) const;
  // The file as it is now; empty when there is none.
  std::string Text() const;

 private:
  CTempFolder m_folder;
  std::string m_path;
  CPrivateProfile m_profile;
};
