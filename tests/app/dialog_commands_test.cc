// SPDX-License-Identifier: GPL-3.0-or-later
// Every menu command and editor button that opens a dialog opens it, also
// on a machine without any MIDI device, and the command does not depend on
// how the dialog was left. OK in the patch name dialog renames the patch
// that was current when it opened, Cancel changes nothing, also when a
// program change made another patch current meanwhile; the Copy Patch
// dialog never overwrites the patch that is live now.
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "app_fixture.h"
#include "command_ids.h"
#include "editor_state.h"

class DialogCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryDialogOpensWithoutMidiDevices();
  void TheMissingPortsWarningOffersTheMidiPortsDialog();
  void PatchNameCancelChangesNothing();
  void PatchNameOkStoresTheNewName();
  void PatchNameRenamesThePatchItOpenedOn_data();
  void PatchNameRenamesThePatchItOpenedOn();
  void CopyPatchUndoSparesAPatchThatBecameLive();
};

namespace {

// Closes the next modal dialog the way the user would with Escape, and
// remembers its title.
QString RejectNextDialog(const std::function<void()>& open) {
  QString title;
  QTimer::singleShot(0, [&title] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      title = dialog->windowTitle();
      dialog->reject();
    }
  });
  open();
  return title;
}

}  // namespace

// The first start without ports: the warning keeps its text and offers the
// MIDI Ports dialog, which opens once the offer is taken up.
void DialogCommandsTest::TheMissingPortsWarningOffersTheMidiPortsDialog() {
  CAppFixture::Setup setup;
  setup.profile = "";
  setup.captureWarnings = false;
  CAppFixture f(setup);
  QCOMPARE(int(CScriptedPrompts::offers.size()), 1);
  const CScriptedPrompts::Offer offer = CScriptedPrompts::offers.front();
  QVERIFY(offer.text.startsWith(QString::fromLatin1(kNoPortsWarning)));
  QCOMPARE(offer.actionText, QStringLiteral("Open MIDI &Ports"));
  QVERIFY(CScriptedPrompts::messages.empty());
  QCOMPARE(RejectNextDialog(offer.run), QStringLiteral("Midi Ports"));
}

void DialogCommandsTest::EveryDialogOpensWithoutMidiDevices() {
  CAppFixture::Setup setup;
  setup.withDevices = false;
  setup.profile = "";
  CAppFixture f(setup);
  QCOMPARE(int(f.warnings.texts.size()), 1);
  f.Doc().SetModifiedFlag(false);
  const std::vector<std::pair<int, QString>> commands{
      {Cmd::kMidiPorts, "Midi Ports"},
      {Cmd::kMasterChannel, "Master Channel"},
      {Cmd::kController, ""},
      {Cmd::kVoiceNames, "Voice Names / Panic"},
      {Cmd::kCcRouter, "Global Controller Router"},
      {Cmd::kPlaylist, "Playlist"},
      {Cmd::kCopyPatch, "Copy Patch"},
      {Cmd::kAbout, "About - KORU"},
  };
  for (const auto& [id, title] : commands) {
    const QString shown = RejectNextDialog([&] { f.Frame().Action(id)->trigger(); });
    QVERIFY2(!shown.isEmpty(), qPrintable(QStringLiteral("command %1 opened a dialog").arg(id)));
    if (!title.isEmpty()) QCOMPARE(shown, title);
  }
  const QString effect =
      RejectNextDialog([&] { qobject_cast<QPushButton*>(f.View().Control(Ctl::kEffectPG))->click(); });
  QCOMPARE(effect, QString("Effect Program Change"));
  QCOMPARE(f.View().EffectDialogWindow(), 0u);
  QVERIFY(!RejectNextDialog([&] {
             qobject_cast<QPushButton*>(f.View().Control(Ctl::kPatchName))->click();
           }).isEmpty());
  // The program goes on as before.
  f.SwitchOn(0);
  QCOMPARE(f.Patch().filterOn[0], 1);
}

void DialogCommandsTest::PatchNameCancelChangesNothing() {
  CAppFixture f;
  f.Doc().SetModifiedFlag(false);
  RejectNextDialog([&] { qobject_cast<QPushButton*>(f.View().Control(Ctl::kPatchName))->click(); });
  QCOMPARE(QString(f.Patch().name), QString("1 Initial Patch"));
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(0), QString("1 - 1 Initial Patch"));
  QVERIFY(!f.Doc().IsModified());
}

void DialogCommandsTest::PatchNameOkStoresTheNewName() {
  CAppFixture f;
  f.View().SelectFilter(7);
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    auto* edit = dialog->findChild<QLineEdit*>();
    QVERIFY(edit);
    edit->setText("Rhodes & Strings");
    dialog->accept();
  });
  qobject_cast<QPushButton*>(f.View().Control(Ctl::kPatchName))->click();
  QCOMPARE(QString(f.Patch().name), QString("Rhodes & Strings"));
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(0), QString("1 - Rhodes & Strings"));
  QCOMPARE(f.List(Ctl::kPatchList)->currentIndex(), 0);
  QCOMPARE(f.View().CurrentFilter(), 7);
}

void DialogCommandsTest::PatchNameRenamesThePatchItOpenedOn_data() {
  QTest::addColumn<bool>("ok");
  QTest::newRow("OK") << true;
  QTest::newRow("Cancel") << false;
}

// Patch 1 is current when the dialog opens; while it is open, program
// change 6 arrives from the keyboard and makes patch 6 live.
void DialogCommandsTest::PatchNameRenamesThePatchItOpenedOn() {
  QFETCH(bool, ok);
  CAppFixture f;
  f.Doc().SetModifiedFlag(false);
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    f.Play(Msg(0xC0, 5));
    dialog->findChild<QLineEdit*>()->setText("Brass");
    if (ok) {
      dialog->accept();
    } else {
      dialog->reject();
    }
  });
  qobject_cast<QPushButton*>(f.View().Control(Ctl::kPatchName))->click();
  const QString first = ok ? QString("Brass") : QString("1 Initial Patch");
  QCOMPARE(QString(f.Patch(0).name), first);
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(0), "1 - " + first);
  QCOMPARE(QString(f.Patch(5).name), QString("6 Initial Patch"));
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(5), QString("6 - 6 Initial Patch"));
  // Patch 6 stays the current and live one.
  QCOMPARE(f.View().CurrentPatchIndex(), 5);
  QCOMPARE(f.List(Ctl::kPatchList)->currentIndex(), 5);
  QCOMPARE(g_currentPatch, 5);
  QCOMPARE(f.Doc().IsModified(), ok);
}

// Patch 3 is copied onto patch 10; then patch 10 becomes live from the
// keyboard. Undo Last would change the live patch behind the editor's back:
// it beeps and keeps the copy until patch 10 is no longer live.
void DialogCommandsTest::CopyPatchUndoSparesAPatchThatBecameLive() {
  CAppFixture f;
  std::strcpy(f.Patch(2).name, "Piano");
  QString afterUndoWhileLive, afterUndoLater;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    auto* source = dialog->findChild<QListWidget*>("id250");
    auto* dest = dialog->findChild<QListWidget*>("id251");
    source->setCurrentRow(2);
    dest->setCurrentRow(9);
    dialog->findChild<QPushButton*>("id252")->click();  // Copy
    f.Play(Msg(0xC0, 9));
    dialog->findChild<QPushButton*>("id257")->click();  // Undo Last
    afterUndoWhileLive = QString(f.Patch(9).name);
    f.Play(Msg(0xC0, 0));
    dialog->findChild<QPushButton*>("id257")->click();
    afterUndoLater = QString(f.Patch(9).name);
    dialog->reject();
  });
  f.Frame().Action(Cmd::kCopyPatch)->trigger();
  QCOMPARE(afterUndoWhileLive, QString("Piano"));
  QCOMPARE(afterUndoLater, QString("10 Initial Patch"));
}

QTEST_MAIN(DialogCommandsTest)
#include "dialog_commands_test.moc"
