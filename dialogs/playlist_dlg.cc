// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "dialog_feedback.h"
#include "dialog_layout.h"
#include "patch_finder.h"
#include "patch_record.h"
#include "patch_text.h"
#include "playlist.h"
#include "setlist_file.h"

namespace {
// What a playlist item carries besides its text.
constexpr int kPatchRole = Qt::UserRole;
// Title and note are kept in the item itself, so they go with the song when it is dragged or
// moved.
constexpr int kTitleRole = Qt::UserRole + 1;
constexpr int kNoteRole = Qt::UserRole + 2;
}  // namespace

// The connections are made before the lists are filled, so each stored song added also runs
// OnSongSelected, which finds no selection yet and leaves the fields off.
CPlaylistDlg::CPlaylistDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Playlist"));

  m_patchList = WithId(new QListWidget(this), PlaylistCtl::kPatchList);
  m_playList = WithId(new QListWidget(this), PlaylistCtl::kPlayList);
  for (QListWidget* list : {m_patchList, m_playList})
    list->setSelectionMode(QAbstractItemView::SingleSelection);
  // Songs are dragged into their order; the items keep what they carry.
  m_playList->setDragDropMode(QAbstractItemView::InternalMove);
  m_playList->setDefaultDropAction(Qt::MoveAction);
  auto* patchLabel = new QLabel(QStringLiteral("&Patches :"), this);
  auto* playLabel = new QLabel(QStringLiteral("P&laylist :"), this);
  patchLabel->setBuddy(m_patchList);
  playLabel->setBuddy(m_playList);
  auto* add = WithId(new QPushButton(QStringLiteral("&Add"), this), PlaylistCtl::kAdd);
  auto* remove = WithId(new QPushButton(QStringLiteral("&Remove"), this), PlaylistCtl::kRemove);
  auto* clear = WithId(new QPushButton(QStringLiteral("&Clear"), this), PlaylistCtl::kClear);
  auto* exit = WithId(new QPushButton(QStringLiteral("&Exit"), this), PlaylistCtl::kExit);
  auto* insert = WithId(new QPushButton(QStringLiteral("&Insert"), this), PlaylistCtl::kInsert);
  m_up = WithId(new QPushButton(QStringLiteral("&Up"), this), PlaylistCtl::kUp);
  m_down = WithId(new QPushButton(QStringLiteral("&Down"), this), PlaylistCtl::kDown);
  // Enter in the title field therefore stores the playlist and closes the dialog.
  exit->setDefault(true);
  insert->setToolTip(QStringLiteral("Insert the selected patch before the selected song"));

  m_title = WithId(new QLineEdit(this), PlaylistCtl::kTitle);
  // A longer stored title is cut in the field only; the item keeps it whole until the user edits
  // it.
  m_title->setMaxLength(int(kSetlistTitleMax));
  m_title->setPlaceholderText(QStringLiteral("The song's title"));
  m_note = WithId(new QPlainTextEdit(this), PlaylistCtl::kNote);
  m_note->setPlaceholderText(QStringLiteral("A note for the stage: a cue, the tempo, which pedal"));
  // Tab moves on to the next control instead of putting a tab character into the note.
  m_note->setTabChangesFocus(true);
  auto* titleLabel = new QLabel(QStringLiteral("&Title :"), this);
  auto* noteLabel = new QLabel(QStringLiteral("&Note :"), this);
  titleLabel->setBuddy(m_title);
  noteLabel->setBuddy(m_note);

  auto* find = WithId(new CPatchFinder(m_patchList, this), PlaylistCtl::kPatchFind);

  auto* grid = new QGridLayout(this);
  grid->addWidget(patchLabel, 0, 0);
  grid->addWidget(playLabel, 0, 1);
  grid->addWidget(find, 1, 0);
  grid->addWidget(m_patchList, 2, 0, 3, 1);
  grid->addWidget(m_playList, 1, 1, 2, 1);
  auto* order = new QVBoxLayout;
  for (QPushButton* button : {insert, m_up, m_down}) order->addWidget(button);
  order->addStretch(1);
  grid->addLayout(order, 1, 2, 2, 1);
  auto* song = new QGridLayout;
  song->addWidget(titleLabel, 0, 0);
  song->addWidget(m_title, 0, 1);
  song->addWidget(noteLabel, 1, 0, Qt::AlignTop);
  song->addWidget(m_note, 1, 1);
  grid->addLayout(song, 3, 1, 2, 2);
  // Extra height is shared three to one between rows 2 and 4: the playlist gains the larger part,
  // the note the smaller, and the patch list, which spans rows 2 to 4, gains both.
  grid->setRowStretch(2, 3);
  grid->setRowStretch(4, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {add, remove, clear, exit}) buttons->addWidget(button);
  grid->addLayout(buttons, 5, 0, 1, 3);

  connect(add, &QPushButton::clicked, this, &CPlaylistDlg::OnAdd);
  connect(insert, &QPushButton::clicked, this, &CPlaylistDlg::OnInsert);
  connect(remove, &QPushButton::clicked, this, &CPlaylistDlg::OnRemove);
  connect(clear, &QPushButton::clicked, this, &CPlaylistDlg::OnClear);
  connect(exit, &QPushButton::clicked, this, &CPlaylistDlg::OnExit);
  // clicked carries only the checked state, so the lambdas supply the direction.
  connect(m_up, &QPushButton::clicked, this, [this] { OnMove(-1); });
  connect(m_down, &QPushButton::clicked, this, [this] { OnMove(+1); });
  connect(m_patchList, &QListWidget::itemDoubleClicked, this, &CPlaylistDlg::OnAdd);
  connect(m_playList, &QListWidget::itemDoubleClicked, this, &CPlaylistDlg::OnRemove);
  connect(m_playList, &QListWidget::itemSelectionChanged, this, &CPlaylistDlg::OnSongSelected);
  connect(m_title, &QLineEdit::textEdited, this, &CPlaylistDlg::OnTitleEdited);
  // textChanged also fires when the program sets the text, unlike the title's textEdited;
  // OnSongSelected has to block it.
  connect(m_note, &QPlainTextEdit::textChanged, this, &CPlaylistDlg::OnNoteEdited);
  // A song added, dragged or removed may change where Up and Down lead.
  QAbstractItemModel* songs = m_playList->model();
  connect(songs, &QAbstractItemModel::rowsInserted, this, &CPlaylistDlg::OnSongSelected);
  connect(songs, &QAbstractItemModel::rowsRemoved, this, &CPlaylistDlg::OnSongSelected);
  connect(songs, &QAbstractItemModel::rowsMoved, this, &CPlaylistDlg::OnSongSelected);

  // The row of a patch is its number. OnAdd and OnInsert use the selected row as the patch, so the
  // list must hold the patches in this order without gaps.
  for (int i = 0; i < kPatches; ++i) m_patchList->addItem(PatchNumberedText(i));
  // The first negative entry ends the stored playlist; g_playlistCount is not consulted here.
  for (int i = 0; i < kPlaylistSize && g_playlist[i] >= 0; ++i) {
    const PlaylistSongText& text = g_playlistSongs[size_t(i)];
    m_playList->addItem(
        NewItem(g_playlist[i], QString::fromStdString(text.title), QString::fromStdString(text.note)));
  }
  // An empty stored playlist inserts no rows and so sends no signal; this call switches the fields
  // and the Up and Down buttons off in that case too.
  OnSongSelected();
  SizeFromTemplate(this, 300, 190);
}

// Goes by the selection and not by the current row, because a list can have a current row that is
// not selected. Returns -1 when nothing is selected.
int CPlaylistDlg::SelectedRow(const QListWidget* list) const {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

// The item is created without a list; the caller must insert it into one, which then owns it. The
// data is set before ShowItemText, which builds the text from it.
QListWidgetItem* CPlaylistDlg::NewItem(int patch, const QString& title, const QString& note) const {
  auto* item = new QListWidgetItem;
  item->setData(kPatchRole, patch);
  item->setData(kTitleRole, title);
  item->setData(kNoteRole, note);
  // With drops on items disabled, a dragged song can only land between songs; a drop onto a song
  // would overwrite that song's data.
  item->setFlags((item->flags() | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
  ShowItemText(item);
  return item;
}

// "%i - %s" as the playlist always showed it, the song's title after it.
void CPlaylistDlg::ShowItemText(QListWidgetItem* item) const {
  const QString title = item->data(kTitleRole).toString();
  QString text = PatchNumberedText(item->data(kPatchRole).toInt());
  if (!title.isEmpty()) text += QStringLiteral("   \u2013 ") + title;
  item->setText(text);
}

// The stored playlist has room for 128 entries and no more.
bool CPlaylistDlg::Full() const {
  if (m_playList->count() < kPlaylistSize) return false;
  DialogBeep();
  return true;
}

// The patch is tested before Full(), so the beep sounds only when there was a patch to add. A
// double click on a patch comes here too.
void CPlaylistDlg::OnAdd() {
  const int patch = SelectedRow(m_patchList);
  if (patch < 0 || Full()) return;
  m_playList->addItem(NewItem(patch, {}, {}));
}

// Before the selected song, or at the end when none is selected.
void CPlaylistDlg::OnInsert() {
  const int patch = SelectedRow(m_patchList);
  if (patch < 0 || Full()) return;
  const int row = SelectedRow(m_playList);
  // With row 2 selected the new song takes row 2 and the selected one moves to row 3.
  const int at = row < 0 ? m_playList->count() : row;
  m_playList->insertItem(at, NewItem(patch, {}, {}));
  m_playList->clearSelection();
  // The new song becomes the selected one, so its title and note can be typed at once.
  m_playList->setCurrentRow(at);
}

void CPlaylistDlg::OnRemove() {
  const int row = SelectedRow(m_playList);
  if (row < 0) return;
  // takeItem gives up ownership of the item, so it has to be deleted here.
  std::unique_ptr<QListWidgetItem> removed(m_playList->takeItem(row));
  const int left = m_playList->count();
  m_playList->clearSelection();
  // Selects the song that moved into the gap, or the new last one. Of five songs, removing row 1
  // selects row 1 again, the former row 2; removing row 4 selects row 3.
  if (left > 0) m_playList->setCurrentRow(row < left ? row : left - 1);
  // The row signals arrive before the new selection is made, so the fields are brought up to date
  // once more at the end.
  OnSongSelected();
}

// Takes the item out and inserts the same one again, so patch, title and note stay with it. The
// row needs its own test: with nothing selected, -1 + 1 gives 0, which would pass as a target.
void CPlaylistDlg::OnMove(int direction) {
  const int row = SelectedRow(m_playList);
  const int to = row + direction;
  if (row < 0 || to < 0 || to >= m_playList->count()) return;
  QListWidgetItem* item = m_playList->takeItem(row);
  m_playList->insertItem(to, item);
  m_playList->clearSelection();
  m_playList->setCurrentRow(to);
}

void CPlaylistDlg::OnClear() {
  m_playList->clear();
  EmptyPlaylist();
  g_playlistCount = 0;
  // clear() resets the model without sending rowsRemoved, so the fields must be refreshed by hand.
  OnSongSelected();
}

// Writes all kPlaylistSize entries, not just the used ones: the rest get -1 and empty texts, so no
// old song remains behind the new end. With three songs, entries 0 to 2 are filled and entry 3
// holds the -1 that stops the constructor's loop next time.
void CPlaylistDlg::OnExit() {
  const int count = m_playList->count();
  g_playlistCount = count;
  for (int i = 0; i < kPlaylistSize; ++i) {
    const QListWidgetItem* item = i < count ? m_playList->item(i) : nullptr;
    g_playlist[size_t(i)] = item ? item->data(kPatchRole).toInt() : -1;
    g_playlistSongs[size_t(i)] = item ? PlaylistSongText{item->data(kTitleRole).toString().toStdString(),
                                                         item->data(kNoteRole).toString().toStdString()}
                                      : PlaylistSongText{};
  }
  // The old position need not match the new order, so it is not kept.
  g_playlistPos = -1;
  accept();
}

// The fields show the selected song; without one they are off.
void CPlaylistDlg::OnSongSelected() {
  const int row = SelectedRow(m_playList);
  const QListWidgetItem* item = row >= 0 ? m_playList->item(row) : nullptr;
  // Without the blockers, filling the note would call OnNoteEdited as if the user had typed.
  const QSignalBlocker titleBlocker(m_title);
  const QSignalBlocker noteBlocker(m_note);
  m_title->setText(item ? item->data(kTitleRole).toString() : QString());
  m_note->setPlainText(item ? item->data(kNoteRole).toString() : QString());
  m_title->setEnabled(item != nullptr);
  m_note->setEnabled(item != nullptr);
  // Of three songs, row 0 has only Down and row 2 only Up; a single song has neither.
  m_up->setEnabled(item && row > 0);
  m_down->setEnabled(item && row < m_playList->count() - 1);
}

// Stores each keystroke in the item and rebuilds its line in the list. The field itself is not set
// again, so the cursor stays where the user is typing.
void CPlaylistDlg::OnTitleEdited() {
  const int row = SelectedRow(m_playList);
  if (row < 0) return;
  QListWidgetItem* item = m_playList->item(row);
  item->setData(kTitleRole, m_title->text());
  ShowItemText(item);
}

// The note is not part of the item's text, so the line in the list needs no rebuilding.
void CPlaylistDlg::OnNoteEdited() {
  const int row = SelectedRow(m_playList);
  if (row < 0) return;
  m_playList->item(row)->setData(kNoteRole, m_note->toPlainText());
}
