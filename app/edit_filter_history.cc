// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's undo and redo: the document writes the records back, the
// editor shows them, and the live patch sounds as the edit made it sound.
#include <cstring>

#include "edit_filter.h"
#include "koru_doc.h"
#include "live_patch.h"
#include "patch_record.h"

namespace {

// The per-filter arrays of the record: where each starts and how wide its
// elements are, so a changed filter is found without naming every field.
struct FilterArray {
  size_t offset;
  size_t width;
};
constexpr FilterArray kFilterArrays[] = {
    {offsetof(PatchRecord, inChannel), 1},
    {offsetof(PatchRecord, outChannel), 1},
    {offsetof(PatchRecord, outPort), 1},
    {offsetof(PatchRecord, lowNote), 1},
    {offsetof(PatchRecord, highNote), 1},
    {offsetof(PatchRecord, noteShift), 1},
    {offsetof(PatchRecord, velocityMin), 1},
    {offsetof(PatchRecord, velocityMax), 1},
    {offsetof(PatchRecord, velocityAdd), 1},
    {offsetof(PatchRecord, keyAftertouchOn), 4},
    {offsetof(PatchRecord, channelAftertouchOn), 4},
    {offsetof(PatchRecord, pitchBendOn), 4},
    {offsetof(PatchRecord, controller) + 0 * kFilters, 1},
    {offsetof(PatchRecord, controller) + 1 * kFilters, 1},
    {offsetof(PatchRecord, controller) + 2 * kFilters, 1},
    {offsetof(PatchRecord, controller) + 3 * kFilters, 1},
    {offsetof(PatchRecord, controller) + 4 * kFilters, 1},
    {offsetof(PatchRecord, controller) + 5 * kFilters, 1},
    {offsetof(PatchRecord, sustainPedalOn), 4},
    {offsetof(PatchRecord, sustainPedalCC), 1},
    {offsetof(PatchRecord, volumeSliderOn), 4},
    {offsetof(PatchRecord, volumeSliderCC), 1},
    {offsetof(PatchRecord, modWheelOn), 4},
    {offsetof(PatchRecord, modWheelCC), 1},
    {offsetof(PatchRecord, filterOn), 4},
    {offsetof(PatchRecord, voice), 1},
    {offsetof(PatchRecord, volume), 1},
    {offsetof(PatchRecord, pan), 1},
};
static_assert(sizeof(PatchRecord::ControllerPair) == 2 * kFilters);

// The first filter whose fields differ, or -1.
int FirstChangedFilter(const PatchRecord& a, const PatchRecord& b) {
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  for (int f = 0; f < kFilters; ++f) {
    for (const FilterArray& array : kFilterArrays) {
      const size_t at = array.offset + size_t(f) * array.width;
      if (std::memcmp(x + at, y + at, array.width) != 0) return f;
    }
  }
  return -1;
}

}  // namespace

void CEditFilter::OnUndo() {
  if (m_pDoc) ShowHistoryStep(m_pDoc->Undo(), true);
}

void CEditFilter::OnRedo() {
  if (m_pDoc) ShowHistoryStep(m_pDoc->Redo(), false);
}

// The step is heard at once, as its edit was: on the live patch its change
// reaches the live table and the outputs field by field. A step on one other
// patch shows that patch, made live as when it is chosen in the patch list,
// so the user sees and hears what came back.
void CEditFilter::ShowHistoryStep(const CEditHistory::Step* step, bool undone) {
  if (!step || step->empty()) return;
  const CEditHistory::Change* onCurrent = nullptr;
  for (const CEditHistory::Change& change : *step)
    if (change.patch == m_currentPatchIndex) onCurrent = &change;
  const CEditHistory::Change& shown = onCurrent ? *onCurrent : step->front();
  const PatchRecord& was = undone ? shown.after : shown.before;
  const PatchRecord& now = undone ? shown.before : shown.after;
  const int filter = FirstChangedFilter(was, now);
  const bool otherPatch = !onCurrent && step->size() == 1;
  FillPatchList(otherPatch ? shown.patch : m_currentPatchIndex);  // the names too
  SelectFilter(filter >= 0 ? filter : m_currentFilter);
  if (otherPatch) {
    LoadPatchLive();
  } else if (onCurrent) {
    ApplyPatchChange(m_engine, was, now);
    if (m_soloOn) SoloCurrentFilter();
  }
  ShowZones();
  emit CommandStateChanged();
}
