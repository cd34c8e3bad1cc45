// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "config.h"
#include "dialog_fixture.h"
#include "voice_names_dlg.h"

namespace {

// Goes by the selection rather than the current row, because an entry with an unknown set must
// show as no selection, returned as -1.
int SelectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

// Sends a real mouse click to the middle of the row, so the list reacts as it does to a user. The
// dialog must be shown first, so that the rows are laid out.
void ClickRow(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

}  // namespace

// The dialog edits g_voiceSetIndex and g_panicWithNotes directly, at port * 16 + channel, both
// counted from 0, and sets the caller's flag when the user changes something. A list row is not a
// set index: rows 0 and 1 are sets 0 and 1, row 2 is General MIDI, and row 3 onwards are the
// user's sets from index 2.
class VoiceNamesDlgTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    // Puts each entry back to General MIDI with the panic switch off, the state the later checks
    // compare against.
    ClearConfig();
    g_voiceSetTitles = {};
    g_voiceSetTitles[0] = "0 - 127";
    g_voiceSetTitles[1] = "1 - 128";
    g_voiceSetTitles[2] = "Strings";
    g_voiceSetTitles[3] = "Brass";
    // Counts the user's lists alone, so titles 2 and 3 are in use besides the two numbered sets.
    g_instrumentListCount = 2;
  }

  void opensOnPortOneChannelOne() {
    g_voiceSetIndex[0] = 3;
    g_panicWithNotes[0] = 1;
    int changed = 0;
    CVoiceNamesDlg dlg(&changed);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Voice Names / Panic"));
    QCOMPARE(Control<QCheckBox>(&dlg, 260)->text(), QStringLiteral("&Panic  with note events"));
    QCOMPARE(Control<QComboBox>(&dlg, 220)->currentText(), QStringLiteral("1"));
    QCOMPARE(Control<QComboBox>(&dlg, 218)->currentText(), QStringLiteral("1"));
    QCOMPARE(Control<QComboBox>(&dlg, 218)->count(), 16);
    auto* sets = Control<QListWidget>(&dlg, 259);
    QCOMPARE(sets->count(), 5);
    QCOMPARE(sets->item(2)->text(), QStringLiteral("General MIDI"));
    QCOMPARE(sets->item(3)->text(), QStringLiteral("Strings"));
    // Set 3 is on row 4, because General MIDI takes row 2 and pushes the user's sets down by one.
    QCOMPARE(SelectedRow(sets), 4);  // Brass
    QVERIFY(Control<QCheckBox>(&dlg, 260)->isChecked());
    QCOMPARE(Control<QPushButton>(&dlg, 1)->text(), QStringLiteral("Ok"));
    QCOMPARE(changed, 0);
  }

  void withoutNamedSetsTheListHoldsTheNumberedSetsAndGeneralMidi() {
    // The titles from init are still in place, so it is the count that must keep them out of the
    // list.
    g_instrumentListCount = 0;
    int changed = 0;
    CVoiceNamesDlg dlg(&changed);
    QCOMPARE(dlg.SetList()->count(), 3);
    QCOMPARE(dlg.SetList()->item(0)->text(), QStringLiteral("0 - 127"));
    QCOMPARE(dlg.SetList()->item(1)->text(), QStringLiteral("1 - 128"));
    QCOMPARE(dlg.SetList()->item(2)->text(), QStringLiteral("General MIDI"));
    QCOMPARE(SelectedRow(dlg.SetList()), 2);  // the default
  }

  // Each row stands for its set; the user's lists keep the indexes
  // koru.cfg holds for them, General MIDI has one of its own.
  void eachRowChoosesItsSet() {
    const int32_t expected[] = {0, 1, kGeneralMidiSet, 2, 3};
    int changed = 0;
    CVoiceNamesDlg dlg(&changed);
    dlg.show();
    for (int row = 0; row < 5; ++row) {
      ClickRow(dlg.SetList(), row);
      QCOMPARE(g_voiceSetIndex[0], expected[row]);
      // Leaving the channel and coming back makes the dialog select the row again from the stored
      // index, so the check covers the way from set to row as well.
      dlg.ChannelCombo()->setCurrentIndex(1);
      dlg.ChannelCombo()->setCurrentIndex(0);
      QCOMPARE(SelectedRow(dlg.SetList()), row);
    }
  }

  void browsingShowsEachEntryAndChangesNothing() {
    // Entry 87 is the sixth port and the eighth channel, reached below with combo indexes 5 and 7.
    g_voiceSetIndex[5 * 16 + 7] = 2;
    g_panicWithNotes[5 * 16 + 7] = 1;
    const auto sets = g_voiceSetIndex;
    const auto panic = g_panicWithNotes;
    int changed = 0;
    CVoiceNamesDlg dlg(&changed);
    dlg.PortCombo()->setCurrentIndex(5);
    dlg.ChannelCombo()->setCurrentIndex(7);
    QCOMPARE(SelectedRow(dlg.SetList()), 3);  // Strings
    QVERIFY(dlg.PanicNotes()->isChecked());
    dlg.ChannelCombo()->setCurrentIndex(8);
    QCOMPARE(SelectedRow(dlg.SetList()), 2);  // General MIDI, the default
    QVERIFY(!dlg.PanicNotes()->isChecked());
    // Moving through the combos changes the list selection and the check box from code. Those
    // updates must not be taken for choices, or browsing would overwrite entries.
    QCOMPARE(changed, 0);
    QVERIFY(sets == g_voiceSetIndex);
    QVERIFY(panic == g_panicWithNotes);
  }

  void choosingASetChangesOnlyThatPortAndChannel() {
    int changed = 0;
    CVoiceNamesDlg dlg(&changed);
    dlg.show();
    dlg.PortCombo()->setCurrentIndex(2);
    dlg.ChannelCombo()->setCurrentIndex(9);
    ClickRow(dlg.SetList(), 3);  // Strings
    QCOMPARE(changed, 1);
    // Entry 41 (2 * 16 + 9) must hold set 2, picked on row 3, and the other entries must still
    // hold the default.
    for (int e = 0; e < kConfigEntries; ++e)
      QCOMPARE(g_voiceSetIndex[e], e == 2 * 16 + 9 ? 2 : kGeneralMidiSet);
  }

  void panicSwitchChangesOnlyThatPortAndChannel() {
    int changed = 0;
    CVoiceNamesDlg dlg(&changed);
    dlg.show();
    // 15 * 16 + 15 gives 255, the last entry of the table.
    dlg.PortCombo()->setCurrentIndex(15);
    dlg.ChannelCombo()->setCurrentIndex(15);
    QTest::mouseClick(dlg.PanicNotes(), Qt::LeftButton);
    QCOMPARE(changed, 1);
    for (int e = 0; e < kConfigEntries; ++e) QCOMPARE(g_panicWithNotes[e], e == 255 ? 1 : 0);
    QTest::mouseClick(dlg.PanicNotes(), Qt::LeftButton);
    QCOMPARE(g_panicWithNotes[255], 0);
  }

  void changingASetAndBackStillCounts() {
    int changed = 0;
    CVoiceNamesDlg dlg(&changed);
    dlg.show();
    ClickRow(dlg.SetList(), 1);
    ClickRow(dlg.SetList(), 0);
    QCOMPARE(g_voiceSetIndex[0], 0);
    // The flag is 1 after two choices: it tells that something changed, not how often.
    QCOMPARE(changed, 1);
  }

  void unknownSetShowsNoSelectionAndStaysUntilPicked() {
    // With two user lists the highest set is 3, so 9 matches no row. Showing the entry must not
    // replace the 9; the click on Brass does.
    g_voiceSetIndex[16 * 1 + 0] = 9;
    int changed = 0;
    CVoiceNamesDlg dlg(&changed);
    dlg.show();
    dlg.PortCombo()->setCurrentIndex(1);
    QCOMPARE(SelectedRow(dlg.SetList()), -1);
    QCOMPARE(g_voiceSetIndex[16], 9);
    QCOMPARE(changed, 0);
    ClickRow(dlg.SetList(), 4);  // Brass
    QCOMPARE(g_voiceSetIndex[16], 3);
  }

  void escapeKeepsTheChanges() {
    int changed = 0;
    CVoiceNamesDlg dlg(&changed);
    dlg.show();
    ClickRow(dlg.SetList(), 3);  // Strings
    // Choices go into the globals at the click, so closing with Escape neither undoes them nor
    // resets the flag.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(g_voiceSetIndex[0], 2);
    QCOMPARE(changed, 1);
  }
};

QTEST_MAIN(VoiceNamesDlgTest)
#include "voice_names_dlg_test.moc"
