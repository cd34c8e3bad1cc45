// SPDX-License-Identifier: GPL-3.0-or-later
// The Copy Patch dialog (template 105): copies whole patches of g_patchbank
// in place, one at a time, with a one-step undo. Never overwrites the live
// patch.
#pragma once

#include <QDialog>

#include "patch_record.h"

class QListWidget;
class CPatchFinder;
class QPushButton;

// Control ids; each control's object name is "id" and its number.
namespace CopyPatchCtl {
inline constexpr int kExit = 1;
inline constexpr int kSourceList = 250;
inline constexpr int kDestList = 251;
// The find fields above the lists (a name's part or a patch number).
inline constexpr int kSourceFind = 1250;
inline constexpr int kDestFind = 1251;
inline constexpr int kCopy = 252;
inline constexpr int kUndoLast = 257;
}  // namespace CopyPatchCtl

class CCopyPatchDlg : public QDialog {
  Q_OBJECT
 public:
  // currentPatch: the live patch when the dialog opens; pChanged: the
  // caller's flag, set to 0 here and to 1 by every copy.
  CCopyPatchDlg(int currentPatch, int* pChanged, QWidget* parent = nullptr);

  QListWidget* SourceList() const { return m_sourceList; }
  QListWidget* DestList() const { return m_destList; }

  void OnCopy();
  void OnUndoLast();

 private:
  void ReplaceName(int index);  // in both lists, destination first
  bool IsLive(int index) const;

  QListWidget* m_sourceList = nullptr;
  QListWidget* m_destList = nullptr;
  CPatchFinder* m_sourceFind = nullptr;
  CPatchFinder* m_destFind = nullptr;
  int m_currentPatch;
  PatchRecord m_undoPatch{};
  int m_undoIndex = -1;
  int* m_pChanged;
};
