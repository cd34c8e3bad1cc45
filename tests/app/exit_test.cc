// SPDX-License-Identifier: GPL-3.0-or-later
// Quitting: every way out (File > Exit, closing the window, the quit
// signals) asks the save question at most once, Cancel keeps the program
// running, and the messages of the shutdown never sit on a window that is
// gone, while the recent files are still written.
#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>

#include "app_fixture.h"
#include "atomic_file.h"
#include "command_ids.h"
#include "config.h"
#include "playlist.h"
#include "recent_files.h"

namespace {

enum class Way { kMenuExit, kCloseWindow, kSigterm, kSigint, kSighup };

// Asks to quit the way a user or the desktop would.
void AskToQuit(CAppFixture& f, Way way) {
  switch (way) {
    case Way::kMenuExit:
      f.Frame().Action(Cmd::kAppExit)->trigger();
      break;
    case Way::kCloseWindow:
      f.Frame().close();
      break;
    case Way::kSigterm:
      raise(SIGTERM);
      break;
    case Way::kSigint:
      raise(SIGINT);
      break;
    case Way::kSighup:
      raise(SIGHUP);
      break;
  }
  // A signal reaches the program through its event loop.
  QCoreApplication::processEvents();
}

void AddWays() {
  QTest::addColumn<int>("way");
  QTest::newRow("File > Exit") << int(Way::kMenuExit);
  QTest::newRow("closing the window") << int(Way::kCloseWindow);
  QTest::newRow("SIGTERM") << int(Way::kSigterm);
  QTest::newRow("SIGINT") << int(Way::kSigint);
  QTest::newRow("SIGHUP") << int(Way::kSighup);
}

// The parents the shutdown's message boxes were given, and whether each
// was still a living widget when the box came.
struct CExitMessages {
  static inline std::vector<QString> texts;
  static inline std::vector<bool> parentAlive;
  static void Install() {
    texts.clear();
    parentAlive.clear();
    CAppPrompts prompts = DefaultAppPrompts();
    prompts.showMessage = [](QWidget* parent, const QString& text) {
      texts.push_back(text);
      // Compared by address only: a dangling parent must not be touched.
      parentAlive.push_back(parent == nullptr || QApplication::allWidgets().contains(parent));
    };
    prompts.askSave = [](QWidget*, const QString&) { return SaveAnswer::kNo; };
    SetAppPrompts(prompts);
  }
};

}  // namespace

class ExitTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryWayOutAsksOnceAndEndsTheLoop_data() { AddWays(); }
  void EveryWayOutAsksOnceAndEndsTheLoop() {
    QFETCH(int, way);
    CAppFixture f;
    f.SwitchOn(0);
    CScriptedPrompts::answer = SaveAnswer::kNo;
    QTimer::singleShot(0, [&] { AskToQuit(f, Way(way)); });
    // Returns once the program's loop ends.
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(CScriptedPrompts::questions, std::vector<QString>{"Save changes to KORU?"});
    QVERIFY(f.app->QuitRequested());
  }

  void CancelKeepsTheProgramRunning_data() { AddWays(); }
  void CancelKeepsTheProgramRunning() {
    QFETCH(int, way);
    CAppFixture f;
    f.SwitchOn(0);
    f.Frame().show();
    CScriptedPrompts::answer = SaveAnswer::kCancel;
    AskToQuit(f, Way(way));
    QCOMPARE(CScriptedPrompts::questions.size(), size_t(1));
    QVERIFY(!f.app->QuitRequested());
    QVERIFY(f.Frame().isVisible());
    QVERIFY(f.Doc().IsModified());
    QCOMPARE(f.midi->OpenOutCount(), 2);
    // The next way out asks again.
    CScriptedPrompts::answer = SaveAnswer::kNo;
    AskToQuit(f, Way(way));
    QCOMPARE(CScriptedPrompts::questions.size(), size_t(2));
    QVERIFY(f.app->QuitRequested());
  }

  // The session ends (SIGTERM) while the save question is open: the open
  // question is the one answer, no second one comes.
  void SignalWhileTheQuestionIsOpenAsksNoMore() {
    CAppFixture f;
    f.SwitchOn(0);
    static int asked = 0;
    asked = 0;
    CAppPrompts prompts = DefaultAppPrompts();
    prompts.askSave = [](QWidget*, const QString&) {
      ++asked;
      if (asked == 1) {
        raise(SIGTERM);
        QCoreApplication::processEvents();
      }
      return SaveAnswer::kNo;
    };
    SetAppPrompts(prompts);
    QTimer::singleShot(0, [&] { f.Frame().Action(Cmd::kAppExit)->trigger(); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(asked, 1);
    QVERIFY(f.app->QuitRequested());
  }

  // koru.cfg cannot be written (here a folder stands in its place): the
  // message about it comes after the main window is gone, with no parent
  // or a living one, and the recent files are written all the same.
  void MessagesAtExitHaveALivingParentOrNone_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("File > Exit") << int(Way::kMenuExit);
    QTest::newRow("closing the window") << int(Way::kCloseWindow);
  }
  void MessagesAtExitHaveALivingParentOrNone() {
    QFETCH(int, way);
    QString ini;
    QString bank;
    {
      CAppFixture f;
      CExitMessages::Install();
      bank = f.Path("show.pbk");
      QVERIFY(f.Doc().OnSavePatchbank(bank.toStdString()) == FileError::kNone);
      QVERIFY(f.app->Framework()->OpenDocumentFile(bank));
      QVERIFY(QDir(f.Path(QString())).mkdir(QStringLiteral("koru.cfg")));
      ini = f.iniPath;
      QTimer::singleShot(0, [&] { AskToQuit(f, Way(way)); });
      QCOMPARE(QApplication::exec(), 0);
      f.app->Shutdown();
      QCOMPARE(CExitMessages::texts, std::vector<QString>{QString::fromLatin1(kConfigWriteFailedText)});
      QCOMPARE(CExitMessages::parentAlive, std::vector<bool>{true});
      CPrivateProfile profile(ini.toStdString());
      QCOMPARE(QString::fromStdString(profile.GetString("Recent File List", "File1")), bank);
      QCOMPARE(f.midi->OpenOutCount(), 2);  // the ports close with the engine
    }
  }

  // The disk is full: a setting the profile cannot save is said once (until
  // a save succeeds again), and at the end the list of recent files and
  // koru.cfg that cannot be saved are said and the shutdown reports it.
  void AFullDiskIsSaidAndTheEndReportsIt() {
    CAppFixture f;
    const std::string full =
        FileErrorText(FileError::kDiskFull, f.iniPath.toStdString()) + kProfileNotSavedText;
    SetAtomicWriteFault(ENOSPC);
    f.Frame().Action(Cmd::kReleaseWherePlayed)->trigger();
    f.Frame().Action(Cmd::kReleaseWherePlayed)->trigger();
    QCOMPARE(f.warnings.texts, std::vector<std::string>{full});
    SetAtomicWriteFault(0);
    f.Frame().Action(Cmd::kReleaseWherePlayed)->trigger();
    SetAtomicWriteFault(ENOSPC);
    f.Frame().Action(Cmd::kReleaseWherePlayed)->trigger();
    QCOMPARE(f.warnings.texts, (std::vector<std::string>{full, full}));
    CScriptedPrompts::messages.clear();
    QVERIFY(f.app->OnAppExit());
    const bool saved = f.app->Shutdown();
    SetAtomicWriteFault(0);
    QVERIFY(!saved);
    QCOMPARE(CScriptedPrompts::messages,
             (std::vector<QString>{QString::fromStdString(RecentFilesNotSavedText(f.iniPath.toStdString())),
                                   QString::fromLatin1(kConfigWriteFailedText)}));
    // The end says it by the list's message alone.
    QCOMPARE(f.warnings.texts.size(), size_t(2));
  }

  // A quit rewrites KORU.INI once: the places of the main window and of the
  // monitor and both recent lists are one atomic rewrite, on disk before
  // the box about koru.cfg (here a folder stands in its place) waits for
  // its answer, so a KORU killed at that box has kept them.
  void AQuitRewritesTheProfileOnceBeforeItsBoxes() {
    CAppFixture f;
    const QString bank = f.Path("show.pbk");
    QVERIFY(f.Doc().OnSavePatchbank(bank.toStdString()) == FileError::kNone);
    QVERIFY(f.app->Framework()->OpenDocumentFile(bank));
    SetPlaylist({7});
    CScriptedPrompts::setlistSavePath = f.Path("show.setlist");
    f.Frame().Action(Cmd::kSetlistSaveAs)->trigger();
    QCOMPARE(QString::fromStdString(f.app->SetlistDocument().Path()), f.Path("show.setlist"));
    f.Frame().Action(Cmd::kMidiMonitor)->trigger();
    QVERIFY(f.app->Monitor());
    QVERIFY(QDir(f.Path(QString())).mkdir(QStringLiteral("koru.cfg")));
    static std::string ini;
    static std::vector<std::string> onDiskAtBox;
    ini = f.iniPath.toStdString();
    onDiskAtBox.clear();
    // The main window's and the monitor's width, File1, Setlist1.
    static const auto kept = [] {
      const CPrivateProfile onDisk(ini);
      return std::vector<std::string>{
          onDisk.GetString("Main Window", "Width"), onDisk.GetString("MIDI Monitor", "Width"),
          onDisk.GetString("Recent File List", "File1"), onDisk.GetString("Recent File List", "Setlist1")};
    };
    CAppPrompts prompts = DefaultAppPrompts();
    prompts.showMessage = [](QWidget*, const QString&) { onDiskAtBox = kept(); };
    prompts.askSave = [](QWidget*, const QString&) { return SaveAnswer::kNo; };
    SetAppPrompts(prompts);
    const uint64_t before = f.Profile().Rewrites();
    QVERIFY(f.app->OnAppExit());
    QVERIFY(!f.app->Shutdown());
    QCOMPARE(f.Profile().Rewrites(), before + 1);
    QCOMPARE(onDiskAtBox, kept());
    QVERIFY(!onDiskAtBox[0].empty());
    QVERIFY(!onDiskAtBox[1].empty());
    QCOMPARE(QString::fromStdString(onDiskAtBox[2]), bank);
    QCOMPARE(QString::fromStdString(onDiskAtBox[3]), f.Path("show.setlist"));
  }

  // After File > Exit the box about koru.cfg waits for OK; the session
  // ends meanwhile: the signal closes the box and the shutdown goes on.
  void SignalDuringTheShutdownClosesItsBox() {
    CAppFixture f;
    SetAppPrompts(DefaultAppPrompts());
    QVERIFY(QDir(f.Path(QString())).mkdir(QStringLiteral("koru.cfg")));
    QVERIFY(f.app->OnAppExit());
    bool boxShown = false;
    bool closedBySafetyNet = false;
    QTimer::singleShot(0, [&] {
      boxShown = QApplication::activeModalWidget() != nullptr;
      raise(SIGTERM);
    });
    // Only a safety net, so a failing run does not hang.
    QTimer safetyNet;
    safetyNet.setSingleShot(true);
    connect(&safetyNet, &QTimer::timeout, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        closedBySafetyNet = true;
        box->close();
      }
    });
    safetyNet.start(30000);
    f.app->Shutdown();
    QVERIFY(boxShown);
    QVERIFY(!closedBySafetyNet);
    QVERIFY(!f.app->Document());
  }
};

QTEST_MAIN(ExitTest)
#include "exit_test.moc"
