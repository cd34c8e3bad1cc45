// SPDX-License-Identifier: GPL-3.0-or-later
// The Playlist dialog (template 111): builds the list of patches to step
// through live, the running order of the open setlist. Each item is a song:
// its patch, and the title and note the fields under the list edit for the
// selected song. Songs are reordered by dragging them or with "&Up" and
// "&Down", inserted before the selected song with "&Insert". The stored
// playlist (g_playlist, g_playlistCount and the songs' texts) changes on
// "&Exit" and "&Clear" only, so leaving with Escape keeps what is stored,
// count and entries alike, and a playlist step from the keyboard while the
// dialog is open steps through the stored playlist.
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

// Control ids; each control's object name is "id" and its number.
namespace PlaylistCtl {
inline constexpr int kExit = 1;
inline constexpr int kPatchList = 269;
inline constexpr int kPatchFind = 1269;  // the find field above the patches
inline constexpr int kPlayList = 271;
inline constexpr int kAdd = 273;
inline constexpr int kRemove = 275;
inline constexpr int kClear = 287;
// The setlist's own: the selected song's title and note, and its order.
inline constexpr int kTitle = 301;
inline constexpr int kNote = 302;
inline constexpr int kUp = 303;
inline constexpr int kDown = 304;
inline constexpr int kInsert = 305;
}  // namespace PlaylistCtl

class CPlaylistDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CPlaylistDlg(QWidget* parent = nullptr);

  QListWidget* PatchList() const { return m_patchList; }
  QListWidget* PlayList() const { return m_playList; }
  QLineEdit* TitleField() const { return m_title; }
  QPlainTextEdit* NoteField() const { return m_note; }

  void OnAdd();
  void OnInsert();
  void OnRemove();
  void OnClear();
  void OnExit();
  // Moves the selected song one place up (-1) or down (+1).
  void OnMove(int direction);

 private:
  QListWidgetItem* NewItem(int patch, const QString& title, const QString& note) const;
  void ShowItemText(QListWidgetItem* item) const;
  int SelectedRow(const QListWidget* list) const;
  bool Full() const;
  void OnSongSelected();
  void OnTitleEdited();
  void OnNoteEdited();

  QListWidget* m_patchList = nullptr;
  QListWidget* m_playList = nullptr;
  QLineEdit* m_title = nullptr;
  QPlainTextEdit* m_note = nullptr;
  QPushButton* m_up = nullptr;
  QPushButton* m_down = nullptr;
};
