// SPDX-License-Identifier: GPL-3.0-or-later
// Making a patch live: the operations through which the filter editor carries
// its current patch into the live patch table and to the outputs. They read
// the record and call the table's writer and the sends; they keep no state, so the editor calls
// them on its current patch and tests call them on any record.
//
// Filter arguments are filter indices 0-15 (filter number minus one); other
// values do nothing. All run on the user-interface thread and never block
// (sends hand each message to the MIDI system at once).
#pragma once

#include <array>

#include "filter_fields.h"
#include "live_patch_parts.h"
#include "patch_record.h"

// What makes an edit of a field heard: the action column of filter_fields.h.
// Each has one handler (live_patch.cc); one missing does not compile.
enum class FilterLiveAction {
  FilterSwitch,  // the slot given or taken; a filter switched on is loaded whole
  // Fields of the filter's slot.
  InChannel,
  OutChannel,
  OutPort,
  KeyRange,
  Velocity,
  KeyAftertouch,
  ChannelAftertouch,
  PitchBend,
  ControllerRemaps,  // the filter's controller map, rebuilt
  // Sent through the filter's slot.
  Program,
  Volume,
  Pan,
  Transpose,  // the patch's, added to every slot's shift
  Count,
};

// The action of each field, by FilterField.
inline constexpr auto kFieldActions = std::to_array<FilterLiveAction>({
#define KORU_FIELD_ACTION(name, member, type, at, at16, initial, copy, live, action, ...) \
  FilterLiveAction::action,
    KORU_FILTER_FIELDS(KORU_FIELD_ACTION)
#undef KORU_FIELD_ACTION
});
constexpr FilterLiveAction ActionOf(FilterField field) { return kFieldActions[size_t(field)]; }

// UI thread; never blocks. Makes an edit of the filter's fields of that action (or of the
// patch's transpose) heard: the table field written or the value sent as the action says.
void ApplyLiveAction(LivePatchParts live, const PatchRecord& patch, int filter, FilterLiveAction action);

// UI thread; never blocks. Gives the filter a slot when it is on, takes it away when it is off (a
// filter that has a slot keeps it), then writes every live-table field of the filter and the
// patch's transpose. Sends nothing.
void SetFilterLiveFields(LivePatchParts live, const PatchRecord& patch, int filter);

// UI thread; never blocks. Rebuilds the filter's controller map from its mod wheel, sustain pedal,
// volume slider and its three controller pairs, in that order. Does nothing for a filter that is
// off.
void RebuildControllerRemaps(LivePatchParts live, const PatchRecord& patch, int filter);

// UI thread; never blocks. Sends the filter's voice, volume (controller 7) and pan (controller 10)
// through its slot; OFF values are skipped. Does nothing for a filter that is off.
void SendFilterInitials(LivePatchParts live, const PatchRecord& patch, int filter);

// UI thread; never blocks. SetFilterLiveFields, RebuildControllerRemaps, SendFilterInitials.
void UpdateFilterLive(LivePatchParts live, const PatchRecord& patch, int filter);

// UI thread; never blocks. Makes the patch live: its four effect program changes, then an empty
// table, then every filter that is on, in filter order, loaded into the next slot with its initial
// sends right after it. The editor switches solo off itself before calling this. Master channel,
// external controllers and routers are not touched.
void LoadPatchLive(LivePatchParts live, const PatchRecord& patch);

// UI thread; never blocks. Makes a change of the live patch from 'was' to 'now' (an undo or a
// redo) heard as the editor's edits make theirs, in one step for the input callback: an effect
// program change that changed is sent; a filter switched on gets its slot, its fields and its
// initial sends, one switched off loses its slot; a filter that stays on takes its live fields and
// controller map again and sends its voice, volume or pan where they changed; the transpose is
// written. Nothing else is sent.
void ApplyPatchChange(LivePatchParts live, const PatchRecord& was, const PatchRecord& now);

// UI thread; never blocks. The Refresh Patch sequence: the four effect program changes again, then
// SendFilterInitials for filters 0-15. The live table is not touched.
void SendRefreshPatch(LivePatchParts live, const PatchRecord& patch);
