// Every menu command and editor button that opens a dialog opens it, also
// on a machine without any MIDI device, and the command does not depend on
// how the dialog was left. The patch name goes back into the patch whichever
// button closed its dialog.
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app_fixture.h"
#include "command_ids.h"

class DialogCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryDialogOpensWithoutMidiDevices();
  void PatchNameCancelKeepsTheNameAndMarksModified();
  void PatchNameOkStoresTheNewName();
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
  const QString effect = RejectNextDialog(
      [&] { qobject_cast<QPushButton*>(f.View().Control(Ctl::kEffectPG))->click(); });
  QCOMPARE(effect, QString("Effect Program Change"));
  QCOMPARE(f.View().EffectDialogWindow(), 0u);
  QVERIFY(!RejectNextDialog([&] { qobject_cast<QPushButton*>(f.View().Control(Ctl::kPatchName))->click(); })
               .isEmpty());
  // The program goes on as before.
  f.SwitchOn(0);
  QCOMPARE(f.Patch().filterOn[0], 1);
}

void DialogCommandsTest::PatchNameCancelKeepsTheNameAndMarksModified() {
  CAppFixture f;
  f.Doc().SetModifiedFlag(false);
  RejectNextDialog([&] { qobject_cast<QPushButton*>(f.View().Control(Ctl::kPatchName))->click(); });
  QCOMPARE(QString(f.Patch().name), QString("1 Initial Patch"));
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(0), QString("1 Initial Patch"));
  QVERIFY(f.Doc().IsModified());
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
  QCOMPARE(f.List(Ctl::kPatchList)->itemText(0), QString("Rhodes & Strings"));
  QCOMPARE(f.List(Ctl::kPatchList)->currentIndex(), 0);
  QCOMPARE(f.View().CurrentFilter(), 7);
}

QTEST_MAIN(DialogCommandsTest)
#include "dialog_commands_test.moc"
