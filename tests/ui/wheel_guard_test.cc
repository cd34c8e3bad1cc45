// SPDX-License-Identifier: GPL-3.0-or-later
// The wheel guard: a combo box or spin box changes with the wheel only while
// it has the keyboard focus that the user gave it (a click, Tab, Shift+Tab,
// its mnemonic); otherwise the turn scrolls the scroll area around it. The
// focus a window gives itself or the program sets does not count, and no
// control takes the focus by wheel.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

#include "wheel_guard.h"

namespace {

// One turn of the wheel towards the user (down) over 'widget'.
void TurnDown(QWidget* widget) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QWheelEvent turn(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &turn);
}

// A tall page in a short scroll area, with a combo box and a spin box.
struct CScrollingPage {
  CScrollingPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    combo = new QComboBox(page);
    combo->addItems({"one", "two", "three"});
    spin = new QSpinBox(page);
    spin->setRange(0, 10);
    spin->setValue(5);
    column->addWidget(combo);
    column->addWidget(spin);
    column->addSpacing(2000);
    other = new QLineEdit(page);
    column->addWidget(other);
    area.setWidget(page);
    area.resize(200, 150);
    area.show();
  }
  QScrollArea area;
  QComboBox* combo = nullptr;
  QSpinBox* spin = nullptr;
  QLineEdit* other = nullptr;
};

int ValueOf(QWidget* control) {
  if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentIndex();
  return static_cast<QSpinBox*>(control)->value();
}

}  // namespace

class WheelGuardTest : public QObject {
  Q_OBJECT

 private slots:
  void TheWheelChangesOnlyAControlTheUserChose_data() {
    QTest::addColumn<bool>("spinBox");
    QTest::addColumn<int>("reason");  // how the control got the focus; -1: it has none
    QTest::addColumn<bool>("atItsTextField");
    QTest::addColumn<bool>("changes");
    const struct {
      const char* name;
      int reason;
      bool changes;
    } reasons[] = {
        {"without focus", -1, false},
        {"clicked", Qt::MouseFocusReason, true},
        {"reached with Tab", Qt::TabFocusReason, true},
        {"reached with Shift+Tab", Qt::BacktabFocusReason, true},
        {"reached by its mnemonic", Qt::ShortcutFocusReason, true},
        {"focused by the window opening", Qt::ActiveWindowFocusReason, false},
        {"focused by the program", Qt::OtherFocusReason, false},
    };
    for (bool spinBox : {false, true})
      for (const auto& r : reasons)
        QTest::addRow("%s %s", spinBox ? "spin box" : "combo box", r.name)
            << spinBox << r.reason << false << r.changes;
    QTest::newRow("spin box's text field without focus") << true << -1 << true << false;
  }
  void TheWheelChangesOnlyAControlTheUserChose() {
    QFETCH(bool, spinBox);
    QFETCH(int, reason);
    QFETCH(bool, atItsTextField);
    QFETCH(bool, changes);
    CWheelGuard guard;
    CScrollingPage page;
    QVERIFY(QTest::qWaitForWindowActive(&page.area));
    QWidget* control = spinBox ? static_cast<QWidget*>(page.spin) : page.combo;
    page.other->setFocus(Qt::MouseFocusReason);
    if (reason >= 0) control->setFocus(Qt::FocusReason(reason));
    page.area.verticalScrollBar()->setValue(0);
    const int before = ValueOf(control);
    QWidget* target = atItsTextField ? static_cast<QWidget*>(page.spin->findChild<QLineEdit*>()) : control;
    TurnDown(target);
    if (changes) {
      QCOMPARE(ValueOf(control), spinBox ? before - 1 : before + 1);
      QCOMPARE(page.area.verticalScrollBar()->value(), 0);
    } else {
      QCOMPARE(ValueOf(control), before);
      QVERIFY(page.area.verticalScrollBar()->value() > 0);  // the page scrolled instead
    }
  }

  // A real wheel turn gives WheelFocus widgets the focus before any filter
  // sees it; under the guard no widget has that policy.
  void NoControlTakesTheFocusByWheel() {
    CWheelGuard guard;
    CScrollingPage page;
    QVERIFY(QTest::qWaitForWindowActive(&page.area));
    QCOMPARE(page.combo->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(page.spin->focusPolicy(), Qt::StrongFocus);
  }

  // Focus that moves on ends the choice: back by the program, the wheel
  // does nothing.
  void TheChoiceEndsWhenTheFocusMovesOn() {
    CWheelGuard guard;
    CScrollingPage page;
    QVERIFY(QTest::qWaitForWindowActive(&page.area));
    page.spin->setFocus(Qt::MouseFocusReason);
    page.combo->setFocus(Qt::MouseFocusReason);
    QCOMPARE(guard.ArmedControl(), page.combo);
    page.other->setFocus(Qt::TabFocusReason);
    QCOMPARE(guard.ArmedControl(), nullptr);
    page.combo->setFocus(Qt::OtherFocusReason);
    TurnDown(page.combo);
    QCOMPARE(page.combo->currentIndex(), 0);
  }

  // The window's first focus on a control is no choice, but a click on it
  // is, though the focus does not change.
  void AClickOnTheControlThatHasTheFirstFocusChoosesIt() {
    CWheelGuard guard;
    CScrollingPage page;
    page.combo->setFocus(Qt::ActiveWindowFocusReason);
    QVERIFY(QTest::qWaitForWindowActive(&page.area));
    QVERIFY(page.combo->hasFocus());
    TurnDown(page.combo);
    QCOMPARE(page.combo->currentIndex(), 0);
    QTest::mousePress(page.combo, Qt::LeftButton);
    QTest::mouseRelease(page.combo, Qt::LeftButton);
    page.combo->hidePopup();
    QCOMPARE(guard.ArmedControl(), page.combo);
    TurnDown(page.combo);
    QCOMPARE(page.combo->currentIndex(), 1);
  }

  void WithoutTheGuardTheWheelChangesTheControl() {
    CScrollingPage page;
    QVERIFY(QTest::qWaitForWindowActive(&page.area));
    page.other->setFocus();
    TurnDown(page.combo);
    QCOMPARE(page.combo->currentIndex(), 1);
    QCOMPARE(page.combo->focusPolicy(), Qt::WheelFocus);
  }
};

QTEST_MAIN(WheelGuardTest)
#include "wheel_guard_test.moc"
