// SPDX-License-Identifier: GPL-3.0-or-later
// A session manager of the tests' own, the windowed KORU joined to it and
// started in the session's places as main starts it (the offscreen
// application of app_fixture.h; link koru_test_app and
// koru_fake_session_manager).
#pragma once

#include <memory>
#include <string>

#include <QString>
#include <QTest>

#include "app_fixture.h"
#include "app_session.h"
#include "fake_session_manager.h"
#include "session.h"

inline constexpr const char* kSessionClientId = "KORU.nTEST";

struct CSessionRun {
  explicit CSessionRun(const QString& clientPath, const char* profile = kTwoPortsProfile) {
    manager.OpenOnAnnounce(clientPath.toStdString(), "KORU", kSessionClientId);
    joined = session.JoinSession(true, "/usr/bin/koru", note, manager.Url());
    if (joined != CSession::Join::kJoined) return;
    CAppFixture::Setup setup;
    setup.openStartFile = true;
    setup.profile = profile;
    // As main does: the start-up's messages come after the open's answer.
    setup.showStartupMessages = false;
    setup.profilePath = session.ProfilePath();
    setup.configPath = session.ConfigPath();
    setup.sessionBank = QString::fromStdString(session.BankPath());
    setup.sessionSetlist = QString::fromStdString(session.SetlistPath());
    app = std::make_unique<CAppFixture>(setup);
    link = std::make_unique<CAppSession>(*app->app, session, app->Profile());
  }
  // Waits (the event loop runs) until the manager has 'count' messages of
  // 'path'; the timeout is only a safety net.
  bool WaitFor(const std::string& path, size_t count = 1) {
    return QTest::qWaitFor([&] { return manager.Received(path).size() >= count; }, 30000);
  }
  bool WaitForReplies(const std::string& request, size_t count = 1) {
    return QTest::qWaitFor([&] { return manager.RepliesTo(request).size() >= count; }, 30000);
  }

  CFakeSessionManager manager;
  CSession session;
  std::string note;
  CSession::Join joined = CSession::Join::kNoSession;
  std::unique_ptr<CAppFixture> app;
  std::unique_ptr<CAppSession> link;
};
