// SPDX-License-Identifier: GPL-3.0-or-later
// The text cursor rests: after a while without a key or a click it stops
// blinking, with no timer left running; the next key or click gives the
// desktop's blinking back, and so does the end of the application's rest.
// A desktop that does not blink is left alone.
#include <QApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QtTest>

#include "cursor_rest.h"

namespace {

int FlashTime() { return QGuiApplication::styleHints()->cursorFlashTime(); }

}  // namespace

class CursorRestTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QApplication::setCursorFlashTime(1000); }

  void RestsAfterTheQuietTimeAndNothingRunsThen() {
    QLineEdit field;
    field.show();
    field.setFocus();
    CCursorRest rest(nullptr, 50);
    QVERIFY(rest.Counting());
    QTRY_VERIFY_WITH_TIMEOUT(rest.Resting(), 10000);
    QCOMPARE(FlashTime(), 0);
    QVERIFY(!rest.Counting());  // no wake-up while nothing happens
  }

  void AKeyOrAClickBlinksAgain() {
    QLineEdit field;
    field.show();
    field.setFocus();
    CCursorRest rest(nullptr, 60000);
    for (const auto& input : {+[](QLineEdit& f) { QTest::keyClick(&f, Qt::Key_A); },
                              +[](QLineEdit& f) { QTest::mouseClick(&f, Qt::LeftButton); }}) {
      rest.Rest();
      QCOMPARE(FlashTime(), 0);
      input(field);
      QVERIFY(!rest.Resting());
      QCOMPARE(FlashTime(), 1000);
      QVERIFY(rest.Counting());
    }
  }

  void TheEndGivesTheBlinkingBack() {
    {
      CCursorRest rest(nullptr, 60000);
      rest.Rest();
      QCOMPARE(FlashTime(), 0);
    }
    QCOMPARE(FlashTime(), 1000);
  }

  void ADesktopThatDoesNotBlinkIsLeftAlone() {
    QApplication::setCursorFlashTime(0);
    QLineEdit field;
    field.show();
    CCursorRest rest(nullptr, 50);
    QVERIFY(!rest.Counting());
    QTest::keyClick(&field, Qt::Key_A);
    QVERIFY(!rest.Counting());
    rest.Rest();
    QVERIFY(!rest.Resting());
    QCOMPARE(FlashTime(), 0);
  }
};

QTEST_MAIN(CursorRestTest)
#include "cursor_rest_test.moc"
