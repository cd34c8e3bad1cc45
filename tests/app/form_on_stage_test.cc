// The editor form as a musician works it on stage: note learning shows
// plainly while it lasts.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QtTest>

#include "app_fixture.h"

namespace {

QString StatusText(CAppFixture& f) { return f.Frame().statusBar()->findChild<QLabel*>("id0")->text(); }

QColor FieldColour(QWidget* field) { return field->palette().color(QPalette::Active, QPalette::Base); }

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

    low->setFocus();
    QTRY_VERIFY(low->hasFocus());
    QCOMPARE(StatusText(f), QString("Play the key for the low limit"));
    QVERIFY(FieldColour(low) != plain);
    QCOMPARE(FieldColour(high), plain);

    high->setFocus();
    QTRY_VERIFY(high->hasFocus());
    QCOMPARE(StatusText(f), QString("Play the key for the high limit"));
    QVERIFY(FieldColour(high) != plain);
    QCOMPARE(FieldColour(low), plain);
    // Learning itself is as before: the key sets the limit.
    f.Play(Msg(0x90, 72, 1));
    QCOMPARE(f.Patch().highNote[0], 72);

    f.List(Ctl::kInChannel)->setFocus();
    QTRY_VERIFY(!high->hasFocus());
    QCOMPARE(StatusText(f), idle);
    QCOMPARE(FieldColour(high), plain);
    QCOMPARE(f.View().LearnTarget(), 0);
  }
};

QTEST_MAIN(FormOnStageTest)
#include "form_on_stage_test.moc"
