// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "dialog_fixture.h"
#include "engine_fixture.h"
#include "master_channel_dlg.h"

namespace {
// Drives the master channel dialog through its own controls, found by number, and checks the edit
// text, the engine and the profile key against each other. The user sees channels 1 to 16 while
// the engine and the profile hold 0 to 15, so expected values differ by one between them. Each
// test builds an engine fixture without devices and then the dialog on top of it. Messages the
// dialog reports end up in a recorder that is renewed around each test, so a test can demand an
// exact list of them.
const char* const kSettings = "Settings";
const char* const kKey = "Prog. Change Channel";
}  // namespace

class MasterChannelDlgTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs this before each data row too, so every row starts with an empty message list.
  void init() { m_feedback = std::make_unique<CFeedbackRecorder>(); }
  // Runs even when a failed check has left the test function early.
  void cleanup() { m_feedback.reset(); }

  void opensWithTheTablesChannelPlusOneAndOkStoresItMinusOne() {
    CDialogEngine fixture({}, {});
    // With an empty profile the engine starts on channel 0, which the dialog shows as 1.
    QCOMPARE(fixture.engine->MasterChannel(), uint8_t(0));
    CMasterChannelDlg dlg(*fixture.engine, *fixture.engine);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Master Channel"));
    auto* edit = Control<QLineEdit>(&dlg, 244);
    QCOMPARE(edit->text(), QStringLiteral("1"));
    QVERIFY(Control<QScrollBar>(&dlg, 258));
    QVERIFY(Control<QPushButton>(&dlg, 1)->isDefault());
    dlg.show();
    // The selected "1" is replaced by the typing; without this the new digits would be added to
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("16"));
    QTest::mouseClick(Control<QPushButton>(&dlg, 1), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(fixture.engine->MasterChannel(), uint8_t(15));
    // The profile holds the engine's zero-based number as decimal text, not the 16 that was typed.
    QCOMPARE(fixture.Setting(kSettings, kKey), std::string("15"));
    // Typing 16 passes through "1", which is valid as well, so no message is due on the way.
    QVERIFY(m_feedback->messages.isEmpty());
  }

  void invalidEntriesAreReportedWhileTypingAndOnOk_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString() << "Please enter an integer.";
    QTest::newRow("letters") << "x"
                             << "Please enter an integer.";
    // A fraction is refused as a non-integer, not cut down to 2.
    QTest::newRow("decimal") << "2.5"
                             << "Please enter an integer.";
    QTest::newRow("zero") << "0"
                          << "Please enter an integer between 1 and 16.";
    QTest::newRow("17") << "17"
                        << "Please enter an integer between 1 and 16.";
    // The sign is accepted as part of an integer, so -3 gets the range message and not the integer
    // one.
    QTest::newRow("negative") << "-3"
                              << "Please enter an integer between 1 and 16.";
  }
  void invalidEntriesAreReportedWhileTypingAndOnOk() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    CDialogEngine fixture({}, {});
    // Shown as 5, which differs from every row's text, so setText below is a real change.
    fixture.engine->SetMasterChannel(4);
    CMasterChannelDlg dlg(*fixture.engine, *fixture.engine);
    dlg.show();
    Control<QLineEdit>(&dlg, 244)->setText(text);
    QCOMPARE(m_feedback->messages, QStringList{message});
    QTest::mouseClick(Control<QPushButton>(&dlg, 1), Qt::LeftButton);
    // The same message a second time, now from OK. The outer parentheses keep the comma in the
    // braces from splitting the macro's arguments.
    QCOMPARE(m_feedback->messages, (QStringList{message, message}));
    QVERIFY(dlg.isVisible());
    QCOMPARE(fixture.engine->MasterChannel(), uint8_t(4));
    // Still the 4 given to SetMasterChannel, as the refused OK stored nothing.
    QCOMPARE(fixture.Setting(kSettings, kKey), std::string("4"));
  }

  void arrowsStepWithinOneToSixteen_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("shown");
    using A = QAbstractSlider;
    // The up arrow is the bar's Sub action yet raises the channel: 5 becomes 6, and 16 stays 16.
    QTest::newRow("up on 16") << 16 << int(A::SliderSingleStepSub) << 16;
    QTest::newRow("down on 1") << 1 << int(A::SliderSingleStepAdd) << 1;
    QTest::newRow("up on 5") << 5 << int(A::SliderSingleStepSub) << 6;
    QTest::newRow("down on 5") << 5 << int(A::SliderSingleStepAdd) << 4;
    QTest::newRow("page up on 15") << 15 << int(A::SliderPageStepSub) << 16;
    QTest::newRow("page down on 2") << 2 << int(A::SliderPageStepAdd) << 1;
    // A jump to an end of the bar counts as one step, so 9 gives 10 and not 16.
    QTest::newRow("top on 9") << 9 << int(A::SliderToMinimum) << 10;
    QTest::newRow("bottom on 9") << 9 << int(A::SliderToMaximum) << 8;
    // Dragging the thumb leaves the number alone.
    QTest::newRow("thumb on 9") << 9 << int(A::SliderMove) << 9;
  }
  void arrowsStepWithinOneToSixteen() {
    QFETCH(int, start);
    QFETCH(int, action);
    QFETCH(int, shown);
    CDialogEngine fixture({}, {});
    fixture.engine->SetMasterChannel(uint8_t(start - 1));
    CMasterChannelDlg dlg(*fixture.engine, *fixture.engine);
    auto* arrows = Control<QScrollBar>(&dlg, 258);
    arrows->triggerAction(QAbstractSlider::SliderAction(action));
    QCOMPARE(Control<QLineEdit>(&dlg, 244)->text(), QString::number(shown));
    // The arrows can be pressed again and again: the bar never runs out.
    arrows->triggerAction(QAbstractSlider::SliderAction(action));
    // The bar's value is not the channel: it is back at 1 whatever number the edit shows.
    QCOMPARE(arrows->value(), 1);
    QVERIFY(m_feedback->messages.isEmpty());
    // Nothing reaches the engine before OK.
    QCOMPARE(fixture.engine->MasterChannel(), uint8_t(start - 1));
  }

  void arrowsBringATypedNumberBackIntoRange_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("shown");
    using A = QAbstractSlider;
    // A step towards the range lands on its nearest end, so 20 goes to 16 and not to 19.
    QTest::newRow("down on 20") << "20" << int(A::SliderSingleStepAdd) << "16";
    // A step further away from the range leaves the typed text as it was.
    QTest::newRow("up on 20") << "20" << int(A::SliderSingleStepSub) << "20";
    QTest::newRow("up on 0") << "0" << int(A::SliderSingleStepSub) << "1";
    QTest::newRow("down on -4") << "-4" << int(A::SliderSingleStepAdd) << "-4";
  }
  void arrowsBringATypedNumberBackIntoRange() {
    QFETCH(QString, typed);
    QFETCH(int, action);
    QFETCH(QString, shown);
    CDialogEngine fixture({}, {});
    CMasterChannelDlg dlg(*fixture.engine, *fixture.engine);
    Control<QLineEdit>(&dlg, 244)->setText(typed);
    Control<QScrollBar>(&dlg, 258)->triggerAction(QAbstractSlider::SliderAction(action));
    QCOMPARE(Control<QLineEdit>(&dlg, 244)->text(), shown);
  }

  void arrowClickThenOkCommits() {
    CDialogEngine fixture({}, {});
    CMasterChannelDlg dlg(*fixture.engine, *fixture.engine);
    dlg.show();
    auto* arrows = Control<QScrollBar>(&dlg, 258);
    // Two pixels below the top edge lies the up arrow. The dialog must be shown first so that the
    // bar has its final size.
    QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, 2));
    QCOMPARE(Control<QLineEdit>(&dlg, 244)->text(), QStringLiteral("2"));
    // Return in the edit reaches OK because that is the default button.
    QTest::keyClick(Control<QLineEdit>(&dlg, 244), Qt::Key_Return);
    QCOMPARE(fixture.engine->MasterChannel(), uint8_t(1));
  }

  void cancelAndEscapeCommitNothing() {
    CDialogEngine fixture({}, {});
    fixture.engine->SetMasterChannel(2);
    for (bool escape : {false, true}) {
      CMasterChannelDlg dlg(*fixture.engine, *fixture.engine);
      dlg.show();
      // A valid number, so only the way of closing can keep it from being stored as 11.
      Control<QLineEdit>(&dlg, 244)->setText(QStringLiteral("12"));
      if (escape)
        QTest::keyClick(&dlg, Qt::Key_Escape);
      else
        QTest::mouseClick(Control<QPushButton>(&dlg, 2), Qt::LeftButton);
      QVERIFY(!dlg.isVisible());
      QCOMPARE(fixture.engine->MasterChannel(), uint8_t(2));
      QCOMPARE(fixture.Setting(kSettings, kKey), std::string("2"));
    }
  }

 private:
  std::unique_ptr<CFeedbackRecorder> m_feedback;
};

QTEST_MAIN(MasterChannelDlgTest)
#include "master_channel_dlg_test.moc"
