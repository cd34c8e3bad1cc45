// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse wheel on stage: scrolling while the pointer passes over the
// patch list, a list of the editor or of a dialog changes nothing unless
// that list has the keyboard focus; the patch list then never switches the
// live patch by accident.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>
#include <QtTest>

#include "app_fixture.h"
#include "editor_state.h"

namespace {

void TurnDown(QWidget* widget) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QWheelEvent turn(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &turn);
}

}  // namespace

class WheelTest : public QObject {
  Q_OBJECT

 private slots:
  void WheelOverThePatchListKeepsTheLivePatch() {
    CAppFixture f;
    f.Frame().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
    f.SwitchOn(0);
    f.View().Control(Ctl::kPatchName)->setFocus();
    f.Sent();
    TurnDown(f.List(Ctl::kPatchList));
    QCOMPARE(f.View().CurrentPatchIndex(), 0);
    QCOMPARE(g_currentPatch, 0);
    QVERIFY(f.Sent().empty());  // no patch was made live
    // With the focus the wheel chooses the next patch, as a key would.
    f.List(Ctl::kPatchList)->setFocus(Qt::TabFocusReason);
    TurnDown(f.List(Ctl::kPatchList));
    QCOMPARE(f.View().CurrentPatchIndex(), 1);
  }

  void WheelOverAnEditorListKeepsItsValue() {
    CAppFixture f;
    f.Frame().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
    f.SwitchOn(0);
    f.Doc().SetModifiedFlag(false);
    const int volume = f.Patch().volume[0];
    TurnDown(f.List(Ctl::kVolume));
    QCOMPARE(int(f.Patch().volume[0]), volume);
    QVERIFY(!f.Doc().IsModified());
  }

  void WheelOverADialogListKeepsItsValue() {
    CAppFixture f;
    int before = -1, after = -1;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      auto* channel = dialog->findChild<QComboBox*>("id263");
      dialog->findChild<QPushButton*>("id201")->setFocus();
      before = channel->currentIndex();
      TurnDown(channel);
      after = channel->currentIndex();
      dialog->reject();
    });
    qobject_cast<QPushButton*>(f.View().Control(Ctl::kEffectPG))->click();
    QVERIFY(before >= 0);
    QCOMPARE(after, before);
  }
};

QTEST_MAIN(WheelTest)
#include "wheel_test.moc"
