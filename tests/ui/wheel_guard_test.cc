// The wheel guard: a combo box or spin box changes with the wheel only while
// it has the keyboard focus; otherwise the turn scrolls the scroll area
// around it.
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
  void TheWheelChangesOnlyAFocusedControl_data() {
    QTest::addColumn<bool>("spinBox");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("atItsTextField");
    QTest::newRow("combo box without focus") << false << false << false;
    QTest::newRow("combo box with focus") << false << true << false;
    QTest::newRow("spin box without focus") << true << false << false;
    QTest::newRow("spin box with focus") << true << true << false;
    QTest::newRow("spin box's text field without focus") << true << false << true;
  }
  void TheWheelChangesOnlyAFocusedControl() {
    QFETCH(bool, spinBox);
    QFETCH(bool, focused);
    QFETCH(bool, atItsTextField);
    CWheelGuard guard;
    CScrollingPage page;
    QVERIFY(QTest::qWaitForWindowActive(&page.area));
    QWidget* control = spinBox ? static_cast<QWidget*>(page.spin) : page.combo;
    (focused ? control : static_cast<QWidget*>(page.other))->setFocus();
    page.area.verticalScrollBar()->setValue(0);
    const int before = ValueOf(control);
    QWidget* target = atItsTextField ? static_cast<QWidget*>(page.spin->findChild<QLineEdit*>()) : control;
    TurnDown(target);
    if (focused) {
      QCOMPARE(ValueOf(control), spinBox ? before - 1 : before + 1);
      QCOMPARE(page.area.verticalScrollBar()->value(), 0);
    } else {
      QCOMPARE(ValueOf(control), before);
      QVERIFY(page.area.verticalScrollBar()->value() > 0);  // the page scrolled instead
    }
  }

  void WithoutTheGuardTheWheelChangesTheControl() {
    CScrollingPage page;
    QVERIFY(QTest::qWaitForWindowActive(&page.area));
    page.other->setFocus();
    TurnDown(page.combo);
    QCOMPARE(page.combo->currentIndex(), 1);
  }
};

QTEST_MAIN(WheelGuardTest)
#include "wheel_guard_test.moc"
