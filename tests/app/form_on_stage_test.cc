// SPDX-License-Identifier: GPL-3.0-or-later
// The editor form as a musician works it on stage: note learning shows
// plainly while it lasts, the filter buttons are one group that the arrow
// keys walk, Tab walks the form in reading order and reaches every
// control, and on a small screen the form scrolls instead of being cut.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>
#include <QtTest>

#include "app_fixture.h"

namespace {

QRadioButton* FilterButton(CAppFixture& f, int n) {
  return qobject_cast<QRadioButton*>(f.View().Control(Ctl::kFirstFilterButton + n));
}

QString StatusText(CAppFixture& f) { return f.Frame().statusBar()->findChild<QLabel*>("id0")->text(); }

QColor FieldColour(QWidget* field) { return field->palette().color(QPalette::Active, QPalette::Base); }

int FocusId() {
  QWidget* focus = QApplication::focusWidget();
  const QString name = focus ? focus->objectName() : QString();
  return name.startsWith(QLatin1String("id")) ? name.mid(2).toInt() : -1;
}

QScrollArea* FormScrollArea(CAppFixture& f) { return qobject_cast<QScrollArea*>(f.Frame().centralWidget()); }

}  // namespace

class FormOnStageTest : public QObject {
  Q_OBJECT

 private slots:
  void NoteLearningIsShownWhileItLasts() {
    CAppFixture f;
    f.Frame().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
    f.SwitchOn(0);
    QWidget* low = f.View().Control(Ctl::kLowNote);
    QWidget* high = f.View().Control(Ctl::kHighNote);
    const QColor plain = FieldColour(low);
    const QString idle = StatusText(f);
    QCOMPARE(idle, QString("For Help, press F1"));

    QWidget* learnLow = f.View().Control(Ctl::kLearnLowNote);
    QWidget* learnHigh = f.View().Control(Ctl::kLearnHighNote);
    QTest::mouseClick(learnLow, Qt::LeftButton);
    QCOMPARE(StatusText(f), QString("Play the key for the low limit"));
    QVERIFY(FieldColour(low) != plain);
    QCOMPARE(FieldColour(high), plain);

    QTest::mouseClick(learnHigh, Qt::LeftButton);
    QCOMPARE(StatusText(f), QString("Play the key for the high limit"));
    QVERIFY(FieldColour(high) != plain);
    QCOMPARE(FieldColour(low), plain);
    // The key sets the limit and the sign goes.
    f.Play(Msg(0x90, 72, 1));
    QCOMPARE(f.Patch().highNote[0], 72);
    QCOMPARE(StatusText(f), idle);
    QCOMPARE(FieldColour(high), plain);
    QCOMPARE(f.View().LearnTarget(), 0);
  }

  void ArrowKeysMoveTheFilterSelection() {
    CAppFixture f;
    f.Frame().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
    FilterButton(f, 0)->setFocus();
    QTest::keyClick(FilterButton(f, 0), Qt::Key_Down);
    QCOMPARE(f.View().CurrentFilter(), 1);
    QVERIFY(FilterButton(f, 1)->isChecked() && FilterButton(f, 1)->hasFocus());
    QVERIFY(!FilterButton(f, 0)->isChecked());
    QTest::keyClick(FilterButton(f, 1), Qt::Key_Down);
    QTest::keyClick(FilterButton(f, 2), Qt::Key_Down);
    QCOMPARE(f.View().CurrentFilter(), 3);
    QTest::keyClick(FilterButton(f, 3), Qt::Key_Up);
    QCOMPARE(f.View().CurrentFilter(), 2);
    // Every filter button is reached this way, down to 16.
    for (int n = 2; n < 15; ++n) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(f.View().CurrentFilter(), 15);
    QCOMPARE(FocusId(), Ctl::kLastFilterButton);
    for (int n = 0; n < 16; ++n) QCOMPARE(FilterButton(f, n)->isChecked(), n == 15);
  }

  // Tab enters the filter group at the selected filter, also when F6
  // selected it, and leaves it for the filter switch.
  void TabEntersTheFilterGroupAtTheSelectedFilter() {
    CAppFixture f;
    f.Frame().show();
    QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
    for (int n = 0; n < 4; ++n) f.View().OnIncrementFilter();
    f.View().Control(Ctl::kEffectPG)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(FocusId(), Ctl::kFirstFilterButton + 4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(FocusId(), Ctl::kFilterSwitch);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(FocusId(), Ctl::kFirstFilterButton + 4);
    QCOMPARE(f.View().CurrentFilter(), 4);
    // The group's mnemonic leads there too.
    f.View().Control(Ctl::kPatchName)->setFocus();
    QTest::keyClick(&f.Frame(), Qt::Key_L, Qt::AltModifier);
    QCOMPARE(FocusId(), Ctl::kFirstFilterButton + 4);
  }

  // A 1024x600 stage laptop (app.form_on_stage_stage_laptop): the window
  // fits the screen that is left, and the form keeps its size inside a
  // scroll area instead of being cut.
  void OnASmallScreenTheFormScrolls() {
    CAppFixture f;
    f.Frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Frame()));
    const QRect screen = f.Frame().screen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(1024, 520));
    f.Frame().FitToView();
    QTRY_VERIFY(screen.contains(f.Frame().frameGeometry()));
    QScrollArea* area = FormScrollArea(f);
    QVERIFY(area);
    QCOMPARE(area->widget(), static_cast<QWidget*>(&f.View()));
    const QSize needed = f.View().minimumSizeHint();
    QVERIFY(f.View().height() >= needed.height());
    QVERIFY(f.View().width() >= needed.width());
    QVERIFY(area->viewport()->height() < needed.height());
    QScrollBar* bar = area->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);  // wide enough
    // Still smaller is allowed: the window can be as small as its bars.
    QVERIFY(f.Frame().minimumSizeHint().height() < screen.height() / 2);
    // Tab brings a control at the bottom into sight.
    f.SwitchOn(0);
    bar->setValue(0);
    f.View().Control(Ctl::kController3In)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(FocusId(), Ctl::kController3Out);
    QWidget* last = f.View().Control(Ctl::kController3Out);
    const QRect shown(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
    QVERIFY(area->viewport()->rect().contains(shown));
    // The wheel over a list without focus scrolls the form.
    bar->setValue(0);
    QComboBox* list = f.List(Ctl::kVolume);
    const int volume = list->currentIndex();
    const QPointF at(list->width() / 2.0, list->height() / 2.0);
    QWheelEvent turn(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &turn);
    QVERIFY(bar->value() > 0);
    QCOMPARE(list->currentIndex(), volume);
  }

  // A screen large enough (app.form_on_stage_desktop): the window fits the
  // whole form, as before, with no scroll bar.
  void WhereItFitsTheWholeFormIsShown() {
    CAppFixture f;
    f.Frame().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Frame()));
    QCOMPARE(f.Frame().screen()->availableGeometry().size(), QSize(1920, 1080));
    f.Frame().FitToView();
    QScrollArea* area = FormScrollArea(f);
    QVERIFY(area);
    QTRY_COMPARE(area->verticalScrollBar()->maximum(), 0);
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(f.View().size(), f.View().sizeHint().expandedTo(f.View().minimumSizeHint()));
  }
};

QTEST_MAIN(FormOnStageTest)
#include "form_on_stage_test.moc"
