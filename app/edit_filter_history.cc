// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's undo and redo: the document writes the records back, the
// editor shows them, and the live patch sounds as the edit made it sound.
#include <array>
#include <cstring>

#include "edit_filter.h"
#include "filter_fields.h"
#include "koru_doc.h"

namespace {

// The filters' arrays of the record (filter_fields.h without the
// patch-wide fields): where each starts and how wide its elements are, so a
// changed filter is found without naming every field.
struct FilterArray {
  size_t offset;
  size_t width;
};
constexpr auto kFilterArrays = [] {
  std::array<FilterArray, kFilterFields.size()> arrays{};
  size_t n = 0;
  for (const FilterFieldLayout& field : kFilterFields)
    if (field.stride) arrays[n++] = {field.at, field.width};
  return arrays;
}();
constexpr size_t kFilterArrayCount = [] {
  size_t n = 0;
  for (const FilterFieldLayout& field : kFilterFields) n += field.stride ? 1 : 0;
  return n;
}();

// The first filter whose fields differ, or -1.
int FirstChangedFilter(const PatchRecord& a, const PatchRecord& b) {
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  for (int f = 0; f < kFilters; ++f) {
    for (size_t i = 0; i < kFilterArrayCount; ++i) {
      const FilterArray& array = kFilterArrays[i];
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
    m_edits.ApplyChange(was, now, m_currentFilter);
  }
  ShowZones();
  emit CommandStateChanged();
}
