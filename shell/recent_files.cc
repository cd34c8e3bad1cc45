// SPDX-License-Identifier: GPL-3.0-or-later
#include "recent_files.h"

#include <QFileInfo>

#include "private_profile.h"

void CRecentFileList::Read(const CPrivateProfile& profile) {
  m_paths.clear();
  for (int n = 1; n <= kRecentFileMax; ++n) {
    // Gaps close up: with only File1 and File3 set, the list has two entries, at 0 and 1.
    const std::string path = profile.GetString(kRecentFileSection, Key(n));
    if (!path.empty()) m_paths << QString::fromStdString(path);
  }
}

std::string RecentFilesNotSavedText(const std::string& path) {
  return "Cannot save the list of recent files to\n" + path + " !";
}

bool CRecentFileList::Write(CPrivateProfile& profile) const {
  CPrivateProfile::CBatch batch(profile);
  bool saved = true;
  for (int n = 1; n <= kRecentFileMax; ++n) {
    const QString path = n <= m_paths.size() ? m_paths[n - 1] : QString();
    // The write stands before '&& saved' so that one failed key does not keep the later ones from
    // being written; Commit below is placed first likewise.
    saved = profile.WriteString(kRecentFileSection, Key(n), path.toStdString()) && saved;
  }
  return batch.Commit() && saved;
}

void CRecentFileList::Add(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  // Both sides are made absolute, so a relative entry matches too. Symbolic links are not
  // resolved: two names of one file stay two entries.
  m_paths.removeIf([&](const QString& entry) { return QFileInfo(entry).absoluteFilePath() == full; });
  m_paths.prepend(full);
  while (m_paths.size() > kRecentFileMax) m_paths.removeLast();
}

void CRecentFileList::Remove(int index) {
  if (index >= 0 && index < m_paths.size()) m_paths.removeAt(index);
}
