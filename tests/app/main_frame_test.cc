// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown in their orders, the main window's menus, toolbar and
// status bar, and the document commands with the save question, the error
// messages and the recent-file list.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>

#include "app_fixture.h"
#include "command_ids.h"
#include "editor_state.h"
#include "midi_input_handler.h"
#include "patchbank_file.h"
#include "starter_bank.h"
#include "toolbar_icons.h"

// Starts the whole program anew in its cases through CAppFixture and checks what the start, the
// menus, the document commands and the exit leave behind. A case that needs a special start fills
// a Setup first, because the fixture's constructor already runs the start-up; the other cases take
// the default one. CScriptedPrompts stands in for the message boxes: it records messages and
// questions and hands back the answer and save path a case has put in it. Its members are static,
// so a case sets them after its fixture is built. Port warnings arrive separately, in the
// fixture's warnings.
class MainFrameTest : public QObject {
  Q_OBJECT

 private slots:
  void FirstStartWithoutProfileOrPatchbank();
  void FirstStartFindsTheDefaultBankWhateverTheCaseOfItsName();
  void AnUnreadableProfileIsNamedAndKept();
  void TheStarterBankPlaysOnceThePortsAreChosen();
  void StartWithAPathOpensItAndIgnoresTheRecentList();
  void StartOpensTheMostRecentFile();
  void PortsOpenOnceOverEveryInitialUpdate();
  void NoMidiSystemWarnsOnceAndRuns();
  void MenusCarryTheirShortcutsAndPrompts();
  void ToolbarHasItsTwelveEntriesAndNoToolTips();
  void ToolbarIconsAreDrawnAtTheScaleOfTheScreen();
  void StatusBarHasFivePanes();
  void ViewTogglesShowAndHideTheBars();
  void CancelInTheSaveQuestionKeepsTheProgramRunning();
  void YesInTheSaveQuestionSavesFirst();
  void SaveAndOpenRoundTripWithTitleAndRecentFiles();
  void RefusedOpenLeavesThePatchbankAsItWas();
  void ShutdownWritesConfigAndRecentFiles();
  void SaveQuestionIsARealMessageBox();
};

namespace {

// Writes a complete bank as the bare bytes of its records, without a header. Patch 1 gets the
// given name, filter 1 switched on and a voice, so a test can recognise the file by its first list
// entry and find a filter live. The name must fit the record's name field, since strcpy does not
// check. A failing QVERIFY here marks the test as failed but returns only from this helper.
void WriteBank(const QString& path, const char* firstName) {
  std::array<PatchRecord, kPatches> records{};
  for (int i = 0; i < kPatches; ++i) InitPatch(records[i], i);
  std::strcpy(records[0].name, firstName);
  records[0].filterOn[0] = 1;
  records[0].voice[0] = 17;
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // The QFile closes when the function returns, so the bytes are on disk before a caller opens the
  // bank.
  file.write(reinterpret_cast<const char*>(records.data()), sizeof(PatchRecord) * kPatches);
}

}  // namespace

// With an empty profile and no bank in the folder, the start must still finish. The missing bank
// gives one message, the missing ports one warning, and the program runs on a fresh bank with
// patch 1 and filter 1 selected.
void MainFrameTest::FirstStartWithoutProfileOrPatchbank() {
  CAppFixture::Setup setup;
  setup.profile = "";
  setup.openStartFile = true;
  CAppFixture f(setup);
  QVERIFY(f.started);
  QCOMPARE(int(CScriptedPrompts::messages.size()), 1);
  QVERIFY(
      CScriptedPrompts::messages[0].contains("KORU.PBK\nCannot find this file.\nPlease verify that the "
                                             "correct path and file name are given."));
  QCOMPARE(f.warnings.texts, std::vector<std::string>{kNoPortsWarning});
  QCOMPARE(f.View().CurrentPatchIndex(), 0);
  QCOMPARE(f.View().CurrentFilter(), 0);
  // The list puts the patch number before the record's own name: "1 - " and then "1 Initial
  // Patch".
  QCOMPARE(f.List(Ctl::kPatchList)->currentText(), QString("1 - 1 Initial Patch"));
  // The [*] is Qt's placeholder for the modified mark. windowTitle() returns it unreplaced, so
  // this text is the same for a changed and an unchanged bank.
  QCOMPARE(f.Frame().windowTitle(), QString("KORU[*] - Koru  Master Keyboard Controller"));
  // The default without a profile; controller 123 is All Notes Off in the MIDI standard.
  QCOMPARE(f.engine->PanicController(), 123);
}

// A bank saved as KORU.pbk (what Save As used to propose) or koru.pbk comes
// back at the next start; an empty File1 names no file.
void MainFrameTest::FirstStartFindsTheDefaultBankWhateverTheCaseOfItsName() {
  for (const char* name : {"KORU.pbk", "koru.pbk"}) {
    CAppFixture::Setup setup;
    setup.profile = "[Recent File List]\nFile1=\n";
    setup.openStartFile = true;
    // The bank has to lie in the folder before the start-up looks for it, and the test cannot name
    // that folder until the fixture exists. The hook therefore receives the folder and writes the
    // file into it.
    setup.prepareFolder = [name](const QDir& folder) { WriteBank(folder.filePath(name), "Saved before"); };
    CAppFixture f(setup);
    QVERIFY(f.started);
    QCOMPARE(int(CScriptedPrompts::messages.size()), 0);
    QCOMPARE(f.List(Ctl::kPatchList)->currentText(), QString("1 - Saved before"));
    QCOMPARE(f.Frame().windowTitle(), QString(name) + "[*] - Koru  Master Keyboard Controller");
    // The proposed name keeps the case found on disk. On a file system that tells cases apart,
    // another spelling would create a second bank beside the first.
    QCOMPARE(QString::fromStdString(f.Doc().ProposedSaveName()), f.Path(name));
  }
}

// A pipe named KORU.INI neither holds up the start nor is replaced at the
// exit; the user is told why the settings are the defaults.
void MainFrameTest::AnUnreadableProfileIsNamedAndKept() {
  CAppFixture::Setup setup;
  setup.profileIsPipe = true;
  {
    CAppFixture f(setup);
    QVERIFY(f.started);
    QVERIFY(!CScriptedPrompts::messages.empty());
    const QString first = CScriptedPrompts::messages[0];
    // The message starts with the full path, then the reason. The fixed text about the defaults
    // closes it, which the next check covers.
    QVERIFY2(first.startsWith(f.iniPath + "\nis not a regular file"), qPrintable(first));
    QVERIFY(first.endsWith(QString::fromLatin1(kProfileNotReadText)));
    QCOMPARE(f.warnings.texts, std::vector<std::string>{kNoPortsWarning});
    // Shutdown is the step that writes the profile, so the file type is looked at only after it.
    // Checked earlier, the pipe would be there in any case.
    f.app->Shutdown();
    struct stat st {};
    QCOMPARE(::stat(f.iniPath.toLocal8Bit().constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
  }
}

// The bank an installation (and make run) starts with: the first note
// sounds without an edit, and the examples do what their names say.
void MainFrameTest::TheStarterBankPlaysOnceThePortsAreChosen() {
  // Builds the starter bank with the program's own writer, starts on it, and plays into its first
  // four patches to compare the exact messages sent.
  CAppFixture::Setup setup;
  setup.openStartFile = true;
  setup.prepareFolder = [](const QDir& folder) {
    std::vector<PatchRecord> records(kPatches);
    PatchPointers pointers{};
    // The pointers lead into the records vector, which must neither move nor go away until the
    // file is written.
    for (int i = 0; i < kPatches; ++i) pointers[size_t(i)] = &records[size_t(i)];
    MakeStarterBank(pointers);
    QCOMPARE(WritePatchbankFile(folder.filePath("KORU.PBK").toStdString(), pointers), FileError::kNone);
  };
  CAppFixture f(setup);
  QVERIFY(f.started);
  QCOMPARE(int(CScriptedPrompts::messages.size()), 0);
  QCOMPARE(f.List(Ctl::kPatchList)->currentText(), QString("1 - Full keyboard"));
  // Takes the sends made so far, such as those of the start, and drops them. The comparison after
  // the notes is for exact equality and would fail on leftovers. The same call follows each patch
  // change below.
  f.Sent();
  f.Play(Msg(0x90, 60, 100));
  // Note 21 is the lowest key of an 88-key piano. Together with the low velocity it shows that the
  // first patch cuts off neither deep nor soft notes.
  f.Play(Msg(0x90, 21, 30));
  QCOMPARE(f.Sent(0), (std::vector<uint32_t>{Msg(0x90, 60, 100), Msg(0x90, 21, 30)}));

  f.List(Ctl::kPatchList)->setCurrentIndex(1);  // the split at C4
  f.Sent();
  f.Play(Msg(0x90, 59, 90));
  f.Play(Msg(0x90, 60, 90));
  // The low nibble of the status byte is the channel less one. Note 59 leaves as 0x91, channel 2,
  // and note 60 as 0x90, channel 1, so the split note itself belongs to the upper part.
  QCOMPARE(f.Sent(0), (std::vector<uint32_t>{Msg(0x91, 59, 90), Msg(0x90, 60, 90)}));

  f.List(Ctl::kPatchList)->setCurrentIndex(2);  // the layer
  f.Sent();
  f.Play(Msg(0x90, 64, 80));
  // One key gives two sends, channel 1 before channel 2; the order counts in this comparison.
  QCOMPARE(f.Sent(0), (std::vector<uint32_t>{Msg(0x90, 64, 80), Msg(0x91, 64, 80)}));

  f.List(Ctl::kPatchList)->setCurrentIndex(3);  // an octave up
  f.Sent();
  f.Play(Msg(0x90, 64, 80));
  // Note 64 plus 12 semitones is 76; velocity and channel stay as played.
  QCOMPARE(f.Sent(0), std::vector<uint32_t>{Msg(0x90, 76, 80)});
}

// A path on the command line wins over File1 of the profile. The banks lie in a folder of the
// test's own, because their paths must be known before the fixture is built.
void MainFrameTest::StartWithAPathOpensItAndIgnoresTheRecentList() {
  QTemporaryDir folder;
  const QString bank = folder.filePath("live.pbk");
  WriteBank(bank, "Piano Split");
  const QString other = folder.filePath("other.pbk");
  WriteBank(other, "Other");
  CAppFixture::Setup setup;
  // Kept in a named variable because c_str() points into it: a temporary would be gone before the
  // fixture is constructed.
  const std::string profile =
      std::string(kTwoPortsProfile) + "[Recent File List]\nFile1=" + other.toStdString() + "\n";
  setup.profile = profile.c_str();
  setup.openStartFile = true;
  setup.arguments = {bank};
  CAppFixture f(setup);
  QVERIFY(CScriptedPrompts::messages.empty());
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(0), QString("1 - Piano Split"));
  QCOMPARE(f.Frame().windowTitle(), QString("live.pbk[*] - Koru  Master Keyboard Controller"));
  // The bank that was opened goes to the front of the recent list, ahead of the File1 entry the
  // profile brought along.
  QCOMPARE(f.app->RecentFiles().Paths().first(), bank);
  QVERIFY(!f.Doc().IsModified());
  QCOMPARE(f.engine->SlotOfFilter(0), 0);  // patch 1 of the file is live
}

// Without an argument the start takes File1, so the name in the first list entry must come from
// that bank and not from a fresh one.
void MainFrameTest::StartOpensTheMostRecentFile() {
  QTemporaryDir folder;
  const QString bank = folder.filePath("recent.pbk");
  WriteBank(bank, "Recent One");
  CAppFixture::Setup setup;
  const std::string profile =
      std::string(kTwoPortsProfile) + "[Recent File List]\nFile1=" + bank.toStdString() + "\n";
  setup.profile = profile.c_str();
  setup.openStartFile = true;
  CAppFixture f(setup);
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(0), QString("1 - Recent One"));
  QCOMPARE(f.Sent(), std::vector<uint32_t>{});  // the start's sends were taken
}

// New and Open each bring the view a new document, but the ports must be opened at the start only.
// The default setup opens two outputs and one input, and those counts must still be 2 and 1 at the
// end.
void MainFrameTest::PortsOpenOnceOverEveryInitialUpdate() {
  CAppFixture f;
  QCOMPARE(f.midi->OpenOutCount(), 2);
  QCOMPARE(f.midi->OpenInCount(), 1);
  QVERIFY(f.warnings.texts.empty());
  // The live table and the global both hold the view's window id. It is checked again after the
  // open, since a table left with another id would notify the wrong window.
  QCOMPARE(LoadWord(f.Table(), LiveOffset::notifyWindow), f.View().WindowId());
  QCOMPARE(g_filterViewWnd, f.View().WindowId());
  // Moves the selection away from filter 1, so that the index 0 expected at the end shows a real
  // reset.
  f.View().SelectFilter(5);
  f.Frame().Action(Cmd::kFileNew)->trigger();
  const QString bank = f.Path("again.pbk");
  WriteBank(bank, "Again");
  QVERIFY(f.app->Framework()->OpenDocumentFile(bank));
  QCOMPARE(f.midi->OpenOutCount(), 2);
  QCOMPARE(f.midi->OpenInCount(), 1);
  QVERIFY(f.warnings.texts.empty());
  QCOMPARE(f.View().CurrentFilter(), 0);
  QCOMPARE(LoadWord(f.Table(), LiveOffset::notifyWindow), f.View().WindowId());
}

// The default profile names two outputs and one input, and none of them exists here. One warning
// must list the three by name, in the order outputs, then input.
void MainFrameTest::NoMidiSystemWarnsOnceAndRuns() {
  CAppFixture::Setup setup;
  setup.withDevices = false;
  CAppFixture f(setup);
  QVERIFY(f.started);
  // The saved ports are named, so the user knows what KORU waits for.
  QCOMPARE(f.warnings.texts,
           std::vector<std::string>{std::string(kNoPortsWarning) + "\n\nNot connected: Synth A"
                                                                   "\nNot connected: Synth B"
                                                                   "\nNot connected: Keys"});
  // A new document must not bring the port warning a second time, so the count stays at 1.
  f.Frame().Action(Cmd::kFileNew)->trigger();
  QCOMPARE(int(f.warnings.texts.size()), 1);
  f.SwitchOn(0);  // editing works without any port
  QCOMPARE(f.Patch().filterOn[0], 1);
}

// Compares menu titles, shortcuts and texts exactly, including ampersands, double blanks and dots.
// A change to a menu text has to be made here as well.
void MainFrameTest::MenusCarryTheirShortcutsAndPrompts() {
  CAppFixture f;
  QStringList titles;
  for (QAction* menu : f.Frame().menuBar()->actions()) titles << menu->text();
  QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Midi", "Vie&w", "&Setup", "&Help"}));
  struct Case {
    int id;
    QList<QKeySequence> keys;
    QString text;
  };
  // The order of the keys matters, as the first one is the action's primary shortcut. In the text,
  // Qt shows what follows the tab in the shortcut column, so the key is written there separately
  // from the real shortcut and both must be kept in step.
  const std::vector<Case> cases{
      {Cmd::kCopyFilter, {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}, "&Copy  Filter\tCtrl+C"},
      {Cmd::kPasteFilter, {QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")}, "P&aste Filter\tCtrl+V"},
      {Cmd::kPlaylistIncrement, {QKeySequence(Qt::ALT | Qt::Key_Plus)}, "Playlist Increment\tAlt+ + "},
      {Cmd::kPlaylistDecrement, {QKeySequence(Qt::ALT | Qt::Key_Minus)}, "Playlist Decrement\tAlt+ -"},
      {Cmd::kResetNotes, {QKeySequence("Ctrl+F3")}, "&Reset note low / high\tCtrl+F3"},
      {Cmd::kPlaylist, {QKeySequence("Ctrl+L")}, "Play&list....\tCtrl+L"},
      {Cmd::kHelp, {QKeySequence("F1")}, "&KORU Help"},
      {Cmd::kCcRouter, {}, "Global &CC Router..."},
  };
  for (const Case& c : cases) {
    QAction* action = f.Frame().Action(c.id);
    // Uses QVERIFY2 so that a failure prints the command's id and the shortcuts it really has.
    QVERIFY2(action->shortcuts() == c.keys,
             qPrintable(QString::number(c.id) + " " + QKeySequence::listToString(action->shortcuts())));
    QCOMPARE(action->text(), c.text);
  }
  QCOMPARE(f.Frame().Action(Cmd::kController)->statusTip(),
           QString("Setup external \"Contol Change Numbers\""));
  QCOMPARE(f.Frame().Action(Cmd::kCreatePatchList)->statusTip(),
           QString("Create a text file with all patch names "));
}

void MainFrameTest::ToolbarHasItsTwelveEntriesAndNoToolTips() {
  CAppFixture f;
  const QList<QAction*> entries = f.Frame().ToolBar()->actions();
  // Also guards the loop below: on a mismatch QCOMPARE leaves the test before entries[i] could run
  // past the end.
  QCOMPARE(entries.size(), 12);
  // A 0 stands for a separator, which makes nine commands and three separators.
  const std::array<int, 12> ids{Cmd::kFileNew,
                                Cmd::kFileOpen,
                                Cmd::kFileSave,
                                0,
                                Cmd::kSolo,
                                Cmd::kRefreshPatch,
                                Cmd::kPanic,
                                0,
                                Cmd::kCopyFilter,
                                Cmd::kPasteFilter,
                                0,
                                Cmd::kAbout};
  for (int i = 0; i < 12; ++i) {
    if (ids[i] == 0) {
      QVERIFY(entries[i]->isSeparator());
    } else {
      // Compares pointers, not texts: the toolbar must hold the very QAction the frame keeps for
      // the command, so that enabling and checking show in both places.
      QCOMPARE(entries[i], f.Frame().Action(ids[i]));
      QVERIFY(!entries[i]->icon().isNull());
    }
  }
  QVERIFY(!f.Frame().ToolBar()->isMovable());
  QWidget* button = f.Frame().ToolBar()->widgetForAction(f.Frame().Action(Cmd::kPanic));
  // Qt would show an action's text as its tool tip by default. The event is sent to the button
  // directly, so the test need not wait for the hover delay, and no tip may be visible afterwards.
  QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(button, &tip);
  QVERIFY(!QToolTip::isVisible());
}

// At 150 %, 200 % or 300 % a button's image is drawn at that many pixels,
// not a pixmap of another size scaled up or down, so it stays sharp.
void MainFrameTest::ToolbarIconsAreDrawnAtTheScaleOfTheScreen() {
  CAppFixture f;
  const QSize shown = f.Frame().ToolBar()->iconSize();
  QCOMPARE(shown, QSize(16, 16));
  // Brings both images to one pixel format, since QImage's comparison is about equal content in an
  // equal format.
  const auto image = [](const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  };
  for (const int id : {Cmd::kFileNew, Cmd::kFileOpen, Cmd::kFileSave, Cmd::kSolo, Cmd::kRefreshPatch,
                       Cmd::kPanic, Cmd::kCopyFilter, Cmd::kPasteFilter, Cmd::kAbout}) {
    const QIcon icon = f.Frame().Action(id)->icon();
    for (const qreal scale : {1.0, 1.5, 2.0, 3.0}) {
      // The expected edge in device pixels: 16 at scale 1, 24 at 1.5, 32 at 2 and 48 at 3.
      const int pixels = qRound(16 * scale);
      for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
        // The size asked for is in logical pixels, while the size of the pixmap returned is in
        // device pixels. 16 x 16 at scale 1.5 must therefore come back as 24 x 24.
        const QPixmap pixmap = icon.pixmap(shown, scale, mode);
        QCOMPARE(pixmap.size(), QSize(pixels, pixels));
        QVERIFY2(image(pixmap) == image(PaintedIconPixmap(id, pixels, mode == QIcon::Disabled)),
                 qPrintable(QStringLiteral("command %1 at %2").arg(id).arg(scale)));
      }
    }
  }
}

// The panes are found by object name, "id" followed by the number, so renaming a label breaks the
// lookup even if the bar looks the same.
void MainFrameTest::StatusBarHasFivePanes() {
  CAppFixture f;
  QStatusBar* bar = f.Frame().statusBar();
  for (int id : {0, 59142, 59137, 59138, 59139}) {
    QVERIFY2(bar->findChild<QLabel*>(QStringLiteral("id%1").arg(id)), qPrintable(QString::number(id)));
  }
  QCOMPARE(bar->findChild<QLabel*>("id0")->text(), QString("For Help, press F1"));
  QCOMPARE(f.Frame().SoloIndicatorText(), QString());
  // Calls the view directly instead of triggering the menu action. Both the pane's text and the
  // action's check mark must follow the solo state, whichever way it is switched.
  f.View().OnSolo();
  QCOMPARE(bar->findChild<QLabel*>("id59142")->text(), QString("SOLO"));
  QVERIFY(f.Frame().Action(Cmd::kSolo)->isChecked());
}

void MainFrameTest::ViewTogglesShowAndHideTheBars() {
  CAppFixture f;
  // isVisible() is false for a child of a hidden window, so without this the last check would fail
  // and the two for hidden bars would prove nothing.
  f.Frame().show();
  QAction* toolbar = f.Frame().Action(Cmd::kViewToolbar);
  QAction* status = f.Frame().Action(Cmd::kViewStatusBar);
  QVERIFY(toolbar->isChecked() && status->isChecked());
  toolbar->trigger();
  status->trigger();
  QVERIFY(!f.Frame().ToolBar()->isVisible());
  QVERIFY(!f.Frame().statusBar()->isVisible());
  QVERIFY(!toolbar->isChecked() && !status->isChecked());
  toolbar->trigger();
  QVERIFY(f.Frame().ToolBar()->isVisible());
}

// Switching a filter on marks the bank as modified, so closing asks. After Cancel the window, the
// edits, the open ports and the playing must all be as before.
void MainFrameTest::CancelInTheSaveQuestionKeepsTheProgramRunning() {
  CAppFixture f;
  f.SwitchOn(0);
  CScriptedPrompts::answer = SaveAnswer::kCancel;
  f.Frame().close();
  QCOMPARE(CScriptedPrompts::questions, std::vector<QString>{"Save changes to KORU?"});
  QVERIFY(f.app->MainFrame());
  QVERIFY(f.Doc().IsModified());
  QCOMPARE(f.midi->OpenOutCount(), 2);
  // Cancel before New keeps the edits too.
  f.Frame().Action(Cmd::kFileNew)->trigger();
  QCOMPARE(f.Patch().filterOn[0], 1);
  // Still playing through the patch.
  f.Sent();
  f.Play(Msg(0x90, 60, 100));
  QCOMPARE(f.Sent(0), std::vector<uint32_t>{Msg(0x90, 60, 100)});
}

// The bank has no file yet, so Yes also needs a path, which savePath supplies. The order is save,
// then New: the file has its full size while the bank on screen is empty and untitled again.
void MainFrameTest::YesInTheSaveQuestionSavesFirst() {
  CAppFixture f;
  f.SwitchOn(0);
  CScriptedPrompts::answer = SaveAnswer::kYes;
  CScriptedPrompts::savePath = f.Path("saved.pbk");
  f.Frame().Action(Cmd::kFileNew)->trigger();
  QCOMPARE(QFileInfo(f.Path("saved.pbk")).size(), qint64(174080));
  QCOMPARE(f.Patch().filterOn[0], 0);  // New ran after the save
  QCOMPARE(f.Frame().windowTitle(), QString("KORU[*] - Koru  Master Keyboard Controller"));
}

void MainFrameTest::SaveAndOpenRoundTripWithTitleAndRecentFiles() {
  CAppFixture f;
  std::strcpy(f.Patch(7).name, "Organ");
  // Writing into the record directly goes past the edit commands, so the modified flag has to be
  // set by hand.
  f.Doc().SetModifiedFlag();
  CScriptedPrompts::savePath = f.Path("set.pbk");
  QVERIFY(f.Frame().isWindowModified());  // the desktop's mark in the title
  f.Frame().Action(Cmd::kFileSave)->trigger();
  QVERIFY(!f.Doc().IsModified());
  QVERIFY(!f.Frame().isWindowModified());
  QCOMPARE(f.Frame().windowTitle(), QString("set.pbk[*] - Koru  Master Keyboard Controller"));
  // The bank was just saved, so New raises no question. It clears patch 8, and the name seen after
  // the reopening can only come from the file.
  f.Frame().Action(Cmd::kFileNew)->trigger();
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(7), QString("8 - 8 Initial Patch"));
  QAction* recent = f.Frame().Action(Cmd::kRecentFile1);
  QVERIFY(recent->isVisible());
  QVERIFY(recent->text().startsWith("&1 "));
  recent->trigger();
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(7), QString("8 - Organ"));
  QCOMPARE(f.Frame().windowTitle(), QString("set.pbk[*] - Koru  Master Keyboard Controller"));
}

// A file that cannot be read as a bank must change nothing: the edit, the modified flag, the
// selected filter, the title and the recent list stay as they were, and one message is shown.
void MainFrameTest::RefusedOpenLeavesThePatchbankAsItWas() {
  CAppFixture f;
  f.SwitchOn(3);
  QFile shortFile(f.Path("short.pbk"));
  QVERIFY(shortFile.open(QIODevice::WriteOnly));
  // 1000 bytes are far fewer than the 174080 of a saved bank, so the open must be refused.
  shortFile.write(QByteArray(1000, 'x'));
  shortFile.close();
  QVERIFY(!f.app->Framework()->OpenDocumentFile(f.Path("short.pbk")));
  QCOMPARE(int(CScriptedPrompts::messages.size()), 1);
  QVERIFY(f.Doc().IsModified());
  QCOMPARE(f.Patch().filterOn[3], 1);
  QCOMPARE(f.View().CurrentFilter(), 3);
  QCOMPARE(f.Frame().windowTitle(), QString("KORU[*] - Koru  Master Keyboard Controller"));
  QVERIFY(f.app->RecentFiles().Paths().isEmpty());
}

void MainFrameTest::ShutdownWritesConfigAndRecentFiles() {
  QString ini;
  QString cfg;
  QString bank;
  {
    CAppFixture f;
    bank = f.Path("show.pbk");
    WriteBank(bank, "Show");
    QVERIFY(f.app->Framework()->OpenDocumentFile(bank));
    ini = f.iniPath;
    cfg = f.Path("koru.cfg");
    // Any copy already there is removed, so that the size found below shows that Shutdown wrote
    // the file.
    QFile::remove(cfg);
    // The order of a real exit: OnAppExit may ask and may refuse, and Shutdown follows only once
    // it has agreed.
    QVERIFY(f.app->OnAppExit());  // not modified: no question
    QVERIFY(CScriptedPrompts::questions.empty());
    f.app->Shutdown();
    QCOMPARE(QFileInfo(cfg).size(), qint64(2070));
    CPrivateProfile profile(ini.toStdString());
    QCOMPARE(QString::fromStdString(profile.GetString("Recent File List", "File1")), bank);
    // The ports are still open until the engine goes.
    QCOMPARE(f.midi->OpenOutCount(), 2);
  }
}

void MainFrameTest::SaveQuestionIsARealMessageBox() {
  CAppFixture f;
  // Replaces the scripted prompts with the program's own, so a real box opens and waits for a
  // click.
  SetAppPrompts(DefaultAppPrompts());
  f.SwitchOn(0);
  QString caption;
  QString text;
  // Has to be queued before OnAppExit, which does not return while the box is open. The timer
  // fires inside the box's own event loop, reads the texts and then clicks Cancel. Should no box
  // be found, QVERIFY leaves only this lambda and the two texts stay empty.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    caption = box->windowTitle();
    text = box->text();
    box->button(QMessageBox::Cancel)->click();
  });
  QVERIFY(!f.app->OnAppExit());
  QCOMPARE(caption, QString("KORU Midi Keyboard Controller"));
  QCOMPARE(text, QString("Save changes to KORU?"));
}

QTEST_MAIN(MainFrameTest)
#include "main_frame_test.moc"
