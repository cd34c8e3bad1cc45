// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed KORU in a session: the session's save saves without a
// dialog, the modified flag is reported, warnings are sent on as the
// session's messages, and the session may hide and show the main window
// (remembered in the session's profile by session_files.h, so the window
// comes back as the session left it; hidden at the first start). The window manager's close
// hides the window and tells the session.
#pragma once

#include <QObject>

class CKoruApp;
class CPrivateProfile;
class CSession;

class CAppSession final : public QObject {
  Q_OBJECT

 public:
  // After the app's start-up: answers the session's open, reports the
  // state and takes the session's requests from now on.
  CAppSession(CKoruApp& app, CSession& session, CPrivateProfile& profile);

 private:
  void OnSave();
  void ShowWindow(bool shown);

  CKoruApp& m_app;
  CSession& m_session;
  CPrivateProfile& m_profile;
};
