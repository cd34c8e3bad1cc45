// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <array>
#include <cstring>
#include <tuple>
#include <vector>

#include "dialog_fixture.h"
#include "patchbank.h"
#include "playlist.h"
#include "playlist_dlg.h"

namespace {

// Clearing first makes a negative row mean that nothing is selected.
void Select(QListWidget* list, int row) {
  list->clearSelection();
  if (row >= 0) list->setCurrentRow(row);
}

// Reads the rows from top to bottom, so comparing the result checks both the texts and their
// order.
QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts.append(list->item(i)->text());
  return texts;
}

// Sets up the playlist globals directly, without a dialog. Store({9, 0, 9}) gives the entries 9,
// 0, 9 followed by -1, a count of 3 and position 0; an empty list gives count 0 and position -1.
// The texts in g_playlistSongs are left as they are.
void Store(std::initializer_list<int> patches) {
  g_playlist.fill(-1);
  int i = 0;
  for (int p : patches) g_playlist[i++] = p;
  g_playlistCount = i;
  g_playlistPos = i > 0 ? 0 : -1;
}

// Stores songs with their titles and notes, as an opened setlist does.
void StoreSongs(const std::vector<std::tuple<int, const char*, const char*>>& songs) {
  // This empties the entries and sets the position to -1. The count is raised at the end, but the
  // position stays at -1, unlike after Store with entries.
  Store({});
  int i = 0;
  for (const auto& [patch, title, note] : songs) {
    g_playlist[size_t(i)] = patch;
    g_playlistSongs[size_t(i)] = {title, note};
    ++i;
  }
  g_playlistCount = i;
}

// Takes the zero-based patch index, which is also its row in the patch list. The row must not be
// hidden by the find field, or nothing is added.
void AddPatch(CPlaylistDlg& dlg, int patch) {
  Select(dlg.PatchList(), patch);
  dlg.OnAdd();
}

}  // namespace

// The tests prepare the patch bank and the playlist globals, drive a CPlaylistDlg through its
// controls or handlers, and then read the globals back. Add, Insert, Remove, moves and text edits
// stay in the dialog until Exit stores them, while Clear acts on the globals at once. Patches are
// stored by zero-based index and shown by number, so index 6 reads "7 - 7 Initial Patch".
class PlaylistDlgTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    // The bank must exist before InitAllPatches fills it. That gives every patch its default name
    // again, so a name one test copies in does not reach the next.
    QVERIFY(AllocPatchbank());
    InitAllPatches();
    Store({});
    m_feedback = std::make_unique<CFeedbackRecorder>();
  }
  void cleanup() {
    // Runs after each test function and data row, undoing init in reverse order.
    m_feedback.reset();
    FreePatchbank();
  }

  void opensWithPatchNamesAndStoredEntries() {
    // Index 9 is shown as number 10. It is stored twice below, so the list must keep duplicates
    // and their order.
    std::strcpy(g_patchbank[9]->name, "Grand Piano");
    Store({9, 0, 9});
    g_playlist[4] = 77;  // beyond the first -1: not shown
    CPlaylistDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Playlist"));
    QCOMPARE(Control<QListWidget>(&dlg, 269)->count(), kPatches);
    QCOMPARE(Control<QListWidget>(&dlg, 269)->item(9)->text(), QStringLiteral("10 - Grand Piano"));
    QCOMPARE(Texts(Control<QListWidget>(&dlg, 271)),
             (QStringList{"10 - Grand Piano", "1 - 1 Initial Patch", "10 - Grand Piano"}));
    QVERIFY(Control<QPushButton>(&dlg, 1)->isDefault());
  }

  // The find field shows the patches whose name holds the text (capitals
  // or not) or whose number it is; a patch it hides is not added.
  void findShowsMatchingNamesAndNumbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("shown");
    // Index 40 is renamed "E-Piano", so "41" can find it by its number alone. "12" equals the
    // number of index 11 and is also part of the default names of 112 and 120 to 128, which gives
    // the indexes 111 and 119 to 127.
    QTest::newRow("part of a name") << "pIAn" << QList<int>{9, 40};
    QTest::newRow("a number") << "41" << QList<int>{40};
    QTest::newRow("a number in names too")
        << "12" << QList<int>{11, 111, 119, 120, 121, 122, 123, 124, 125, 126, 127};
    QTest::newRow("no match") << "Organ" << QList<int>{};
    QTest::newRow("blanks around") << "  grand " << QList<int>{9};
  }
  void findShowsMatchingNamesAndNumbers() {
    QFETCH(QString, typed);
    QFETCH(QList<int>, shown);
    std::strcpy(g_patchbank[9]->name, "Grand Piano");
    std::strcpy(g_patchbank[40]->name, "E-Piano");
    CPlaylistDlg dlg;
    auto* find = Control<QLineEdit>(&dlg, PlaylistCtl::kPatchFind);
    QVERIFY(find);
    // Typed as key presses, so the filter runs after each character and the check below sees its
    // state after the last one.
    QTest::keyClicks(find, typed);
    QList<int> visible;
    for (int row = 0; row < kPatches; ++row)
      if (!dlg.PatchList()->item(row)->isHidden()) visible.append(row);
    QCOMPARE(visible, shown);
    // Emptying the field must bring back the rows hidden before, also after a text that matched
    // nothing.
    find->clear();
    for (int row = 0; row < kPatches; ++row) QVERIFY(!dlg.PatchList()->item(row)->isHidden());
  }

  void aPatchHiddenByFindIsNotAdded() {
    CPlaylistDlg dlg;
    // Index 5 is number 6, which "7" does not match, so typing hides the selected row. The
    // selection has to go with it, or OnAdd would add a patch the user no longer sees.
    Select(dlg.PatchList(), 5);
    QTest::keyClicks(Control<QLineEdit>(&dlg, PlaylistCtl::kPatchFind), "7");
    QVERIFY(dlg.PatchList()->selectedItems().isEmpty());
    dlg.OnAdd();
    QCOMPARE(dlg.PlayList()->count(), 0);
    AddPatch(dlg, 6);  // "7 - 7 Initial Patch" is shown
    QCOMPARE(Texts(dlg.PlayList()), QStringList{"7 - 7 Initial Patch"});
  }

  void exitStoresTheListAndRestartsStepping() {
    // init left the position at -1, so it is moved to 0 here to make the reset on Exit visible.
    g_playlistPos = 0;
    CPlaylistDlg dlg;
    AddPatch(dlg, 4);
    // The same patch is added twice on purpose: a playlist may repeat a patch, and both entries
    // must be stored.
    AddPatch(dlg, 4);
    AddPatch(dlg, 126);
    QTest::mouseClick(Control<QPushButton>(&dlg, 1), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(g_playlistCount, 3);
    QCOMPARE(g_playlist[0], 4);
    QCOMPARE(g_playlist[1], 4);
    QCOMPARE(g_playlist[2], 126);
    // The slots after the last entry must hold -1, because reading the list stops at the first -1.
    for (int i = 3; i < kPlaylistSize; ++i) QCOMPARE(g_playlist[i], -1);
    QCOMPARE(g_playlistPos, -1);
  }

  void exitWithoutChangeStillResetsThePosition() {
    Store({3, 5});
    g_playlistPos = 1;
    CPlaylistDlg dlg;
    dlg.OnExit();
    // The position goes from 1 to -1 although no entry changed: Exit resets it in every case, and
    // Escape is the way out that keeps it.
    QCOMPARE(g_playlistPos, -1);
    QCOMPARE(g_playlistCount, 2);
    QCOMPARE(g_playlist[1], 5);
  }

  void removeThenExitLeavesNoStaleEntries() {
    Store({1, 2, 3, 4, 5});
    {
      CPlaylistDlg dlg;
      // Removing row 1 turns 1 2 3 4 5 into 1 3 4 5. Row 3 is then patch index 5, and button 275
      // removes it, leaving 1 3 4.
      Select(dlg.PlayList(), 1);
      dlg.OnRemove();
      Select(dlg.PlayList(), 3);
      QTest::mouseClick(Control<QPushButton>(&dlg, 275), Qt::LeftButton);
      dlg.OnExit();
    }
    QCOMPARE(g_playlistCount, 3);
    QCOMPARE(g_playlist[0], 1);
    QCOMPARE(g_playlist[1], 3);
    QCOMPARE(g_playlist[2], 4);
    // Slots 3 and 4 held 4 and 5 before. Unless Exit overwrites them with -1, the reopened dialog
    // would list the removed songs again.
    QCOMPARE(g_playlist[3], -1);
    QCOMPARE(g_playlist[4], -1);
    CPlaylistDlg again;
    QCOMPARE(Texts(again.PlayList()),
             (QStringList{"2 - 2 Initial Patch", "4 - 4 Initial Patch", "5 - 5 Initial Patch"}));
  }

  // The row number stays selected when a song moves up into it; when the last row goes, the
  // selection steps back by one. Removing row 2 of three therefore selects row 1, and removing the
  // only row selects nothing, written as -1.
  void removeSelectsTheFollowingOrTheNewLastItem_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QString>("selectedText");
    // Entries are patches 11, 12, 13 (indexes 10, 11, 12).
    QTest::newRow("first of three") << 3 << 0 << 0 << "12 - 12 Initial Patch";
    QTest::newRow("middle of three") << 3 << 1 << 1 << "13 - 13 Initial Patch";
    QTest::newRow("last of three") << 3 << 2 << 1 << "12 - 12 Initial Patch";
    QTest::newRow("only item") << 1 << 0 << -1 << "";
  }
  void removeSelectsTheFollowingOrTheNewLastItem() {
    QFETCH(int, entries);
    QFETCH(int, removed);
    QFETCH(int, selectedAfter);
    QFETCH(QString, selectedText);
    g_playlist.fill(-1);
    for (int i = 0; i < entries; ++i) g_playlist[i] = 10 + i;
    g_playlistCount = entries;
    CPlaylistDlg dlg;
    Select(dlg.PlayList(), removed);
    dlg.OnRemove();
    QCOMPARE(dlg.PlayList()->count(), entries - 1);
    const QList<QListWidgetItem*> selected = dlg.PlayList()->selectedItems();
    // Row 0 is a valid result, so an empty selection is mapped to -1 to keep the two apart.
    QCOMPARE(selected.isEmpty() ? -1 : dlg.PlayList()->row(selected.first()), selectedAfter);
    if (selectedAfter >= 0) QCOMPARE(dlg.PlayList()->item(selectedAfter)->text(), selectedText);
  }

  void withoutSelectionAddAndRemoveDoNothing() {
    Store({6});
    CPlaylistDlg dlg;
    // Both selections are cleared explicitly, so the test does not depend on what the dialog
    // selects when it opens.
    dlg.PatchList()->clearSelection();
    dlg.PlayList()->clearSelection();
    dlg.OnAdd();
    dlg.OnRemove();
    QCOMPARE(Texts(dlg.PlayList()), QStringList{"7 - 7 Initial Patch"});
  }

  void doubleClicksAddAndRemove() {
    CPlaylistDlg dlg;
    dlg.show();
    QListWidget* patches = dlg.PatchList();
    // Item rectangles are in viewport coordinates and need a laid-out list, hence the show above
    // and the clicks sent to the viewport rather than to the list.
    const QRect rect = patches->visualItemRect(patches->item(2));
    QTest::mouseClick(patches->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(patches->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(Texts(dlg.PlayList()), QStringList{"3 - 3 Initial Patch"});
    QListWidget* play = dlg.PlayList();
    // Measured after the add, since the row did not exist before.
    const QPoint first = play->visualItemRect(play->item(0)).center();
    QTest::mouseClick(play->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(play->viewport(), Qt::LeftButton, {}, first);
    QCOMPARE(play->count(), 0);
  }

  void namesAreTakenWhenTheDialogOpens() {
    Store({0});
    // The playlist stores the index alone, so a name set after Store but before the dialog is
    // built is the one shown.
    std::strcpy(g_patchbank[0]->name, "Strings");
    CPlaylistDlg dlg;
    QCOMPARE(dlg.PlayList()->item(0)->text(), QStringLiteral("1 - Strings"));
  }

  void clearThenEscapeLeavesThePlaylistEmpty() {
    Store({1, 2, 3});
    g_playlistPos = 2;
    CPlaylistDlg dlg;
    dlg.show();
    // Button 287 clears the stored playlist at once, not just the rows, so the Escape below has
    // nothing to bring back. Add and Remove differ: Escape drops what they did.
    QTest::mouseClick(Control<QPushButton>(&dlg, 287), Qt::LeftButton);
    QCOMPARE(dlg.PlayList()->count(), 0);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(g_playlistCount, 0);
    QCOMPARE(g_playlistPos, -1);
    for (int i = 0; i < kPlaylistSize; ++i) QCOMPARE(g_playlist[i], -1);
  }

  // Escape leaves the stored playlist as it was, the count included, so a
  // playlist step never lands on an entry that was only in the dialog.
  void escapeAfterAddAndRemoveKeepsEntriesAndCount() {
    Store({1, 2});
    g_playlistPos = 1;
    CPlaylistDlg dlg;
    dlg.show();
    AddPatch(dlg, 9);
    AddPatch(dlg, 10);
    QCOMPARE(g_playlistCount, 2);  // not yet stored while the dialog is open
    Select(dlg.PlayList(), 0);
    dlg.OnRemove();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(g_playlistCount, 2);
    QCOMPARE(g_playlist[0], 1);
    QCOMPARE(g_playlist[1], 2);
    QCOMPARE(g_playlist[2], -1);
    // Rejecting leaves the position at 1, so stepping goes on from the same song, whereas Exit
    // would have set it to -1.
    QCOMPARE(g_playlistPos, 1);
  }

  // The setlist's songs: the fields edit the selected song, and its title
  // and note go where the song goes.
  void titlesAndNotesAreEditedAndStoredOnExit() {
    // The second song has no title, so its row shows the patch alone, without the dash that comes
    // before a title.
    StoreSongs({{4, "Night Train", "Count in four."}, {9, "", ""}});
    CPlaylistDlg dlg;
    auto* title = Control<QLineEdit>(&dlg, PlaylistCtl::kTitle);
    auto* note = Control<QPlainTextEdit>(&dlg, PlaylistCtl::kNote);
    QVERIFY(!title->isEnabled());  // no song selected
    QCOMPARE(Texts(dlg.PlayList()),
             (QStringList{"5 - 5 Initial Patch   \u2013 Night Train", "10 - 10 Initial Patch"}));
    Select(dlg.PlayList(), 0);
    QCOMPARE(title->text(), QString("Night Train"));
    QCOMPARE(note->toPlainText(), QString("Count in four."));
    // Selecting another song loads its texts into the fields. The typing below must then change
    // song 1 and leave the texts of song 0 alone, which the checks after Exit confirm.
    Select(dlg.PlayList(), 1);
    QVERIFY(title->isEnabled());
    QTest::keyClicks(title, "Ballad");
    // The line break in the note must survive storing, so the note is compared whole after Exit.
    note->setPlainText("Soft.\nPedal down.");
    QCOMPARE(dlg.PlayList()->item(1)->text(), QString("10 - 10 Initial Patch   \u2013 Ballad"));
    QCOMPARE(g_playlistSongs[1].title, std::string());  // nothing stored before Exit
    dlg.OnExit();
    QCOMPARE(g_playlistSongs[0], (PlaylistSongText{"Night Train", "Count in four."}));
    QCOMPARE(g_playlistSongs[1], (PlaylistSongText{"Ballad", "Soft.\nPedal down."}));
  }

  void upDownAndDragReorderSongsWithTheirTexts() {
    StoreSongs({{1, "One", "n1"}, {2, "Two", "n2"}, {3, "Three", "n3"}});
    CPlaylistDlg dlg;
    auto* up = Control<QPushButton>(&dlg, PlaylistCtl::kUp);
    auto* down = Control<QPushButton>(&dlg, PlaylistCtl::kDown);
    Select(dlg.PlayList(), 0);
    // The first row has nowhere to go up, just as Down is disabled further on when the song
    // reaches the last row.
    QVERIFY(!up->isEnabled());
    QVERIFY(down->isEnabled());
    QTest::mouseClick(down, Qt::LeftButton);  // Two One Three
    QCOMPARE(dlg.PlayList()->currentRow(), 1);
    QTest::mouseClick(down, Qt::LeftButton);  // Two Three One
    QVERIFY(!down->isEnabled());
    QTest::mouseClick(up, Qt::LeftButton);  // Two One Three
    // The moved song stays selected through the three moves, so the title field still shows its
    // text.
    QCOMPARE(Control<QLineEdit>(&dlg, PlaylistCtl::kTitle)->text(), QString("One"));
    // A drag moves the row in the list's model, as this does.
    QCOMPARE(dlg.PlayList()->dragDropMode(), QAbstractItemView::InternalMove);
    // Moves the row without going through the buttons, so the texts must be tied to the row itself
    // rather than to its position.
    QVERIFY(dlg.PlayList()->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));  // Three Two One
    dlg.OnExit();
    QCOMPARE(g_playlistCount, 3);
    const std::array<std::pair<int, const char*>, 3> expected{{{3, "Three"}, {2, "Two"}, {1, "One"}}};
    for (size_t i = 0; i < expected.size(); ++i) {
      QCOMPARE(g_playlist[i], expected[i].first);
      QCOMPARE(g_playlistSongs[i].title, std::string(expected[i].second));
      // Patch 3 must come with "n3", patch 2 with "n2" and patch 1 with "n1", which would fail if
      // patches moved without their notes.
      QCOMPARE(g_playlistSongs[i].note, "n" + std::to_string(expected[i].first));
    }
  }

  void insertPutsThePatchBeforeTheSelectedSong() {
    StoreSongs({{1, "One", ""}, {2, "Two", ""}});
    CPlaylistDlg dlg;
    // The two lists keep separate selections: this one gives the place, row 1, and the next gives
    // the patch to insert.
    Select(dlg.PlayList(), 1);
    Select(dlg.PatchList(), 40);
    QTest::mouseClick(Control<QPushButton>(&dlg, PlaylistCtl::kInsert), Qt::LeftButton);
    // The new row takes row 1 and becomes current, while "Two" moves down to row 2.
    QCOMPARE(dlg.PlayList()->currentRow(), 1);
    dlg.PlayList()->clearSelection();
    dlg.OnInsert();  // nothing selected: at the end
    dlg.OnExit();
    QCOMPARE(g_playlistCount, 4);
    QCOMPARE(g_playlist[0], 1);
    QCOMPARE(g_playlist[1], 40);
    QCOMPARE(g_playlist[2], 2);
    QCOMPARE(g_playlist[3], 40);
    // The inserted song starts without a title, and "Two" is found at index 2: texts shift along
    // with their songs instead of staying in their slots.
    QCOMPARE(g_playlistSongs[1].title, std::string());
    QCOMPARE(g_playlistSongs[2].title, std::string("Two"));
  }

  void clearAndEscapeForgetTheTextsToo() {
    StoreSongs({{1, "One", "n1"}});
    {
      CPlaylistDlg dlg;
      Select(dlg.PlayList(), 0);
      QTest::keyClicks(Control<QLineEdit>(&dlg, PlaylistCtl::kTitle), " more");
      // The field read "One more" at this point, but rejecting drops the edit, so the stored title
      // is still "One".
      dlg.reject();
    }
    QCOMPARE(g_playlistSongs[0].title, std::string("One"));
    CPlaylistDlg dlg;
    // Called without Exit afterwards, so the empty title below shows that Clear wipes the stored
    // texts immediately.
    dlg.OnClear();
    QCOMPARE(g_playlistSongs[0].title, std::string());
    QCOMPARE(g_playlistCount, 0);
  }

  void the129thItemIsRefusedWithABeep() {
    CPlaylistDlg dlg;
    // Fills the list exactly to its capacity without a beep. The remainder keeps the patch index
    // inside the bank whatever the size of the playlist.
    for (int i = 0; i < kPlaylistSize; ++i) AddPatch(dlg, i % kPatches);
    QCOMPARE(m_feedback->beeps, 0);
    AddPatch(dlg, 5);
    QCOMPARE(m_feedback->beeps, 1);
    Select(dlg.PlayList(), 3);
    dlg.OnInsert();  // nor inserted
    // Add and Insert each beep once on a full list and leave the number of rows unchanged.
    QCOMPARE(m_feedback->beeps, 2);
    QCOMPARE(dlg.PlayList()->count(), kPlaylistSize);
    dlg.OnExit();
    QCOMPARE(g_playlistCount, kPlaylistSize);
    QCOMPARE(g_playlist[127], 127);
  }

 private:
  std::unique_ptr<CFeedbackRecorder> m_feedback;
};

QTEST_MAIN(PlaylistDlgTest)
#include "playlist_dlg_test.moc"
