// SPDX-License-Identifier: GPL-3.0-or-later
#include "session_files.h"

#include <QFileInfo>

#include "doc_framework.h"
#include "koru_doc.h"
#include "private_profile.h"
#include "session.h"
#include "setlist_framework.h"

// Ties a session to its files: the window flag in the profile, and the patchbank, setlist and
// settings at the paths SetPaths stores. SetPaths has to come before OpenBank and SaveAll, which
// work from those paths. SaveAll writes bank, setlist and settings in that order and stops at the
// first failure, so what was written before it stays on disk.
bool WindowShownInSession(const CPrivateProfile& profile) {
  return profile.GetInt(kSessionSection, kWindowShownKey, 0) != 0;
}

void RememberWindowShown(CPrivateProfile& profile, bool shown) {
  profile.WriteInt(kSessionSection, kWindowShownKey, shown ? 1 : 0);
}

void CSessionFiles::SetPaths(const QString& bank, const QString& setlist, const std::string& configPath) {
  m_bank = bank;
  m_setlist = setlist;
  m_configPath = configPath;
}

bool CSessionFiles::OpenBank(CDocFramework& bank, std::string& message) {
  m_bankExisted = QFileInfo::exists(m_bank);
  if (m_bankExisted) {
    // A failed load still returns true with 'message' untouched; the caller learns of it from
    // BankError().
    bank.OpenDocumentFile(m_bank, &m_bankError);
    return true;
  }
  // A new session gets its files at once, so the session holds them from
  // the start.
  m_bankError = bank.SaveQuietly(m_bank);
  // A failed bank save also returns true and skips the settings, so false here means that the bank
  // was written but the settings were not.
  return m_bankError != FileError::kNone || SaveSessionSettings(m_configPath, m_recent, m_profile, message);
}

bool CSessionFiles::SaveAll(CDocFramework& bank, const CKoruDoc& doc, CSetlistFramework& setlists,
                            const CSetlistDoc& setlist, std::string& message) {
  QString path = QString::fromStdString(doc.GetPathName());
  // The document's own path wins; the session's bank is the fallback for a document without one.
  if (path.isEmpty()) path = m_bank;
  if (path.isEmpty()) {
    message = "The patchbank has no file to be saved to.";
    return false;
  }
  if (const FileError error = bank.SaveQuietly(path); error != FileError::kNone) {
    message = FileErrorText(error, path.toStdString());
    return false;
  }
  // The setlist in the session's folder, once there is one to keep.
  if (!m_setlist.isEmpty() && SessionKeepsSetlist(setlist, m_setlist.toStdString())) {
    if (const QString error = setlists.SaveQuietly(m_setlist); !error.isEmpty()) {
      message = error.toStdString();
      return false;
    }
  }
  return SaveSessionSettings(m_configPath, m_recent, m_profile, message);
}
