// SPDX-License-Identifier: GPL-3.0-or-later
// Making a patch live: the operations through which the filter editor carries
// its current patch into the live patch table and to the outputs. They read
// the record and call the engine; they keep no state, so the editor calls
// them on its current patch and tests call them on any record.
//
// Filter arguments are filter indices 0-15 (filter number minus one); other
// values do nothing. All run on the user-interface thread and never block
// (sends hand each message to the MIDI system at once).
#pragma once

#include "patch_record.h"

class CMidiEngine;

// UI thread; never blocks. Gives the filter a slot when it is on, takes it away when it is off (a
// filter that has a slot keeps it), then writes every live-table field of the filter and the
// patch's transpose. Sends nothing.
void SetFilterLiveFields(CMidiEngine& engine, const PatchRecord& patch, int filter);

// UI thread; never blocks. Rebuilds the filter's controller map from its mod wheel, sustain pedal,
// volume slider and its three controller pairs, in that order. Does nothing for a filter that is
// off.
void RebuildControllerRemaps(CMidiEngine& engine, const PatchRecord& patch, int filter);

// UI thread; never blocks. Sends the filter's voice, volume (controller 7) and pan (controller 10)
// through its slot; OFF values are skipped. Does nothing for a filter that is off.
void SendFilterInitials(CMidiEngine& engine, const PatchRecord& patch, int filter);

// UI thread; never blocks. SetFilterLiveFields, RebuildControllerRemaps, SendFilterInitials.
void UpdateFilterLive(CMidiEngine& engine, const PatchRecord& patch, int filter);

// UI thread; never blocks. Makes the patch live: its four effect program changes, then an empty
// table, then every filter that is on, in filter order, loaded into the next slot with its initial
// sends right after it. The editor switches solo off itself before calling this. Master channel,
// external controllers and routers are not touched.
void LoadPatchLive(CMidiEngine& engine, const PatchRecord& patch);

// UI thread; never blocks. Makes a change of the live patch from 'was' to 'now' (an undo or a
// redo) heard as the editor's edits make theirs, in one step for the input callback: an effect
// program change that changed is sent; a filter switched on gets its slot, its fields and its
// initial sends, one switched off loses its slot; a filter that stays on takes its live fields and
// controller map again and sends its voice, volume or pan where they changed; the transpose is
// written. Nothing else is sent.
void ApplyPatchChange(CMidiEngine& engine, const PatchRecord& was, const PatchRecord& now);

// UI thread; never blocks. The Refresh Patch sequence: the four effect program changes again, then
// SendFilterInitials for filters 0-15. The live table is not touched.
void SendRefreshPatch(CMidiEngine& engine, const PatchRecord& patch);
