// The windowed KORU in a session played by a session manager of the test's
// own: joining, the session's files in the session's folder, the modified
// flag reported, the session's save without any dialog, the window hidden
// and shown at the session's request, the session's end without a
// question, and a second start in the same folder finding what was saved.
#include <signal.h>

#include <QAction>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>
#include <string>

#include "app_fixture.h"
#include "app_session.h"
#include "command_ids.h"
#include "fake_session_manager.h"
#include "patchbank_file.h"
#include "session.h"

namespace {

using Args = std::vector<std::string>;

constexpr const char* kClientId = "KORU.nTEST";

// A session manager, KORU joined to it, and KORU started in the session's
// places as main starts it.
struct CSessionRun {
  explicit CSessionRun(const QString& clientPath) {
    manager.OpenOnAnnounce(clientPath.toStdString(), "KORU", kClientId);
    joined = session.JoinSession(true, "/usr/bin/koru", note, manager.Url());
    if (joined != CSession::Join::kJoined) return;
    CAppFixture::Setup setup;
    setup.openStartFile = true;
    setup.profilePath = session.ProfilePath();
    setup.configPath = session.ConfigPath();
    setup.sessionBank = QString::fromStdString(session.BankPath());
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

QByteArray BankOnDisk(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

PatchRecord FirstPatchOnDisk(const QString& path) {
  PatchRecord patch{};
  const QByteArray bytes = BankOnDisk(path);
  if (bytes.size() >= qsizetype(sizeof patch)) std::memcpy(&patch, bytes.constData(), sizeof patch);
  return patch;
}

}  // namespace

class SessionTest : public QObject {
  Q_OBJECT

 private slots:
  void JoinsAndKeepsItsFilesInTheSessionsFolder();
  void ReportsChangesAndSavesWithoutADialog();
  void TheSessionHidesAndShowsTheWindowAndItIsRemembered();
  void TheSessionsEndAsksNothingAndSavesNothing();
  void ASecondStartInTheSameFolderFindsWhatWasSaved();
  void WithoutASessionManagerNothingChanges();
};

void SessionTest::JoinsAndKeepsItsFilesInTheSessionsFolder() {
  QTemporaryDir sessions;
  const QString clientPath = sessions.filePath("song/KORU.nTEST");
  CSessionRun run(clientPath);
  QCOMPARE(int(run.joined), int(CSession::Join::kJoined));
  const auto announce = run.manager.Received("/nsm/server/announce");
  QCOMPARE(announce.size(), size_t(1));
  QCOMPARE(announce[0].arguments[0], std::string("KORU"));
  QCOMPARE(announce[0].arguments[1], std::string(":dirty:optional-gui:"));
  QCOMPARE(run.session.Folder(), clientPath.toStdString());
  QCOMPARE(run.session.ClientId(), std::string(kClientId));

  // A new session gets its patchbank, koru.cfg and profile at once.
  QVERIFY(run.WaitForReplies("/nsm/client/open"));
  const auto reply = run.manager.RepliesTo("/nsm/client/open")[0];
  QCOMPARE(reply.path, std::string("/reply"));
  QCOMPARE(reply.arguments[1], "KORU made " + run.session.BankPath());
  QCOMPARE(QFileInfo(clientPath + "/KORU.PBK").size(), qint64(kPatchbankFileSize));
  QCOMPARE(QFileInfo(clientPath + "/koru.cfg").size(), qint64(2070));
  QVERIFY(QFileInfo::exists(clientPath + "/KORU.INI"));
  QCOMPARE(run.app->Frame().windowTitle(), QString("KORU.PBK[*] - Koru  Master Keyboard Controller"));
  QVERIFY(run.WaitFor("/nsm/client/is_clean"));
  QVERIFY(run.WaitFor("/nsm/client/gui_is_shown"));

  // The patchbank keeps its one file: Open, Save As and the recent files
  // are off, and their keys do nothing.
  QVERIFY(!run.app->Frame().Action(Cmd::kFileOpen)->isEnabled());
  QVERIFY(!run.app->Frame().Action(Cmd::kFileSaveAs)->isEnabled());
  QVERIFY(!run.app->Frame().Action(Cmd::kRecentFile1)->isEnabled());
  QVERIFY(run.app->Frame().Action(Cmd::kFileSave)->isEnabled());
  QVERIFY(CScriptedPrompts::messages.empty());
}

void SessionTest::ReportsChangesAndSavesWithoutADialog() {
  QTemporaryDir sessions;
  const QString clientPath = sessions.filePath("KORU.nTEST");
  CSessionRun run(clientPath);
  QVERIFY(run.app && run.app->started);
  QVERIFY(run.WaitFor("/nsm/client/is_clean"));

  // An edit in the form is a change: the session hears it is dirty.
  run.app->SwitchOn(2);
  QVERIFY(run.app->Doc().IsModified());
  QVERIFY(run.WaitFor("/nsm/client/is_dirty"));

  // The session's save writes the patchbank into the session's folder, with
  // no dialog and no box, answers, and the state is clean again.
  run.manager.SendSave();
  QVERIFY(run.WaitForReplies("/nsm/client/save"));
  const auto reply = run.manager.RepliesTo("/nsm/client/save")[0];
  QCOMPARE(reply.path, std::string("/reply"));
  QCOMPARE(reply.arguments, (Args{"/nsm/client/save", "Saved"}));
  QVERIFY(run.WaitFor("/nsm/client/is_clean", 2));
  QVERIFY(!run.app->Doc().IsModified());
  QCOMPARE(FirstPatchOnDisk(clientPath + "/KORU.PBK").filterOn[2], 1);
  QVERIFY(CScriptedPrompts::questions.empty());
  QVERIFY(CScriptedPrompts::messages.empty());

  // File Save writes the same file without asking for a name.
  run.app->SwitchOn(3);
  run.app->Frame().Action(Cmd::kFileSave)->trigger();
  QCOMPARE(FirstPatchOnDisk(clientPath + "/KORU.PBK").filterOn[3], 1);
  QVERIFY(CScriptedPrompts::questions.empty());
}

void SessionTest::TheSessionHidesAndShowsTheWindowAndItIsRemembered() {
  QTemporaryDir sessions;
  const QString clientPath = sessions.filePath("KORU.nTEST");
  {
    CSessionRun run(clientPath);
    QVERIFY(run.app && run.app->started);
    QVERIFY(run.app->Frame().isVisible());
    run.manager.SendHideGui();
    QVERIFY(run.WaitFor("/nsm/client/gui_is_hidden"));
    QVERIFY(!run.app->Frame().isVisible());
    run.manager.SendShowGui();
    QVERIFY(run.WaitFor("/nsm/client/gui_is_shown", 2));
    QVERIFY(run.app->Frame().isVisible());
    run.manager.SendHideGui();
    QVERIFY(run.WaitFor("/nsm/client/gui_is_hidden", 2));
  }
  // The next start of the session keeps the window hidden.
  CSessionRun again(clientPath);
  QVERIFY(again.app && again.app->started);
  QVERIFY(again.WaitFor("/nsm/client/gui_is_hidden"));
  QVERIFY(!again.app->Frame().isVisible());
  QVERIFY(again.manager.Received("/nsm/client/gui_is_shown").empty());
}

// The session ends KORU with SIGTERM: the program quits at once, asks
// nothing, and an unsaved change stays unsaved.
void SessionTest::TheSessionsEndAsksNothingAndSavesNothing() {
  QTemporaryDir sessions;
  const QString clientPath = sessions.filePath("KORU.nTEST");
  CSessionRun run(clientPath);
  QVERIFY(run.app && run.app->started);
  const QByteArray before = BankOnDisk(clientPath + "/KORU.PBK");
  run.app->SwitchOn(5);
  QVERIFY(run.app->Doc().IsModified());
  QVERIFY(raise(SIGTERM) == 0);
  QTRY_VERIFY(run.app->app->QuitRequested());
  QVERIFY(CScriptedPrompts::questions.empty());
  run.app->app->Shutdown();
  QCOMPARE(BankOnDisk(clientPath + "/KORU.PBK"), before);
  QCOMPARE(QFileInfo(clientPath + "/koru.cfg").size(), qint64(2070));
}

void SessionTest::ASecondStartInTheSameFolderFindsWhatWasSaved() {
  QTemporaryDir sessions;
  const QString clientPath = sessions.filePath("KORU.nTEST");
  {
    CSessionRun run(clientPath);
    QVERIFY(run.app && run.app->started);
    run.app->SwitchOn(6);
    run.manager.SendSave();
    QVERIFY(run.WaitForReplies("/nsm/client/save"));
    run.app->SwitchOn(7);  // not saved: the session ends without it
  }
  CSessionRun again(clientPath);
  QVERIFY(again.app && again.app->started);
  QVERIFY(again.WaitForReplies("/nsm/client/open"));
  QCOMPARE(again.manager.RepliesTo("/nsm/client/open")[0].arguments[1],
           "KORU opened " + again.session.BankPath());
  QCOMPARE(again.app->Patch(0).filterOn[6], 1);
  QCOMPARE(again.app->Patch(0).filterOn[7], 0);
  QVERIFY(!again.app->Doc().IsModified());
  QCOMPARE(again.app->Doc().GetPathName(), again.session.BankPath());
}

void SessionTest::WithoutASessionManagerNothingChanges() {
  qunsetenv("NSM_URL");
  CSession session;
  std::string note;
  QCOMPARE(int(session.JoinSession(true, "koru", note)), int(CSession::Join::kNoSession));
  QVERIFY(note.empty());
  QVERIFY(!session.Active());
  CAppFixture f;
  QVERIFY(f.started);
  QVERIFY(f.Frame().Action(Cmd::kFileOpen)->isEnabled());
  QVERIFY(f.Frame().Action(Cmd::kFileSaveAs)->isEnabled());
}

QTEST_MAIN(SessionTest)
#include "session_test.moc"
