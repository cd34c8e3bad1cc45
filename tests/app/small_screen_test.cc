// SPDX-License-Identifier: GPL-3.0-or-later
// Every window on a 1024x600 screen (with window frames): the first window
// with its status bar, the help window, the MIDI monitor and every dialog
// lie wholly inside the screen's available area. On a large screen the
// first window keeps the size the form asks for.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QtTest>

#include <functional>

#include "app_fixture.h"
#include "command_ids.h"
#include "help_viewer.h"
#include "koru_app.h"
#include "midi_monitor.h"

namespace {

QRect Available(const QWidget& window) { return window.screen()->availableGeometry(); }

// The window with its frame lies inside the available area.
bool Fits(const QWidget& window) { return Available(window).contains(window.frameGeometry()); }

QString Where(const QWidget& window) {
  const QRect r = window.frameGeometry();
  return QStringLiteral("%1 at %2,%3 %4x%5")
      .arg(window.windowTitle())
      .arg(r.x())
      .arg(r.y())
      .arg(r.width())
      .arg(r.height());
}

// Checks the next modal dialog once it shows, then closes it.
void CheckNextDialog(const std::function<void()>& open, QStringList& failures, int& seen) {
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    ++seen;
    if (!QTest::qWaitForWindowExposed(dialog) || !Fits(*dialog)) failures << Where(*dialog);
    dialog->reject();
  });
  open();
}

}  // namespace

class SmallScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void TheFirstWindowFitsWithItsStatusBar();
  void TheHelpWindowAndTheMonitorFit();
  void EveryDialogFits();
  void OnALargeScreenTheWholeFormIsShown();
};

void SmallScreenTest::TheFirstWindowFitsWithItsStatusBar() {
  CAppFixture f;
  QVERIFY(f.Frame().sizeHint().height() > Available(f.Frame()).height());  // the form is taller
  f.Frame().FitToView();
  f.Frame().show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.Frame()));
  QVERIFY2(Fits(f.Frame()), qPrintable(Where(f.Frame())));
  QStatusBar* status = f.Frame().statusBar();
  QVERIFY(status->isVisible());
  QVERIFY(f.Frame().rect().contains(status->geometry()));
}

void SmallScreenTest::TheHelpWindowAndTheMonitorFit() {
  CAppFixture f;
  CHelpWindow help(QStringLiteral(KORU_HELP_PAGE));
  help.show();
  QVERIFY(QTest::qWaitForWindowExposed(&help));
  QVERIFY2(Fits(help), qPrintable(Where(help)));
  f.Frame().Action(Cmd::kMidiMonitor)->trigger();
  QVERIFY(f.app->Monitor());
  QVERIFY(QTest::qWaitForWindowExposed(f.app->Monitor()));
  QVERIFY2(Fits(*f.app->Monitor()), qPrintable(Where(*f.app->Monitor())));
}

void SmallScreenTest::EveryDialogFits() {
  CAppFixture f;
  f.Frame().show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.Frame()));
  QStringList failures;
  int seen = 0;
  const int commands[] = {Cmd::kMidiPorts, Cmd::kMasterChannel, Cmd::kController, Cmd::kVoiceNames,
                          Cmd::kCcRouter,  Cmd::kPlaylist,      Cmd::kCopyPatch,  Cmd::kAbout};
  for (const int id : commands) CheckNextDialog([&] { f.Frame().Action(id)->trigger(); }, failures, seen);
  for (const int id : {Ctl::kEffectPG, Ctl::kPatchName})
    CheckNextDialog([&] { qobject_cast<QPushButton*>(f.View().Control(id))->click(); }, failures, seen);
  QCOMPARE(seen, 10);
  QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
}

void SmallScreenTest::OnALargeScreenTheWholeFormIsShown() {
  CAppFixture f;
  if (Available(f.Frame()).height() < 1000) QSKIP("runs on the large screen");
  f.Frame().FitToView();
  QCOMPARE(f.Frame().size(), f.Frame().sizeHint());
}

QTEST_MAIN(SmallScreenTest)
#include "small_screen_test.moc"
