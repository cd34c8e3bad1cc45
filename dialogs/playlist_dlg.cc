// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "dialog_feedback.h"
#include "dialog_layout.h"
#include "patch_finder.h"
#include "patch_record.h"
#include "patch_text.h"
#include "playlist.h"

namespace {
constexpr int kPatchRole = Qt::UserRole;  // the patch index of a playlist item
}

CPlaylistDlg::CPlaylistDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Playlist"));

  m_patchList = WithId(new QListWidget(this), PlaylistCtl::kPatchList);
  m_playList = WithId(new QListWidget(this), PlaylistCtl::kPlayList);
  for (QListWidget* list : {m_patchList, m_playList})
    list->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* patchLabel = new QLabel(QStringLiteral("&Patches :"), this);
  auto* playLabel = new QLabel(QStringLiteral("P&laylist :"), this);
  patchLabel->setBuddy(m_patchList);
  playLabel->setBuddy(m_playList);
  auto* add = WithId(new QPushButton(QStringLiteral("&Add"), this), PlaylistCtl::kAdd);
  auto* remove = WithId(new QPushButton(QStringLiteral("&Remove"), this), PlaylistCtl::kRemove);
  auto* clear = WithId(new QPushButton(QStringLiteral("&Clear"), this), PlaylistCtl::kClear);
  auto* exit = WithId(new QPushButton(QStringLiteral("&Exit"), this), PlaylistCtl::kExit);
  exit->setDefault(true);

  auto* find = WithId(new CPatchFinder(m_patchList, this), PlaylistCtl::kPatchFind);

  auto* grid = new QGridLayout(this);
  grid->addWidget(patchLabel, 0, 0);
  grid->addWidget(playLabel, 0, 1);
  grid->addWidget(find, 1, 0);
  grid->addWidget(m_patchList, 2, 0);
  grid->addWidget(m_playList, 1, 1, 2, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {add, remove, clear, exit}) buttons->addWidget(button);
  grid->addLayout(buttons, 3, 0, 1, 2);

  connect(add, &QPushButton::clicked, this, &CPlaylistDlg::OnAdd);
  connect(remove, &QPushButton::clicked, this, &CPlaylistDlg::OnRemove);
  connect(clear, &QPushButton::clicked, this, &CPlaylistDlg::OnClear);
  connect(exit, &QPushButton::clicked, this, &CPlaylistDlg::OnExit);
  connect(m_patchList, &QListWidget::itemDoubleClicked, this, &CPlaylistDlg::OnAdd);
  connect(m_playList, &QListWidget::itemDoubleClicked, this, &CPlaylistDlg::OnRemove);

  for (int i = 0; i < kPatches; ++i) m_patchList->addItem(PatchNumberedText(i));
  for (int i = 0; i < kPlaylistSize && g_playlist[i] >= 0; ++i) AppendItem(g_playlist[i]);
  SizeFromTemplate(this, 236, 146);
}

int CPlaylistDlg::SelectedRow(const QListWidget* list) const {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

void CPlaylistDlg::AppendItem(int patch) {
  m_playList->addItem(PatchNumberedText(patch));
  m_playList->item(m_playList->count() - 1)->setData(kPatchRole, patch);
}

void CPlaylistDlg::OnAdd() {
  const int patch = SelectedRow(m_patchList);
  if (patch < 0) return;
  // The stored playlist has room for 128 entries and no more.
  if (m_playList->count() >= kPlaylistSize) {
    DialogBeep();
    return;
  }
  AppendItem(patch);
}

void CPlaylistDlg::OnRemove() {
  const int row = SelectedRow(m_playList);
  if (row < 0) return;
  std::unique_ptr<QListWidgetItem> removed(m_playList->takeItem(row));
  const int left = m_playList->count();
  m_playList->clearSelection();
  if (left > 0) m_playList->setCurrentRow(row < left ? row : left - 1);
}

void CPlaylistDlg::OnClear() {
  m_playList->clear();
  EmptyPlaylist();
  g_playlistCount = 0;
}

void CPlaylistDlg::OnExit() {
  const int count = m_playList->count();
  g_playlistCount = count;
  for (int i = 0; i < kPlaylistSize; ++i)
    g_playlist[i] = i < count ? m_playList->item(i)->data(kPatchRole).toInt() : -1;
  g_playlistPos = -1;
  accept();
}
