// SPDX-License-Identifier: GPL-3.0-or-later
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialog_fixture.h"
#include "dialogs.h"
#include "patch_name_dlg.h"

namespace {
// Types each character as a key press, also characters beyond ASCII.
void Type(QWidget* widget, const QString& text) {
  // The line edit inserts the text an event carries, so Key_unknown is enough and a euro sign
  // takes the same path as a letter.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}
}  // namespace

// Each test builds the dialog on a local string and finds its controls by number: 254 is the name
// field, 1 the default button that accepts, 2 Cancel. The string must outlive the dialog, which
// gets its address and writes to it on acceptance.
class PatchNameDlgTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs init and cleanup around each data row too, so a message recorded for the "31" row
  // is gone before the next row checks for none.
  void init() { m_feedback = std::make_unique<CFeedbackRecorder>(); }
  void cleanup() { m_feedback.reset(); }

  void showsTitleAndCallersName() {
    QString name = QStringLiteral("12 Strings");
    CPatchNameDlg dlg(&name);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit  Patchname"));
    QCOMPARE(Control<QLineEdit>(&dlg, 254)->text(), name);
    QVERIFY(Control<QPushButton>(&dlg, 1)->isDefault());
    QCOMPARE(Control<QPushButton>(&dlg, 2)->text(), QStringLiteral("Cancel"));
  }

  // Qt Test pairs this with the test of the same name by the _data suffix. The 30 and 31 rows sit
  // on both sides of the limit, and the empty row shows that no minimum length applies.
  void okCopiesNamesUpToThirtyCharacters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("short") << QStringLiteral("Piano") << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("30") << QString(30, QLatin1Char('x')) << true;
    QTest::newRow("31") << QString(31, QLatin1Char('x')) << false;
    QTest::newRow("latin-1") << QStringLiteral("Caf\u00e9 \u00c6") << true;
  }
  void okCopiesNamesUpToThirtyCharacters() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QString name = QStringLiteral("old");
    CPatchNameDlg dlg(&name);
    dlg.show();
    auto* edit = Control<QLineEdit>(&dlg, 254);
    edit->clear();
    Type(edit, typed);
    // The field takes the 31 characters in full: the limit is applied on the click below, not
    // while typing.
    QCOMPARE(edit->text(), typed);
    QTest::mouseClick(Control<QPushButton>(&dlg, 1), Qt::LeftButton);
    if (accepted) {
      QCOMPARE(name, typed);
      QCOMPARE(dlg.result(), int(QDialog::Accepted));
      QVERIFY(m_feedback->messages.isEmpty());
    } else {
      // A refusal leaves three traces: the caller's string is unchanged, the dialog stays open and
      // one message is recorded.
      QCOMPARE(name, QStringLiteral("old"));
      QVERIFY(dlg.isVisible());
      QCOMPARE(m_feedback->messages, QStringList{QStringLiteral("Please enter no more than 30 characters.")});
    }
  }

  void cancelAfterRefusedNameLeavesNameAlone() {
    QString name = QStringLiteral("old");
    CPatchNameDlg dlg(&name);
    dlg.show();
    Control<QLineEdit>(&dlg, 254)->setText(QString(31, QLatin1Char('y')));
    QTest::mouseClick(Control<QPushButton>(&dlg, 1), Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    QTest::mouseClick(Control<QPushButton>(&dlg, 2), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(name, QStringLiteral("old"));
  }

  void escapeLeavesNameAlone() {
    QString name = QStringLiteral("old");
    CPatchNameDlg dlg(&name);
    dlg.show();
    Control<QLineEdit>(&dlg, 254)->setText(QStringLiteral("new"));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(name, QStringLiteral("old"));
  }

  void characterOutsideLatin1IsRefused() {
    QString name;
    CPatchNameDlg dlg(&name);
    dlg.show();
    auto* edit = Control<QLineEdit>(&dlg, 254);
    // U+20AC and U+0416 lie above U+00FF, so they are dropped one by one while A and B around them
    // stay. They must be typed, since the check concerns what key input lets through.
    Type(edit, QStringLiteral("A\u20acB\u0416"));
    QCOMPARE(edit->text(), QStringLiteral("AB"));
  }

  void entryPointReportsOkAndCancel() {
    QString name = QStringLiteral("old");
    // The call below blocks in the dialog's own event loop, so the input is queued first and runs
    // once that loop turns.
    QTimer::singleShot(0, [] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      Control<QLineEdit>(dlg, 254)->setText(QStringLiteral("Brass"));
      // Return pressed in the field reaches the default button.
      QTest::keyClick(Control<QLineEdit>(dlg, 254), Qt::Key_Return);
    });
    QVERIFY(RunPatchNameDialog(nullptr, &name));
    QCOMPARE(name, QStringLiteral("Brass"));

    QTimer::singleShot(0, [] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      Control<QLineEdit>(dlg, 254)->setText(QStringLiteral("Organ"));
      QTest::keyClick(dlg, Qt::Key_Escape);
    });
    // The name is "Brass" from the first run, so finding it again afterwards shows that "Organ"
    // was dropped.
    QVERIFY(!RunPatchNameDialog(nullptr, &name));
    QCOMPARE(name, QStringLiteral("Brass"));
  }

 private:
  std::unique_ptr<CFeedbackRecorder> m_feedback;
};

QTEST_MAIN(PatchNameDlgTest)
#include "patch_name_dlg_test.moc"
