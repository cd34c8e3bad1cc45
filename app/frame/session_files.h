// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed program's files in a session: the session's patchbank,
// opened at the start where it exists and made at once otherwise, the
// session's save, which writes the patchbank, the setlist once there is one
// to keep, koru.cfg and the recent files without any dialog or box, and the
// window's flag in the session's profile. UI thread.
#pragma once

#include <string>

#include <QString>

#include "file_error.h"

class CDocFramework;
class CKoruDoc;
class CPrivateProfile;
class CRecentFileList;
class CSetlistDoc;
class CSetlistFramework;

inline constexpr const char* kSessionSection = "Session";
inline constexpr const char* kWindowShownKey = "Window Shown";

// A session's window starts hidden unless the session left it shown.
bool WindowShownInSession(const CPrivateProfile& profile);
// Whether the window is shown, remembered in the session's profile.
void RememberWindowShown(CPrivateProfile& profile, bool shown);

class CSessionFiles {
 public:
  // 'recent' and 'profile' outlive this.
  CSessionFiles(const CRecentFileList& recent, CPrivateProfile& profile)
      : m_recent(recent), m_profile(profile) {}
  // The session's patchbank and setlist (both empty outside a session) and
  // its koru.cfg.
  void SetPaths(const QString& bank, const QString& setlist, const std::string& configPath);

  bool InSession() const { return !m_bank.isEmpty(); }
  const QString& Bank() const { return m_bank; }
  const QString& Setlist() const { return m_setlist; }

  // At the start: the session's patchbank opened, or saved there with
  // koru.cfg and the recent files when it is new. False with 'message' set
  // when the new session's settings could not be saved.
  bool OpenBank(CDocFramework& bank, std::string& message);
  // How the patchbank was opened (it existed) or made at the start.
  FileError BankError() const { return m_bankError; }
  bool BankExisted() const { return m_bankExisted; }

  // The session's save. False with 'message' set on failure.
  bool SaveAll(CDocFramework& bank, const CKoruDoc& doc, CSetlistFramework& setlists,
               const CSetlistDoc& setlist, std::string& message);

 private:
  const CRecentFileList& m_recent;
  CPrivateProfile& m_profile;
  QString m_bank;
  QString m_setlist;
  std::string m_configPath;
  FileError m_bankError = FileError::kNone;
  bool m_bankExisted = false;
};
