// SPDX-License-Identifier: GPL-3.0-or-later
// What the filter editor's edits do to the live patch: the form writes the
// record, this makes the change heard through midi/ (the live table and the
// outputs), keeps solo mode and remembers which patch was made live last.
// It knows no control. UI thread only; never blocks.
#pragma once

#include "filter_fields.h"
#include "live_patch_parts.h"

struct PatchRecord;

class CFilterLiveEdits {
 public:
  explicit CFilterLiveEdits(LivePatchParts live) : m_live(live) {}

  // Makes the patch live (solo ends); 'index' is its place in the patchbank.
  void LoadPatch(const PatchRecord& patch, int index);
  // The live control made patch 'index' live: solo has ended.
  void PatchMadeLive(int index);
  // An edit of one field of the filter, heard as its live action says.
  void ApplyField(const PatchRecord& patch, int filter, FilterField field);
  // The filter's fields, controller map and initial sends again (a paste).
  void UpdateFilter(const PatchRecord& patch, int filter);
  // The filter's key range and shift (a learned or reset limit).
  void SetKeyRange(const PatchRecord& patch, int filter);
  // An undone or redone change of the live patch, heard at once.
  void ApplyChange(const PatchRecord& was, const PatchRecord& now, int filter);
  // Solo switched on or off for the filter (the command).
  void ToggleSolo(const PatchRecord& patch, int filter);
  // Another filter is shown while solo is on: it alone plays.
  void FollowSolo(const PatchRecord& patch, int filter);
  // Refresh Patch: the effect program changes and initial sends again.
  void Refresh(const PatchRecord& patch);

  bool SoloOn() const { return m_soloOn; }
  void EndSolo() { m_soloOn = false; }
  int LivePatchIndex() const { return m_livePatchIndex; }

 private:
  void Solo(const PatchRecord& patch, int filter);
  void ReloadAllFilters(const PatchRecord& patch);

  LivePatchParts m_live;
  bool m_soloOn = false;
  int m_livePatchIndex = 0;
};
