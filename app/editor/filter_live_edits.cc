// SPDX-License-Identifier: GPL-3.0-or-later
// The filter editor's edits made heard: each goes to its operation of
// midi/live_patch.h on the record the editor shows.
#include "filter_live_edits.h"

#include "live_patch.h"
#include "live_table_writer.h"
#include "patch_record.h"

// Passes edits of the patch record on to the live table and keeps solo as a state beside it. Solo
// changes only what is live, never the record, so leaving it means writing the filters again from
// the record. Loading a patch ends solo.
void CFilterLiveEdits::LoadPatch(const PatchRecord& patch, int index) {
  m_soloOn = false;
  LoadPatchLive(m_live, patch);
  m_livePatchIndex = index;
}

void CFilterLiveEdits::PatchMadeLive(int index) {
  m_soloOn = false;
  m_livePatchIndex = index;
}

void CFilterLiveEdits::ApplyField(const PatchRecord& patch, int filter, FilterField field) {
  ApplyLiveAction(m_live, patch, filter, ActionOf(field));
}

void CFilterLiveEdits::UpdateFilter(const PatchRecord& patch, int filter) {
  UpdateFilterLive(m_live, patch, filter);
}

void CFilterLiveEdits::SetKeyRange(const PatchRecord& patch, int filter) {
  m_live.writer.SetKeyRange(filter, patch.lowNote[filter], patch.highNote[filter], patch.noteShift[filter]);
}

void CFilterLiveEdits::ApplyChange(const PatchRecord& was, const PatchRecord& now, int filter) {
  ApplyPatchChange(m_live, was, now);
  // Comes after the change, so that other filters it may have made live are freed again.
  if (m_soloOn) Solo(now, filter);
}

void CFilterLiveEdits::ToggleSolo(const PatchRecord& patch, int filter) {
  m_soloOn = !m_soloOn;
  if (m_soloOn)
    Solo(patch, filter);
  else
    ReloadAllFilters(patch);
}

void CFilterLiveEdits::FollowSolo(const PatchRecord& patch, int filter) {
  if (m_soloOn) Solo(patch, filter);
}

void CFilterLiveEdits::Refresh(const PatchRecord& patch) { SendRefreshPatch(m_live, patch); }

// Frees the slots of the other filters that are on, then writes the chosen one, whose slot an
// earlier solo may have freed. Moving from filter 2 to 3 frees 2 and restores 3.
void CFilterLiveEdits::Solo(const PatchRecord& patch, int filter) {
  for (int f = 0; f < kFilters; ++f) {
    if (f != filter && patch.filterOn[f]) m_live.writer.FreeSlot(f);
  }
  SetFilterLiveFields(m_live, patch, filter);
  RebuildControllerRemaps(m_live, patch, filter);
}

void CFilterLiveEdits::ReloadAllFilters(const PatchRecord& patch) {
  for (int f = 0; f < kFilters; ++f) {
    SetFilterLiveFields(m_live, patch, f);
    RebuildControllerRemaps(m_live, patch, f);
  }
}
