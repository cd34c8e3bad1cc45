// SPDX-License-Identifier: GPL-3.0-or-later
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

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "app_fixture.h"
#include "app_session.h"
#include "command_ids.h"
#include "patchbank_file.h"
#include "playlist.h"
#include "session.h"
#include "session_run.h"
#include "setlist_doc.h"

namespace {

using Args = std::vector<std::string>;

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
  void TheWindowManagersCloseHidesTheWindow();
  void AFirstStartRewritesTheSessionsProfileOnce();
  void WarningsAreSentAsMessagesAfterTheOpensAnswer();
  void TheSessionsEndAsksNothingAndSavesNothing();
  void ASecondStartInTheSameFolderFindsWhatWasSaved();
  void TheSetlistIsKeptInTheSessionsFolderAndSavedWithIt();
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
  QCOMPARE(announce[0].arguments[1], std::string(":dirty:message:optional-gui:"));
  QCOMPARE(run.session.Folder(), clientPath.toStdString());
  QCOMPARE(run.session.ClientId(), std::string(kSessionClientId));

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
  // The first start keeps the window hidden.
  QVERIFY(run.WaitFor("/nsm/client/gui_is_hidden"));
  QVERIFY(!run.app->Frame().isVisible());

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
    QVERIFY(run.WaitFor("/nsm/client/gui_is_hidden"));
    QVERIFY(!run.app->Frame().isVisible());
    run.manager.SendShowGui();
    QVERIFY(run.WaitFor("/nsm/client/gui_is_shown"));
    QVERIFY(run.app->Frame().isVisible());
    run.manager.SendHideGui();
    QVERIFY(run.WaitFor("/nsm/client/gui_is_hidden", 2));
    QVERIFY(!run.app->Frame().isVisible());
    run.manager.SendShowGui();
    QVERIFY(run.WaitFor("/nsm/client/gui_is_shown", 2));
  }
  // The next start of the session shows the window as it was left.
  {
    CSessionRun again(clientPath);
    QVERIFY(again.app && again.app->started);
    QVERIFY(again.WaitFor("/nsm/client/gui_is_shown"));
    QVERIFY(again.app->Frame().isVisible());
    QVERIFY(again.manager.Received("/nsm/client/gui_is_hidden").empty());
  }
}

// The start in a new session is one action: the ports, the recent files and
// the window's flag are one rewrite of the session's KORU.INI.
void SessionTest::AFirstStartRewritesTheSessionsProfileOnce() {
  QTemporaryDir sessions;
  CSessionRun run(sessions.filePath("KORU.nTEST"));
  QVERIFY(run.app && run.app->started);
  QVERIFY(run.WaitFor("/nsm/client/gui_is_hidden"));
  QCOMPARE(run.app->Profile().Rewrites(), uint64_t(1));
  const CPrivateProfile onDisk(run.session.ProfilePath());
  QCOMPARE(onDisk.GetString(kSessionSection, kWindowShownKey), std::string("0"));
  QCOMPARE(onDisk.GetString("Recent File List", "File1"), run.session.BankPath());
}

// The window manager's close hides the window and tells the session; KORU
// runs on, asks nothing, and the session's show brings the window back.
void SessionTest::TheWindowManagersCloseHidesTheWindow() {
  QTemporaryDir sessions;
  CSessionRun run(sessions.filePath("KORU.nTEST"));
  QVERIFY(run.app && run.app->started);
  run.app->SwitchOn(4);  // a change: no save question either
  run.manager.SendShowGui();
  QVERIFY(run.WaitFor("/nsm/client/gui_is_shown"));
  QVERIFY(!run.app->Frame().close());
  QVERIFY(run.WaitFor("/nsm/client/gui_is_hidden", 2));
  QVERIFY(!run.app->Frame().isVisible());
  QVERIFY(!run.app->app->QuitRequested());
  QVERIFY(CScriptedPrompts::questions.empty());
  run.manager.SendShowGui();
  QVERIFY(run.WaitFor("/nsm/client/gui_is_shown", 2));
  QVERIFY(run.app->Frame().isVisible());
}

// Warnings reach the session manager as its messages, after the open's
// answer: here the saved ports that are not there.
void SessionTest::WarningsAreSentAsMessagesAfterTheOpensAnswer() {
  QTemporaryDir sessions;
  CSessionRun run(sessions.filePath("KORU.nTEST"), "[Opend Ports]\nOut_0=Gone\nIn_0=Away\n");
  QVERIFY(run.app && run.app->started);
  run.app->app->ShowStartupMessages();
  QVERIFY(run.WaitFor("/nsm/client/message"));
  const auto received = run.manager.Received();
  const auto message = std::find_if(received.begin(), received.end(),
                                    [](const auto& m) { return m.path == "/nsm/client/message"; });
  const auto reply = std::find_if(received.begin(), received.end(), [](const auto& m) {
    return m.path == "/reply" && m.arguments[0] == "/nsm/client/open";
  });
  QVERIFY(reply < message);
  QCOMPARE(message->types, std::string("is"));
  QCOMPARE(message->arguments[0], std::to_string(CSession::kWarningPriority));
  QCOMPARE(message->arguments[1],
           std::string(kNoPortsWarning) + "\n\nNot connected: Gone\nNot connected: Away");
  // The same text in its box.
  QCOMPARE(run.app->warnings.texts, std::vector<std::string>{message->arguments[1]});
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

// The setlist lives beside the session's patchbank: a change is reported as
// unsaved, the session's save writes it there, and the next start of the
// session opens it again. A session that never had a playlist gets no file.
void SessionTest::TheSetlistIsKeptInTheSessionsFolderAndSavedWithIt() {
  QTemporaryDir sessions;
  const QString clientPath = sessions.filePath("KORU.nTEST");
  Setlist saved;
  {
    CSessionRun run(clientPath);
    QVERIFY(run.app && run.app->started);
    QVERIFY(run.WaitFor("/nsm/client/is_clean"));
    const QString setlistPath = QString::fromStdString(run.session.SetlistPath());
    QCOMPARE(setlistPath, clientPath + "/KORU.setlist");
    run.manager.SendSave();
    QVERIFY(run.WaitForReplies("/nsm/client/save"));
    QVERIFY(!QFileInfo::exists(setlistPath));
    // The session's setlist keeps its one file: no Open or Save As.
    QVERIFY(!run.app->Frame().Action(Cmd::kSetlistOpen)->isEnabled());
    QVERIFY(!run.app->Frame().Action(Cmd::kSetlistSaveAs)->isEnabled());

    SetPlaylist({4, 9});
    g_playlistSongs[0] = {"Night Train", "Count in four."};
    run.app->app->SetlistChanged();
    QVERIFY(run.WaitFor("/nsm/client/is_dirty"));
    run.manager.SendSave();
    QVERIFY(run.WaitForReplies("/nsm/client/save", 2));
    QCOMPARE(run.manager.RepliesTo("/nsm/client/save")[1].path, std::string("/reply"));
    QVERIFY(run.WaitFor("/nsm/client/is_clean", 2));
    QVERIFY(ReadSetlist(setlistPath.toStdString(), saved).Ok());
    QCOMPARE(saved, CSetlistDoc::Current());
    QCOMPARE(saved.songs.size(), size_t(2));
    g_playlistSongs[1].title = "not saved";  // the session ends without it
  }
  EmptyPlaylist();
  g_playlistCount = 0;
  CSessionRun again(clientPath);
  QVERIFY(again.app && again.app->started);
  QCOMPARE(CSetlistDoc::Current(), saved);
  QVERIFY(!again.app->app->SetlistDocument().IsModified());
  QVERIFY(!again.app->app->IsModified());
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
