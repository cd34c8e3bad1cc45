// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse wheel on a real X server with a window manager (run by
// with_window_manager.sh): real wheel turns, sent by xdotool as buttons 4 and
// 5 at the middle of each kind of control of a freshly started KORU, change
// nothing and send nothing, although the window gave one of them its first
// focus. Qt hands such turns to a widget differently from synthesized ones:
// it gives a WheelFocus widget the focus before anybody sees the turn.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QScrollArea>
#include <QSpinBox>
#include <QtTest>
#include <cstring>

#include "app_fixture.h"
#include "wait_for.h"

namespace {

// Counts the real wheel turns that reach the application, so the test
// knows when the X server's events have all been handled.
class CWheelCounter : public QObject {
 public:
  CWheelCounter() { qApp->installEventFilter(this); }
  int turns = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // One turn is offered to each widget it passes on to; count it once,
    // at the window that received it from the system.
    if (event->type() == QEvent::Wheel && event->spontaneous() && watched->isWindowType()) ++turns;
    return false;
  }
};

bool Xdotool(const QStringList& arguments) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), arguments);
  return xdotool.waitForFinished(30000) && xdotool.exitStatus() == QProcess::NormalExit &&
         xdotool.exitCode() == 0;
}

// Two notches down and one up at the middle of 'widget', as the pointer
// would turn them there; waits until the application handled them.
QString TurnWheelOver(QWidget* widget, CWheelCounter& counter) {
  const QPoint centre = widget->mapToGlobal(widget->rect().center());
  if (!Xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())}))
    return QStringLiteral("xdotool mousemove failed");
  // The window system must see the pointer over the control.
  if (!WaitFor([&] {
        QCoreApplication::processEvents();
        QWidget* under = QApplication::widgetAt(centre);
        return under && (under == widget || widget->isAncestorOf(under));
      }))
    return QStringLiteral("the pointer is not over %1 at %2,%3")
        .arg(widget->objectName())
        .arg(centre.x())
        .arg(centre.y());
  const int before = counter.turns;
  if (!Xdotool({"click", "--repeat", "2", "5"}) || !Xdotool({"click", "4"}))
    return QStringLiteral("xdotool click failed");
  if (!WaitFor([&] {
        QCoreApplication::processEvents();
        return counter.turns >= before + 3;
      }))
    return QStringLiteral("%1 of 3 wheel turns arrived").arg(counter.turns - before);
  return QString();
}

}  // namespace

class WheelX11Test : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
      QSKIP("needs an X server; run through with_window_manager.sh");
  }

  void TheWheelOverAFreshWindowChangesAndSendsNothing() {
    CAppFixture f;
    f.SwitchOn(0);
    f.Doc().SetModifiedFlag(false);
    f.Frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Frame()));
    QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
    // The window's own first focus sits on one of the controls.
    QVERIFY(WaitFor([] { return QApplication::focusWidget() != nullptr; }));
    f.Sent();
    CWheelCounter counter;
    auto* area = f.Frame().findChild<QScrollArea*>(QStringLiteral("formScrollArea"));
    QVERIFY(area);
    const PatchRecord before = f.Patch();
    for (const int id : {Ctl::kPatchList, Ctl::kVolume, Ctl::kController1In, Ctl::kOutPort}) {
      QComboBox* list = f.List(id);
      QVERIFY(list);
      area->ensureWidgetVisible(list);
      const int index = list->currentIndex();
      const QString failed = TurnWheelOver(list, counter);
      QVERIFY2(failed.isEmpty(), qPrintable(failed));
      QCOMPARE(list->currentIndex(), index);
      QVERIFY2(!list->hasFocus() || QApplication::focusWidget() == list, "a wheel turn gave it the focus");
    }
    QCOMPARE(f.View().CurrentPatchIndex(), 0);
    QCOMPARE(f.View().LivePatchIndex(), 0);
    QVERIFY(std::memcmp(&before, &f.Patch(), sizeof before) == 0);
    QVERIFY(!f.Doc().IsModified());
    QVERIFY(f.Sent().empty());

    // A number field of its own window, which gives it the first focus.
    QSpinBox spin;
    spin.setRange(0, 100);
    spin.setValue(50);
    spin.resize(200, 40);
    spin.show();
    QVERIFY(QTest::qWaitForWindowActive(&spin));
    QCOMPARE(TurnWheelOver(&spin, counter), QString());
    QCOMPARE(spin.value(), 50);
    QVERIFY(f.Sent().empty());
  }

  // After a click the wheel does change the list, as the user asked.
  void AfterAClickTheWheelChangesTheList() {
    CAppFixture f;
    f.SwitchOn(0);
    f.Frame().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
    CWheelCounter counter;
    QComboBox* volume = f.List(Ctl::kVolume);
    f.Frame().findChild<QScrollArea*>(QStringLiteral("formScrollArea"))->ensureWidgetVisible(volume);
    const QPoint centre = volume->mapToGlobal(volume->rect().center());
    QVERIFY(Xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())}));
    QVERIFY(Xdotool({"click", "1"}));
    QVERIFY(WaitFor([&] {
      QCoreApplication::processEvents();
      return volume->view()->isVisible();
    }));
    volume->hidePopup();
    QVERIFY(WaitFor([&] {
      QCoreApplication::processEvents();
      return volume->hasFocus();
    }));
    const int index = volume->currentIndex();
    QCOMPARE(TurnWheelOver(volume, counter), QString());
    QCOMPARE(volume->currentIndex(), std::min(index + 1, volume->count() - 1));
  }
};

QTEST_MAIN(WheelX11Test)
#include "wheel_x11_test.moc"
