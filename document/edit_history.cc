// SPDX-License-Identifier: GPL-3.0-or-later
#include "edit_history.h"

#include <cstring>

#include "patchbank.h"

namespace {

// Finds edits by comparing the patch bank with a shadow copy and keeps them as steps for undo and
// redo. Commit turns the differences into a step, and Undo and Redo call it first, then write a
// step back. The first m_done steps are the applied ones, those after them can be redone, and
// m_saved is -1 once the saved state cannot be reached.
bool Same(const PatchRecord& a, const PatchRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void CEditHistory::Reset() {
  m_shadow.assign(kPatches, PatchRecord{});
  for (int p = 0; p < kPatches; ++p)
    if (g_patchbank[size_t(p)]) m_shadow[size_t(p)] = *g_patchbank[size_t(p)];
  m_steps.clear();
  m_done = 0;
  m_saved = 0;
  m_groupOpen = false;
}

void CEditHistory::Commit() {
  // A first Commit without Reset takes the bank as its starting point and records nothing.
  if (m_shadow.size() != size_t(kPatches)) Reset();
  Step changes;
  for (int p = 0; p < kPatches; ++p) {
    const PatchRecord* record = g_patchbank[size_t(p)];
    if (!record || Same(*record, m_shadow[size_t(p)])) continue;
    changes.push_back(Change{p, m_shadow[size_t(p)], *record});
    m_shadow[size_t(p)] = *record;
  }
  if (changes.empty()) return;
  // A new edit after undos: the undone steps cannot come back.
  if (m_done < m_steps.size()) {
    m_steps.erase(m_steps.begin() + ptrdiff_t(m_done), m_steps.end());
    // With m_done 2, a saved state at 3 lay among the dropped steps; one at 2 is still reachable.
    if (m_saved > ptrdiff_t(m_done)) m_saved = -1;
    m_groupOpen = false;
  }
  if (m_grouping && m_groupOpen && !m_steps.empty()) {
    Step& step = m_steps.back();
    for (const Change& change : changes) {
      bool joined = false;
      for (Change& held : step) {
        if (held.patch != change.patch) continue;
        // The first 'before' is kept, so one undo takes back the whole group.
        held.after = change.after;
        joined = true;
      }
      if (!joined) step.push_back(change);
    }
    return;
  }
  m_steps.push_back(std::move(changes));
  m_done = m_steps.size();
  m_groupOpen = m_grouping;
  if (m_steps.size() > kMaxSteps) {
    m_steps.pop_front();
    --m_done;
    // Positions shift down by one with the oldest step gone; a saved state at 0 is lost.
    m_saved = m_saved > 0 ? m_saved - 1 : -1;
  }
}

void CEditHistory::BeginGroup() {
  if (m_grouping) return;
  m_grouping = true;
  m_groupOpen = false;
}

void CEditHistory::EndGroup() {
  m_grouping = false;
  m_groupOpen = false;
}

void CEditHistory::WriteBack(const Step& step, bool undo) {
  for (const Change& change : step) {
    const PatchRecord& record = undo ? change.before : change.after;
    if (PatchRecord* target = g_patchbank[size_t(change.patch)]) *target = record;
    // The shadow follows, or the next Commit would record the undo as a new edit.
    m_shadow[size_t(change.patch)] = record;
  }
  m_groupOpen = false;
}

const CEditHistory::Step* CEditHistory::Undo() {
  Commit();  // an edit not committed yet is undone first
  if (!CanUndo()) return nullptr;
  const Step& step = m_steps[--m_done];
  WriteBack(step, true);
  return &step;
}

const CEditHistory::Step* CEditHistory::Redo() {
  Commit();  // an edit not committed yet ends what could be redone
  if (!CanRedo()) return nullptr;
  // With m_done 2 this applies step 2 and leaves m_done at 3.
  const Step& step = m_steps[m_done++];
  WriteBack(step, false);
  return &step;
}
