// SPDX-License-Identifier: GPL-3.0-or-later
#include "copy_patch_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "dialog_feedback.h"
#include "dialog_layout.h"
#include "editor_state.h"
#include "patch_finder.h"
#include "patch_text.h"
#include "patchbank.h"

// Shows the patch bank in two lists and copies the selected source record over the selected
// destination. Row and patch number are the same in both lists, and every index into g_patchbank
// relies on that. OnCopy checks the pair, saves the old destination in m_undoPatch and overwrites
// it; OnUndoLast puts the saved record back. Both refuse to write to a live patch, and both finish
// with ReplaceName, which renews the row's text in the two lists and applies the find fields
// again.
CCopyPatchDlg::CCopyPatchDlg(int currentPatch, int* pChanged, QWidget* parent)
    : QDialog(parent), m_currentPatch(currentPatch), m_pChanged(pChanged) {
  setWindowTitle(QStringLiteral("Copy Patch"));

  m_sourceList = WithId(new QListWidget(this), CopyPatchCtl::kSourceList);
  m_destList = WithId(new QListWidget(this), CopyPatchCtl::kDestList);
  for (QListWidget* list : {m_sourceList, m_destList})
    list->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* sourceLabel = new QLabel(QStringLiteral("Source :"), this);
  auto* destLabel = new QLabel(QStringLiteral("Destination :"), this);
  auto* undo = WithId(new QPushButton(QStringLiteral("&Undo Last"), this), CopyPatchCtl::kUndoLast);
  auto* copy = WithId(new QPushButton(QStringLiteral("&Copy"), this), CopyPatchCtl::kCopy);
  auto* exit = WithId(new QPushButton(QStringLiteral("&Exit"), this), CopyPatchCtl::kExit);
  exit->setDefault(true);

  m_sourceFind = WithId(new CPatchFinder(m_sourceList, this), CopyPatchCtl::kSourceFind);
  m_destFind = WithId(new CPatchFinder(m_destList, this), CopyPatchCtl::kDestFind);

  auto* grid = new QGridLayout(this);
  grid->addWidget(sourceLabel, 0, 0);
  grid->addWidget(destLabel, 0, 1);
  grid->addWidget(m_sourceFind, 1, 0);
  grid->addWidget(m_destFind, 1, 1);
  grid->addWidget(m_sourceList, 2, 0);
  grid->addWidget(m_destList, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(undo);
  buttons->addStretch();
  buttons->addWidget(copy);
  buttons->addStretch();
  buttons->addWidget(exit);
  grid->addLayout(buttons, 3, 0, 1, 2);

  connect(copy, &QPushButton::clicked, this, &CCopyPatchDlg::OnCopy);
  connect(undo, &QPushButton::clicked, this, &CCopyPatchDlg::OnUndoLast);
  connect(exit, &QPushButton::clicked, this, &CCopyPatchDlg::accept);

  for (int i = 0; i < kPatches; ++i) {
    m_sourceList->addItem(PatchNumberedText(i));
    m_destList->addItem(PatchNumberedText(i));
  }
  if (m_currentPatch >= 0 && m_currentPatch < kPatches) {
    m_sourceList->setCurrentRow(m_currentPatch);
    m_sourceList->scrollToItem(m_sourceList->currentItem());
  }
  m_destList->setCurrentRow(-1);
  m_destList->clearSelection();
  if (m_pChanged) *m_pChanged = 0;
  SizeFromTemplate(this, 236, 145);
}

bool CCopyPatchDlg::IsLive(int index) const {
  // The live patch may have changed remotely while the dialog is open.
  return index == m_currentPatch || index == g_currentPatch;
}

// Asks for the selection and not for the current row, because a list can have a current row while
// nothing is selected.
static int SelectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

void CCopyPatchDlg::OnCopy() {
  const int s = SelectedRow(m_sourceList);
  const int d = SelectedRow(m_destList);
  // Only the destination must not be live: with patch 5 live, copying 5 to 9 is allowed and 9 to 5
  // beeps. Bank entries are pointers and may be null, so both are checked before they are read.
  if (s < 0 || d < 0 || d == s || IsLive(d) || !g_patchbank[s] || !g_patchbank[d]) {
    DialogBeep();
    return;
  }
  // The old destination has to be saved before it is overwritten. There is one undo record, so
  // after copying 3 to 7 and then 4 to 8, only 8 can be restored.
  m_undoIndex = d;
  m_undoPatch = *g_patchbank[d];
  *g_patchbank[d] = *g_patchbank[s];
  ReplaceName(d);
  if (m_pChanged) *m_pChanged = 1;
}

void CCopyPatchDlg::OnUndoLast() {
  // With nothing to undo this returns without a beep.
  if (m_undoIndex < 0 || !g_patchbank[m_undoIndex]) return;
  // The destination became live meanwhile (a program change): the undo
  // waits, as a copy onto it would.
  if (IsLive(m_undoIndex)) {
    DialogBeep();
    return;
  }
  *g_patchbank[m_undoIndex] = m_undoPatch;
  ReplaceName(m_undoIndex);
  // Marks the record as used, so a second undo does nothing; a refused undo keeps its index and
  // can be tried again.
  m_undoIndex = -1;
}

void CCopyPatchDlg::ReplaceName(int index) {
  // A new item, so the destination is no longer selected: pressing "&Copy"
  // twice cannot copy over the undo record with the copy itself.
  const QString name = PatchNumberedText(index);
  for (QListWidget* list : {m_destList, m_sourceList}) {
    // takeItem hands the item over to the caller, and the unique_ptr deletes it. The new item goes
    // in at the same index, which keeps row and patch number equal.
    std::unique_ptr<QListWidgetItem> old(list->takeItem(index));
    list->insertItem(index, name);
  }
  m_sourceFind->Apply();  // the new name may no longer match, or match now
  m_destFind->Apply();
}
