// SPDX-License-Identifier: GPL-3.0-or-later
// No modal loop holds what nobody needs to confirm. Every box and dialog the
// program can wait in is opened for real (the boxes of Qt, offscreen), in a
// session of the tests' own and outside one, and while it waits: a saved keyboard that was
// not there at the start is plugged in and its note reaches the synthesizer,
// the session's save is answered, and SIGTERM ends the loop and the program.
// The start-up's boxes wait for nothing at all, and the shutdown's box
// answers the session too.
#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "command_ids.h"
#include "dialog_feedback.h"
#include "dialogs.h"
#include "playlist.h"
#include "session_run.h"

namespace {

// Synth A and Keys are there; Pad, the second keyboard, comes later.
constexpr const char* kProfile = "[Opend Ports]\nOut_0=Synth A\nOut_1=Synth B\nIn_0=Keys\nIn_1=Pad\n";

struct CLoop {
  const char* name;
  std::function<void(CAppFixture&)> open;  // returns when the loop ended
};

QAction* Action(CAppFixture& f, int id) { return f.Frame().Action(id); }

// Each way the program waits for the user.
const std::vector<CLoop>& Loops() {
  static const std::vector<CLoop> loops{
      {"message box", [](CAppFixture& f) { f.app->Framework()->OpenDocumentFile(f.Path("missing.pbk")); }},
      {"save question", [](CAppFixture& f) { Action(f, Cmd::kFileNew)->trigger(); }},
      {"open dialog", [](CAppFixture& f) { AppPrompts().askOpenPath(&f.Frame()); }},
      {"save dialog", [](CAppFixture& f) { AppPrompts().askSavePath(&f.Frame(), QStringLiteral("x.pbk")); }},
      {"setlist open dialog", [](CAppFixture& f) { AppPrompts().askSetlistOpenPath(&f.Frame()); }},
      {"setlist save dialog",
       [](CAppFixture& f) { AppPrompts().askSetlistSavePath(&f.Frame(), QStringLiteral("x.setlist")); }},
      {"setlist save question",
       [](CAppFixture& f) {
         f.app->SetlistDocument().New();
         SetPlaylist({1});
         Action(f, Cmd::kSetlistNew)->trigger();
       }},
      {"patch list dialog", [](CAppFixture& f) { Action(f, Cmd::kCreatePatchList)->trigger(); }},
      {"validation box", [](CAppFixture& f) { ShowDialogMessage(&f.Frame(), MessageNotAnInteger()); }},
      {"Midi Ports", [](CAppFixture& f) { Action(f, Cmd::kMidiPorts)->trigger(); }},
      {"Master Channel", [](CAppFixture& f) { Action(f, Cmd::kMasterChannel)->trigger(); }},
      {"Controller", [](CAppFixture& f) { Action(f, Cmd::kController)->trigger(); }},
      {"Voice Names / Panic", [](CAppFixture& f) { Action(f, Cmd::kVoiceNames)->trigger(); }},
      {"Global CC Router", [](CAppFixture& f) { Action(f, Cmd::kCcRouter)->trigger(); }},
      {"Playlist", [](CAppFixture& f) { Action(f, Cmd::kPlaylist)->trigger(); }},
      {"Copy Patch", [](CAppFixture& f) { Action(f, Cmd::kCopyPatch)->trigger(); }},
      {"Effect Program Change",
       [](CAppFixture& f) { qobject_cast<QAbstractButton*>(f.View().Control(Ctl::kEffectPG))->click(); }},
      {"About", [](CAppFixture& f) { Action(f, Cmd::kAbout)->trigger(); }},
  };
  return loops;
}

// What happened inside the loop.
struct CInside {
  bool loopRan = false;
  bool padConnected = false;
  std::vector<uint32_t> heard;
  bool saveAnswered = false;
  bool quitRequested = false;
};

}  // namespace

class ModalLoopsTest : public QObject {
  Q_OBJECT

 private slots:
  // The start-up's messages (an unreadable profile, no ports, no start
  // file) come once the start-up is done, in boxes that do not wait, with
  // their texts in their order; SIGTERM ends KORU while they are open.
  void TheStartUpsBoxesComeAfterItAndWaitForNothing() {
    CAppFixture::Setup setup;
    setup.profileIsPipe = true;
    setup.openStartFile = true;
    setup.showStartupMessages = false;
    setup.captureWarnings = false;
    CAppFixture f(setup);
    QVERIFY(f.started);
    SetAppPrompts(DefaultAppPrompts());
    const auto notices = [] {
      QStringList texts;
      for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) texts << box->text();
      return texts;
    };
    QVERIFY2(notices().isEmpty(), "nothing is shown while the start-up runs");
    QVERIFY(f.Frame().isVisible());
    f.app->ShowStartupMessages();
    const QStringList shown = notices();
    QCOMPARE(shown.size(), 3);
    QVERIFY(shown.contains(QString::fromStdString(
        FileErrorText(FileError::kNotRegularFile, f.iniPath.toStdString()) + kProfileNotReadText)));
    QVERIFY(shown.contains(QString::fromLatin1(kNoPortsWarning)));
    QVERIFY(std::any_of(shown.begin(), shown.end(),
                        [](const QString& text) { return text.contains("Cannot find this file."); }));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    raise(SIGTERM);
    QVERIFY(QTest::qWaitFor([&] { return f.app->QuitRequested(); }, 30000));
    QTRY_VERIFY(notices().isEmpty());
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
  }

  // After File > Exit the box about koru.cfg waits during the shutdown,
  // when the windows and the file commands are gone: the session's save
  // is answered (with the reason it cannot be done) and SIGTERM ends it.
  void TheShutdownsBoxAnswersTheSessionToo() {
    QTemporaryDir sessions;
    CSessionRun run(sessions.filePath("KORU.nTEST"), kProfile);
    QVERIFY(run.app && run.app->started);
    CAppFixture& f = *run.app;
    QVERIFY(run.WaitForReplies("/nsm/client/open"));
    f.app->ShowStartupMessages();
    QVERIFY(QFile::remove(QString::fromStdString(run.session.ConfigPath())));
    QVERIFY(QDir().mkdir(QString::fromStdString(run.session.ConfigPath())));
    SetAppPrompts(DefaultAppPrompts());
    QVERIFY(f.app->OnAppExit());
    bool boxShown = false;
    bool saveAnswered = false;
    QObject thisCase;  // what is left of it cannot run in the next case
    QTimer::singleShot(0, &thisCase, [&] {
      boxShown = QApplication::activeModalWidget() != nullptr;
      run.manager.SendSave();
      saveAnswered = run.WaitForReplies("/nsm/client/save");
      raise(SIGTERM);
    });
    QTimer safetyNet;
    safetyNet.setSingleShot(true);
    connect(&safetyNet, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    safetyNet.start(60000);
    QVERIFY(!f.app->Shutdown());
    QVERIFY(safetyNet.isActive());
    QVERIFY(boxShown);
    QVERIFY(saveAnswered);
    QCOMPARE(run.manager.RepliesTo("/nsm/client/save")[0].path, std::string("/error"));
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
  }

  // In a session, and outside one with the patchbank unchanged (the save
  // question of a quit with changes is exit_test's).
  void TheLiveDevicesSessionAndQuitGoOnInEveryLoop_data() {
    QTest::addColumn<int>("loop");
    QTest::addColumn<bool>("inSession");
    for (size_t i = 0; i < Loops().size(); ++i) {
      QTest::addRow("%s, in a session", Loops()[i].name) << int(i) << true;
      // A quit with changes outside a session asks its own question.
      const std::string name = Loops()[i].name;
      if (name != "save question" && name != "setlist save question")
        QTest::addRow("%s", Loops()[i].name) << int(i) << false;
    }
  }
  void TheLiveDevicesSessionAndQuitGoOnInEveryLoop() {
    QFETCH(int, loop);
    QFETCH(bool, inSession);
    QTemporaryDir sessions;
    std::unique_ptr<CSessionRun> run;
    std::unique_ptr<CAppFixture> alone;
    if (inSession) {
      run = std::make_unique<CSessionRun>(sessions.filePath("KORU.nTEST"), kProfile);
      QVERIFY(run->app && run->app->started);
      QVERIFY(run->WaitForReplies("/nsm/client/open"));
    } else {
      CAppFixture::Setup setup;
      setup.profile = kProfile;
      alone = std::make_unique<CAppFixture>(setup);
      QVERIFY(alone->started);
    }
    CAppFixture& f = inSession ? *run->app : *alone;
    f.app->ShowStartupMessages();
    if (inSession) {
      f.SwitchOn(0);  // patch 1, filter 1 on Synth A; the patchbank is modified
    } else {
      f.Patch(0).filterOn[0] = 1;  // the same, live, the patchbank unchanged
      f.View().LoadPatchLive();
    }
    f.Sent();
    QCOMPARE(f.engine->InHandle(1), 0u);
    // The real boxes and dialogs, waiting for a user who does not come.
    SetAppPrompts(DefaultAppPrompts());
    SetDialogFeedback(nullptr, nullptr);

    CInside inside;
    QObject thisCase;  // a loop that did not run leaves nothing for the next row
    QTimer::singleShot(0, &thisCase, [&] {
      inside.loopRan = QApplication::activeModalWidget() != nullptr;
      f.midi->AddInput("Pad");
      inside.padConnected = QTest::qWaitFor([&] { return f.engine->InHandle(1) != 0; }, 30000);
      f.Play(0);  // the posts of earlier messages handled
      f.Sent();
      f.midi->Inject(1, Msg(0x90, 64, 90));
      DispatchWindowMessages();
      inside.heard = f.Sent(0);
      if (inSession) {
        run->manager.SendSave();
        inside.saveAnswered = run->WaitForReplies("/nsm/client/save");
      }
      raise(SIGTERM);
      inside.quitRequested = QTest::qWaitFor([&] { return f.app->QuitRequested(); }, 30000);
    });
    // Only a safety net, so that a loop that holds does not hang the run.
    QTimer safetyNet;
    safetyNet.setSingleShot(true);
    connect(&safetyNet, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    safetyNet.start(60000);
    Loops()[size_t(loop)].open(f);
    QVERIFY(safetyNet.isActive());
    QVERIFY(inside.loopRan);
    QVERIFY(inside.padConnected);
    QCOMPARE(inside.heard, std::vector<uint32_t>{Msg(0x90, 64, 90)});
    if (inSession) {
      QVERIFY(inside.saveAnswered);
      QCOMPARE(run->manager.RepliesTo("/nsm/client/save")[0].path, std::string("/reply"));
    }
    QVERIFY(inside.quitRequested);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The quit ended every loop; the next row starts with a fresh one.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QApplication::exec();
  }
};

QTEST_MAIN(ModalLoopsTest)
#include "modal_loops_test.moc"
