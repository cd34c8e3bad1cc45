// SPDX-License-Identifier: GPL-3.0-or-later
// The recent-file lists of the File menu: the 4 most recently used
// patchbanks, most recent first, kept in the profile section
// "Recent File List" under "File1" to "File4"; and beside them, in the same
// section, the 4 most recent setlists under "Setlist1" to "Setlist4".
#pragma once

#include <string>

#include <QStringList>

class CPrivateProfile;

inline constexpr const char* kRecentFileSection = "Recent File List";
inline constexpr int kRecentFileMax = 4;
inline constexpr const char* kRecentBankKey = "File";
inline constexpr const char* kRecentSetlistKey = "Setlist";

// The message when the list could not be saved to the profile at 'path'.
std::string RecentFilesNotSavedText(const std::string& path);

class CRecentFileList {
 public:
  // The list under the keys 'key'1 to 'key'4.
  explicit CRecentFileList(const char* key = kRecentBankKey) : m_key(key) {}

  // Reads "File1" to "File4"; empty keys are skipped.
  void Read(const CPrivateProfile& profile);
  // Writes all four keys; unused ones are written empty. False when the
  // profile could not be saved (RecentFilesNotSavedText says so).
  bool Write(CPrivateProfile& profile) const;
  // Puts a file at the top; an entry for the same file moves up.
  void Add(const QString& path);
  void Remove(int index);
  const QStringList& Paths() const { return m_paths; }

 private:
  std::string Key(int n) const { return m_key + std::to_string(n); }

  std::string m_key;
  QStringList m_paths;
};
