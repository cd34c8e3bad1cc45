// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_session.h"

#include "koru_app.h"
#include "main_frame.h"
#include "private_profile.h"
#include "session.h"
#include "session_files.h"

// Ties the application and the session together in both directions. The session's signals lead to
// a save or to showing and hiding the window, and the application's listeners carry the modified
// flag and the warnings back. The constructor connects these first, then answers the open and
// reports the present state, and attaches the session last.
CAppSession::CAppSession(CKoruApp& app, CSession& session, CPrivateProfile& profile)
    : m_app(app), m_session(session), m_profile(profile) {
  m_app.SetModifiedListener([this](bool modified) { m_session.SetDirty(modified); });
  connect(&m_session, &CSession::SaveRequested, this, &CAppSession::OnSave);
  connect(&m_session, &CSession::ShowWindowRequested, this, [this] { ShowWindow(true); });
  connect(&m_session, &CSession::HideWindowRequested, this, [this] { ShowWindow(false); });
  m_session.ReplyOpened(m_app.SessionBankError(), m_app.SessionBankExisted(), m_session.BankPath());
  // The listener above hears only later changes, so the flag as it stands after the start-up is
  // sent here.
  m_session.SetDirty(m_app.IsModified());
  ShowWindow(WindowShownInSession(m_profile));
  // The window manager's close hides the window; the session ends KORU.
  if (m_session.WithWindow()) m_app.SetCloseHandler([this] { ShowWindow(false); });
  m_app.SetWarningListener([this](const std::string& text) { m_session.SendMessage(text); });
  m_session.Attach();
}

void CAppSession::OnSave() {
  // The reply's text unless SaveAll puts another in its place.
  std::string message = "Saved";
  const bool saved = m_app.SaveAll(message);
  m_session.ReplySaved(saved, message);
  // Said here too: the session manager may show only that the save failed.
  if (!saved) m_app.ShowWarning(message);
}

void CAppSession::ShowWindow(bool shown) {
  // The session's requests, the window's close and the start all come through here, which keeps
  // the window, the profile and the session in agreement.
  m_app.MainFrame()->setVisible(shown);
  RememberWindowShown(m_profile, shown);
  m_session.SetWindowShown(shown);
}
