// SPDX-License-Identifier: GPL-3.0-or-later
// The session's side of the application: its patchbank at start, its save,
// and the window shown or hidden at its request.
#include "app_session.h"

#include <QFileInfo>

#include "doc_framework.h"
#include "koru_app.h"
#include "koru_doc.h"
#include "main_frame.h"
#include "private_profile.h"
#include "session.h"

void CKoruApp::OpenSessionBank() {
  m_sessionBankExisted = QFileInfo::exists(m_sessionBank);
  if (m_sessionBankExisted) {
    m_framework->OpenDocumentFile(m_sessionBank, &m_sessionBankError);
    return;
  }
  // A new session gets its files at once, so the session holds them from
  // the start.
  m_sessionBankError = m_framework->SaveQuietly(m_sessionBank);
  std::string message;
  if (m_sessionBankError == FileError::kNone &&
      !SaveSessionSettings(m_configPath, m_recent, m_profile, message))
    m_startup.ShowWarning(message);
}

bool CKoruApp::SaveAll(std::string& message) {
  // A save asked for while the shutdown's box waits: the windows and the
  // file commands are gone by then.
  if (!m_framework || !m_doc) {
    message = "KORU is ending and cannot save any more.";
    return false;
  }
  QString path = QString::fromStdString(m_doc->GetPathName());
  if (path.isEmpty()) path = m_sessionBank;
  if (path.isEmpty()) {
    message = "The patchbank has no file to be saved to.";
    return false;
  }
  if (const FileError error = m_framework->SaveQuietly(path); error != FileError::kNone) {
    message = FileErrorText(error, path.toStdString());
    return false;
  }
  // The setlist in the session's folder, once there is one to keep.
  if (!m_sessionSetlist.isEmpty() && SessionKeepsSetlist(m_setlist, m_sessionSetlist.toStdString())) {
    if (const QString error = m_setlistFramework->SaveQuietly(m_sessionSetlist); !error.isEmpty()) {
      message = error.toStdString();
      return false;
    }
  }
  return SaveSessionSettings(m_configPath, m_recent, m_profile, message);
}

bool WindowShownInSession(CPrivateProfile& profile) {
  return profile.GetInt(kSessionSection, kWindowShownKey, 0) != 0;
}

CAppSession::CAppSession(CKoruApp& app, CSession& session, CPrivateProfile& profile)
    : m_app(app), m_session(session), m_profile(profile) {
  m_app.SetModifiedListener([this](bool modified) { m_session.SetDirty(modified); });
  connect(&m_session, &CSession::SaveRequested, this, &CAppSession::OnSave);
  connect(&m_session, &CSession::ShowWindowRequested, this, [this] { ShowWindow(true); });
  connect(&m_session, &CSession::HideWindowRequested, this, [this] { ShowWindow(false); });
  m_session.ReplyOpened(m_app.SessionBankError(), m_app.SessionBankExisted(), m_session.BankPath());
  m_session.SetDirty(m_app.IsModified());
  ShowWindow(WindowShownInSession(m_profile));
  // The window manager's close hides the window; the session ends KORU.
  if (m_session.WithWindow()) m_app.SetCloseHandler([this] { ShowWindow(false); });
  m_app.SetWarningListener([this](const std::string& text) { m_session.SendMessage(text); });
  m_session.Attach();
}

void CAppSession::OnSave() {
  std::string message = "Saved";
  const bool saved = m_app.SaveAll(message);
  m_session.ReplySaved(saved, message);
  // Said here too: the session manager may show only that the save failed.
  if (!saved) m_app.ShowWarning(message);
}

void CAppSession::ShowWindow(bool shown) {
  m_app.MainFrame()->setVisible(shown);
  m_profile.WriteInt(kSessionSection, kWindowShownKey, shown ? 1 : 0);
  m_session.SetWindowShown(shown);
}
