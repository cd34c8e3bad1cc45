// The Playlist dialog (template 111): builds the list of patches to step
// through live. The stored playlist (g_playlist, g_playlistCount) changes on
// "&Exit" and "&Clear" only, so leaving with Escape keeps what is stored,
// count and entries alike, and a playlist step from the keyboard while the
// dialog is open steps through the stored playlist.
#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;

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

  QListWidget* m_patchList = nullptr;  // 269
  QListWidget* m_playList = nullptr;   // 271
};
