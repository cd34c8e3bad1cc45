// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "dialog_fixture.h"
#include "engine_fixture.h"
#include "ext_controller_dlg.h"

namespace {
// Message ids to look for in what the engine posts to the notify window.
constexpr uint32_t UM_PANIC = 0x403;
constexpr uint32_t UM_INCREMENT = 0x404;
// Packs a control change with the status byte lowest, then number, then value: Controller(0, 96,
// 1) is 0x0160B0.
uint32_t Controller(int channel, int number, int value) {
  return uint32_t(0xB0 | channel) | uint32_t(number) << 8 | uint32_t(value) << 16;
}
}  // namespace

// Checks that CExtControllerDlg shows the engine's panic, decrement and increment controllers and
// commits them only on OK. Each test builds its own loopback engine and must call StartUp() before
// opening the dialog, since that reads the settings. Results are checked in the engine, in the
// profile text and, for panic, in the messages posted for injected input.
class ExtControllerDlgTest : public QObject {
  Q_OBJECT
 private slots:
  void opensWithTheStartUpDefaults() {
    CDialogEngine fixture({}, {});
    fixture.StartUp();
    CExtControllerDlg dlg(*fixture.engine, *fixture.engine);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("External Controller "));
    QCOMPARE(Control<QComboBox>(&dlg, 261)->currentText(), QStringLiteral("123 All notes off"));
    QCOMPARE(Control<QComboBox>(&dlg, 290)->currentText(), QStringLiteral("96 Increment"));
    QCOMPARE(Control<QComboBox>(&dlg, 264)->currentText(), QStringLiteral("97 Decrement"));
    for (int id : {261, 264, 290}) {
      // OFF plus the 128 controller numbers, so controller n sits at index n + 1.
      QCOMPARE(Control<QComboBox>(&dlg, id)->count(), 129);
      QCOMPARE(Control<QComboBox>(&dlg, id)->itemText(0), QStringLiteral("OFF"));
      QVERIFY(!Control<QComboBox>(&dlg, id)->isEditable());
    }
    QVERIFY(Control<QPushButton>(&dlg, 1)->isDefault());
    QVERIFY(!Control<QPushButton>(&dlg, 2));
  }

  void okStoresEachControllerInTableAndProfile_data() {
    QTest::addColumn<int>("panic");
    QTest::addColumn<int>("decrement");
    QTest::addColumn<int>("increment");
    QTest::addColumn<QStringList>("recorded");  // panic, decrement, increment
    // Combo indexes on the left, profile texts on the right: index 1 is controller 0 and index 128
    // is controller 127, the two ends of the range.
    QTest::newRow("numbers") << 1 << 65 << 128 << QStringList{"0", "64", "127"};
    QTest::newRow("all off") << 0 << 0 << 0 << QStringList{"-1", "-1", "-1"};
  }
  void okStoresEachControllerInTableAndProfile() {
    QFETCH(int, panic);
    QFETCH(int, decrement);
    QFETCH(int, increment);
    QFETCH(QStringList, recorded);
    CDialogEngine fixture({}, {});
    fixture.StartUp();
    CExtControllerDlg dlg(*fixture.engine, *fixture.engine);
    dlg.show();
    dlg.PanicCombo()->setCurrentIndex(panic);
    dlg.DecrementCombo()->setCurrentIndex(decrement);
    dlg.IncrementCombo()->setCurrentIndex(increment);
    QTest::mouseClick(Control<QPushButton>(&dlg, 1), Qt::LeftButton);
    // OFF has two stored forms: 255 in the engine's table, as computed here, and -1 in the
    // profile.
    auto stored = [](int index) { return index == 0 ? uint8_t(255) : uint8_t(index - 1); };
    QCOMPARE(fixture.engine->PanicController(), stored(panic));
    QCOMPARE(fixture.engine->DecrementController(), stored(decrement));
    QCOMPARE(fixture.engine->IncrementController(), stored(increment));
    QCOMPARE(fixture.Setting("Settings", "Panic Control Change"), recorded[0].toStdString());
    QCOMPARE(fixture.Setting("Settings", "Decrement Control Change"), recorded[1].toStdString());
    QCOMPARE(fixture.Setting("Settings", "Increment Control Change"), recorded[2].toStdString());
  }

  // The three controllers of one OK are one rewrite of the profile.
  void okRewritesTheProfileOnce() {
    CDialogEngine fixture({}, {});
    fixture.StartUp();
    CExtControllerDlg dlg(*fixture.engine, *fixture.engine);
    dlg.show();
    dlg.PanicCombo()->setCurrentIndex(10);
    dlg.DecrementCombo()->setCurrentIndex(20);
    dlg.IncrementCombo()->setCurrentIndex(30);
    // Read after start-up and after the combo changes, so the difference counts only what OK
    // writes.
    const uint64_t before = fixture.profile->Rewrites();
    QTest::mouseClick(Control<QPushButton>(&dlg, 1), Qt::LeftButton);
    QCOMPARE(fixture.profile->Rewrites(), before + 1);
    // Index 10 is controller 9, as OFF takes index 0.
    QVERIFY(fixture.ProfileText().contains(QStringLiteral("Panic Control Change=9")));
    QVERIFY(fixture.ProfileText().contains(QStringLiteral("Decrement Control Change=19")));
    QVERIFY(fixture.ProfileText().contains(QStringLiteral("Increment Control Change=29")));
  }

  void panicOffReportsNoPanicForAnyController() {
    CDialogEngine fixture({"Keys"}, {"Synth"}, "[Opend Ports]\nIn_0=Keys\nOut_0=Synth\n");
    fixture.StartUp();
    CExtControllerDlg dlg(*fixture.engine, *fixture.engine);
    dlg.PanicCombo()->setCurrentIndex(0);
    // Commits as OK does, without needing the dialog to be shown.
    dlg.accept();
    // Runs through every controller number, including 123, the panic controller from start-up,
    // which must no longer trigger anything.
    for (int number = 0; number < 128; ++number) QVERIFY(fixture.midi->Inject(0, Controller(0, number, 64)));
    // Taking the messages also empties the queue, so the count of one below belongs to the single
    // injection that follows.
    for (const CDialogEngine::Posted& posted : fixture.TakePosted()) QVERIFY(posted.id != UM_PANIC);
    // The others still work: the increment controller still steps.
    QVERIFY(fixture.midi->Inject(0, Controller(0, 96, 1)));
    const auto posted = fixture.TakePosted();
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(posted[0].id, UM_INCREMENT);
  }

  void escapeCommitsNothing() {
    CDialogEngine fixture({}, {});
    fixture.StartUp();
    // Taken after start-up, so anything written to the profile by then is not blamed on the
    // dialog.
    const QString before = fixture.ProfileText();
    CExtControllerDlg dlg(*fixture.engine, *fixture.engine);
    dlg.show();
    dlg.PanicCombo()->setCurrentIndex(0);
    dlg.IncrementCombo()->setCurrentIndex(5);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    // Still the start-up values, although the combos were moved to OFF and to index 5, which is
    // controller 4.
    QCOMPARE(fixture.engine->PanicController(), uint8_t(123));
    QCOMPARE(fixture.engine->IncrementController(), uint8_t(96));
    QCOMPARE(fixture.ProfileText(), before);
  }
};

QTEST_MAIN(ExtControllerDlgTest)
#include "ext_controller_dlg_test.moc"
