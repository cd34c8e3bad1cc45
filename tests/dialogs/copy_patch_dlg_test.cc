// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "copy_patch_dlg.h"
#include "dialog_fixture.h"
#include "editor_state.h"
#include "patchbank.h"

namespace {

// A patchbank whose patches differ in every byte that matters.
void MakeDistinctPatches() {
  // Allocation has to come first, because the loop below writes through the g_patchbank pointers.
  QVERIFY(AllocPatchbank());
  InitAllPatches();
  for (int i = 0; i < kPatches; ++i) {
    // The value stays within -12 to 12 and repeats after 25 patches: index 0 and index 25 both get
    // -12. The two lines below store i itself, so such a pair still differs.
    g_patchbank[i]->transpose = int8_t(i % 25 - 12);
    g_patchbank[i]->voice[3] = uint8_t(i);
    // Marks the reserved area per patch as well, so a copy that skipped it would fail the
    // whole-record memcmp checks.
    g_patchbank[i]->reserved961[2][5] = 1000 + i;
  }
}

QString RowText(QListWidget* list, int row) { return list->item(row)->text(); }

// The rows the find field leaves shown.
QList<int> Shown(QListWidget* list) {
  QList<int> rows;
  for (int row = 0; row < list->count(); ++row)
    if (!list->item(row)->isHidden()) rows.append(row);
  return rows;
}

// Clearing first makes a row of -1 mean "nothing chosen", which the refusal tests rely on for a
// missing source or destination. It also drops the choice the dialog made when it opened.
void Select(QListWidget* list, int row) {
  list->clearSelection();
  if (row >= 0) list->item(row)->setSelected(true);
}

}  // namespace

// Drives CCopyPatchDlg against the global patchbank and compares whole records with memcmp. init()
// rebuilds the bank, makes index 2 live and installs a fresh beep recorder before each test, and
// cleanup() undoes this. Tests use zero-based rows, while the row texts and comments count patches
// from 1, so row 8 is patch 9. Some tests click the buttons by id and others call OnCopy() and
// OnUndoLast() directly.
class CopyPatchDlgTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    MakeDistinctPatches();
    // Matches the 2 that the tests pass to the dialog's constructor, so the argument and the
    // global agree at the start.
    g_currentPatch = 2;
    m_feedback = std::make_unique<CFeedbackRecorder>();
  }
  void cleanup() {
    m_feedback.reset();
    FreePatchbank();
  }

  void opensWithLiveSourceAndNoDestination() {
    // Starts at a non-zero value so that the check for 0 proves the constructor resets the flag.
    int changed = 7;
    CCopyPatchDlg dlg(2, &changed);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Copy Patch"));
    QCOMPARE(changed, 0);
    auto* source = Control<QListWidget>(&dlg, 250);
    auto* dest = Control<QListWidget>(&dlg, 251);
    QCOMPARE(source->count(), kPatches);
    QCOMPARE(dest->count(), kPatches);
    // The first 128 is the row plus one; the second belongs to the patch's initial name, which
    // carries its own number.
    QCOMPARE(RowText(dest, 127), QStringLiteral("128 - 128 Initial Patch"));
    QCOMPARE(source->selectedItems().size(), 1);
    QCOMPARE(source->row(source->selectedItems().first()), 2);
    QVERIFY(dest->selectedItems().isEmpty());
    QVERIFY(Control<QPushButton>(&dlg, 1)->isDefault());
  }

  void refusedCopiesBeepAndChangeNothing_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("dest");
    // Values are list rows, and -1 leaves that list without a choice.
    QTest::newRow("live onto itself") << 2 << 2;
    QTest::newRow("other onto live") << 5 << 2;
    // Patch 7 is not live, so this row tests the refusal of equal source and destination apart
    // from the protection of the live patch.
    QTest::newRow("same patch") << 7 << 7;
    QTest::newRow("no destination") << 5 << -1;
    QTest::newRow("no source") << -1 << 9;
  }
  void refusedCopiesBeepAndChangeNothing() {
    QFETCH(int, source);
    QFETCH(int, dest);
    std::array<PatchRecord, kPatches> before;
    // Copies the records by value; keeping only the pointers would compare the bank with itself
    // afterwards.
    for (int i = 0; i < kPatches; ++i) before[i] = *g_patchbank[i];
    int changed = 0;
    CCopyPatchDlg dlg(2, &changed);
    Select(dlg.SourceList(), source);
    Select(dlg.DestList(), dest);
    QTest::mouseClick(Control<QPushButton>(&dlg, 252), Qt::LeftButton);
    QCOMPARE(m_feedback->beeps, 1);
    QCOMPARE(changed, 0);
    for (int i = 0; i < kPatches; ++i)
      QVERIFY(std::memcmp(&before[i], g_patchbank[i], sizeof(PatchRecord)) == 0);
  }

  void livePatchCanBeTheSource() {
    int changed = 0;
    CCopyPatchDlg dlg(2, &changed);
    // Only the destination is chosen, so the copy uses the live row 2 that the dialog selected on
    // opening.
    Select(dlg.DestList(), 40);
    dlg.OnCopy();
    QCOMPARE(m_feedback->beeps, 0);
    QCOMPARE(changed, 1);
    QVERIFY(std::memcmp(g_patchbank[2], g_patchbank[40], sizeof(PatchRecord)) == 0);
  }

  // A destination the find field hides is no longer chosen, so it is not
  // copied over; a copy's new name is found at once.
  void findFieldsFilterEachListAndFollowACopy() {
    // Set before the dialog is built, so that row 4 shows this name from the start.
    std::strcpy(g_patchbank[4]->name, "Strings");
    // No changed flag is passed, so the successful copy below also shows that the dialog works
    // with a null pointer.
    CCopyPatchDlg dlg(2, nullptr);
    auto* sourceFind = Control<QLineEdit>(&dlg, CopyPatchCtl::kSourceFind);
    auto* destFind = Control<QLineEdit>(&dlg, CopyPatchCtl::kDestFind);
    QVERIFY(sourceFind && destFind);
    QCOMPARE(RowText(dlg.SourceList(), 4), QStringLiteral("5 - Strings"));
    // Lower-case text finds "Strings", so the match ignores case. The initial names do not contain
    // "str", which leaves row 4 alone.
    QTest::keyClicks(sourceFind, "str");
    QCOMPARE(Shown(dlg.SourceList()), QList<int>{4});
    QCOMPARE(Shown(dlg.DestList()).size(), kPatches);
    Select(dlg.SourceList(), 4);
    Select(dlg.DestList(), 8);
    // Row 8 reads "9 - 9 Initial Patch" and gets hidden, which must also drop its selection.
    QTest::keyClicks(destFind, "Str");
    QVERIFY(dlg.DestList()->selectedItems().isEmpty());
    const PatchRecord old9 = *g_patchbank[8];
    dlg.OnCopy();
    QCOMPARE(CFeedbackRecorder::beeps, 1);
    QVERIFY(std::memcmp(g_patchbank[8], &old9, sizeof(PatchRecord)) == 0);

    // Lifts the filter so that row 8 is shown again before it is chosen.
    destFind->clear();
    Select(dlg.DestList(), 8);
    destFind->setText(QStringLiteral("9"));  // patch 9 by its number
    // The text may match anywhere in a row: 9, 19 up to 89 give rows 8 to 88, 90 to 99 give rows
    // 89 to 98, and 109 and 119 give rows 108 and 118.
    QCOMPARE(Shown(dlg.DestList()), (QList<int>{8,  18, 28, 38, 48, 58, 68, 78, 88,  89, 90,
                                                91, 92, 93, 94, 95, 96, 97, 98, 108, 118}));
    dlg.OnCopy();
    QCOMPARE(RowText(dlg.DestList(), 8), QStringLiteral("9 - Strings"));
    QCOMPARE(Shown(dlg.SourceList()), (QList<int>{4, 8}));  // "str" finds the copy too
    // Row 8 stays shown although its new name has no 9 in it, because the number in front of the
    // name still matches.
    QCOMPARE(Shown(dlg.DestList()), (QList<int>{8,  18, 28, 38, 48, 58, 68, 78, 88,  89, 90,
                                                91, 92, 93, 94, 95, 96, 97, 98, 108, 118}));
  }

  void copyThenUndoRestoresTheDestination() {
    const PatchRecord old9 = *g_patchbank[8];
    const PatchRecord patch5 = *g_patchbank[4];
    int changed = 0;
    CCopyPatchDlg dlg(2, &changed);
    Select(dlg.SourceList(), 4);
    Select(dlg.DestList(), 8);
    QTest::mouseClick(Control<QPushButton>(&dlg, 252), Qt::LeftButton);
    // All 1360 bytes, the name included: two patches now carry one name.
    QVERIFY(std::memcmp(g_patchbank[8], &patch5, sizeof(PatchRecord)) == 0);
    // The leading 9 is the position and stays; only the name after it comes from patch 5. Both
    // lists must be refreshed, since each shows the overwritten patch.
    QCOMPARE(RowText(dlg.DestList(), 8), QStringLiteral("9 - 5 Initial Patch"));
    QCOMPARE(RowText(dlg.SourceList(), 8), QStringLiteral("9 - 5 Initial Patch"));
    QCOMPARE(changed, 1);

    QTest::mouseClick(Control<QPushButton>(&dlg, 257), Qt::LeftButton);
    QVERIFY(std::memcmp(g_patchbank[8], &old9, sizeof(PatchRecord)) == 0);
    QCOMPARE(RowText(dlg.DestList(), 8), QStringLiteral("9 - 9 Initial Patch"));
    QCOMPARE(RowText(dlg.SourceList(), 8), QStringLiteral("9 - 9 Initial Patch"));
    QCOMPARE(changed, 1);  // the patchbank still counts as modified

    // A second undo has nothing left to restore.
    g_patchbank[8]->transpose = 5;
    // Index 8 started with a transpose of 8 % 25 - 12 = -4, so a repeated restore would replace
    // the 5 with -4.
    dlg.OnUndoLast();
    QCOMPARE(g_patchbank[8]->transpose, int8_t(5));
  }

  void undoRestoresOnlyTheLastCopy() {
    const PatchRecord old20 = *g_patchbank[19];
    const PatchRecord old30 = *g_patchbank[29];
    int changed = 0;
    CCopyPatchDlg dlg(2, &changed);
    Select(dlg.SourceList(), 10);
    Select(dlg.DestList(), 19);
    dlg.OnCopy();
    Select(dlg.SourceList(), 11);
    Select(dlg.DestList(), 29);
    dlg.OnCopy();
    // Undo is one level deep: the copy onto index 29 is reversed, while index 19 keeps what it got
    // from index 10.
    dlg.OnUndoLast();
    QVERIFY(std::memcmp(g_patchbank[29], &old30, sizeof(PatchRecord)) == 0);
    QVERIFY(std::memcmp(g_patchbank[19], &old20, sizeof(PatchRecord)) != 0);
    QVERIFY(std::memcmp(g_patchbank[19], g_patchbank[10], sizeof(PatchRecord)) == 0);
  }

  // Pressing "&Copy" twice must not take the copy itself as the undo record.
  void secondCopyPressWithoutNewChoiceBeepsAndUndoStillWorks() {
    const PatchRecord old9 = *g_patchbank[8];
    int changed = 0;
    CCopyPatchDlg dlg(2, &changed);
    Select(dlg.SourceList(), 4);
    Select(dlg.DestList(), 8);
    dlg.OnCopy();
    // Were this press accepted, the undo record would be taken from the already overwritten patch
    // and old9 would be lost.
    dlg.OnCopy();
    QCOMPARE(m_feedback->beeps, 1);
    dlg.OnUndoLast();
    QVERIFY(std::memcmp(g_patchbank[8], &old9, sizeof(PatchRecord)) == 0);
  }

  // A program change from the keyboard can make another patch live while
  // the dialog is open; that patch is then protected too.
  void patchMadeLiveWhileOpenIsProtected() {
    int changed = 0;
    CCopyPatchDlg dlg(2, &changed);
    // Changed after construction, so the constructor's 2 is out of date. The refusal below holds
    // only if the live patch is read again when copying.
    g_currentPatch = 50;
    const PatchRecord old51 = *g_patchbank[50];
    Select(dlg.SourceList(), 4);
    Select(dlg.DestList(), 50);
    dlg.OnCopy();
    QCOMPARE(m_feedback->beeps, 1);
    QVERIFY(std::memcmp(g_patchbank[50], &old51, sizeof(PatchRecord)) == 0);
  }

  void escapeKeepsTheCopies() {
    int changed = 0;
    CCopyPatchDlg dlg(2, &changed);
    dlg.show();
    Select(dlg.SourceList(), 4);
    Select(dlg.DestList(), 8);
    dlg.OnCopy();
    // A copy goes into the bank at once, so closing with Escape has nothing to discard and the
    // changed flag stays set.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QVERIFY(std::memcmp(g_patchbank[8], g_patchbank[4], sizeof(PatchRecord)) == 0);
    QCOMPARE(changed, 1);
  }

 private:
  // Its constructor zeroes the counters and installs the recording hooks, and its destructor
  // removes them.
  std::unique_ptr<CFeedbackRecorder> m_feedback;
};

QTEST_MAIN(CopyPatchDlgTest)
#include "copy_patch_dlg_test.moc"
