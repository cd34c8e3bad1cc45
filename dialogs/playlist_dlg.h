// SPDX-License-Identifier: GPL-3.0-or-later
// The Playlist dialog (template 111): builds the list of patches to step
// through live. The stored playlist (g_playlist, g_playlistCount) changes on
// "&Exit" and "&Clear" only, so leaving with Escape keeps what is stored,
// count and entries alike, and a playlist step from the keyboard while the
// dialog is open steps through the stored playlist.
#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;

// Control ids; each control's object name is "id" and its number.
namespace PlaylistCtl {
inline constexpr int kExit = 1;
inline constexpr int kPatchList = 269;
inline constexpr int kPatchFind = 1269;  // the find field above the patches
inline constexpr int kPlayList = 271;
inline constexpr int kAdd = 273;
inline constexpr int kRemove = 275;
inline constexpr int kClear = 287;
}  // namespace PlaylistCtl

class CPlaylistDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CPlaylistDlg(QWidget* parent = nullptr);

  QListWidget* PatchList() const { return m_patchList; }
  QListWidget* PlayList() const { return m_playList; }

  void OnAdd();
  void OnRemove();
  void OnClear();
  void OnExit();

 private:
  void AppendItem(int patch);
  int SelectedRow(const QListWidget* list) const;

  QListWidget* m_patchList = nullptr;
  QListWidget* m_playList = nullptr;
};
