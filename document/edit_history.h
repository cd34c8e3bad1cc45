// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of the patchbank's edits. The history keeps a copy of the
// 128 records as they were after the last step; each commit compares the
// records with it and keeps what changed as one step (the records before
// and after), so every edit that marks the patchbank modified is recorded,
// whichever control, dialog or command made it. Undo and redo write records
// back and hand the step to the caller, which makes the change heard as an
// edit would. No Qt, no device. UI thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "patch_record.h"

class CEditHistory {
 public:
  struct Change {
    int patch;           // 0-127
    PatchRecord before;  // the record before the step
    PatchRecord after;   // the record after it
  };
  using Step = std::vector<Change>;

  // Steps kept at most; the oldest go first.
  static constexpr size_t kMaxSteps = 500;

  // The records as they are now become the start: nothing to undo or redo,
  // and this state is the saved one.
  void Reset();
  // Keeps what changed since the last commit as one step (nothing changed:
  // no step), and drops the steps that could be redone. Inside a group the
  // changes join the group's step.
  void Commit();
  // Commits between these form one step (a drag of a zone's end).
  void BeginGroup();
  void EndGroup();

  bool CanUndo() const { return m_done > 0; }
  bool CanRedo() const { return m_done < m_steps.size(); }
  // Writes the 'before' records of the last step back into the patchbank;
  // null when there is nothing to undo. The step stays valid until the next
  // Commit, Reset, Undo or Redo.
  const Step* Undo();
  // Writes the 'after' records of the next step back; null when none.
  const Step* Redo();

  // The records now are the saved ones (after a save).
  void MarkSaved() { m_saved = ptrdiff_t(m_done); }
  // True when undo and redo have led back to the saved records.
  bool AtSavedState() const { return m_saved == ptrdiff_t(m_done); }

 private:
  void WriteBack(const Step& step, bool undo);

  std::vector<PatchRecord> m_shadow;  // the records after the last step
  std::deque<Step> m_steps;
  size_t m_done = 0;      // steps before this index are done
  ptrdiff_t m_saved = 0;  // the step count at the last save; -1: out of reach
  bool m_grouping = false;
  bool m_groupOpen = false;  // the group's step exists already
};
