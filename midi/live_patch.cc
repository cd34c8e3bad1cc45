// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying a patch record into the live table and to the outputs.
#include "live_patch.h"

#include <array>

#include "live_load_gate.h"
#include "midi_engine.h"
#include "patch_record_fields.h"

namespace {

bool IsFilter(int filter) { return filter >= 0 && filter < kFilters; }

bool IsOn(const PatchRecord& patch, int filter) { return patch.filterOn[filter] != 0; }

// The three controllers with a switch and a target of their own, in the
// order their map entries are made.
struct FixedSource {
  uint8_t source;
  const int32_t (PatchRecord::*on)[kFilters];
  uint8_t (PatchRecord::*target)[kFilters];
};
constexpr std::array<FixedSource, 3> kFixedSources = {{
    {1, &PatchRecord::modWheelOn, &PatchRecord::modWheelCC},
    {64, &PatchRecord::sustainPedalOn, &PatchRecord::sustainPedalCC},
    {7, &PatchRecord::volumeSliderOn, &PatchRecord::volumeSliderCC},
}};

void SendEffectPrograms(CMidiEngine& engine, const PatchRecord& patch) {
  for (int k = 0; k < kEffects; ++k)
    engine.SendPortProgram(patch.effectPort[k], patch.effectChannel[k], patch.effectVoice[k]);
}

}  // namespace

void SetFilterLiveFields(CMidiEngine& engine, const PatchRecord& patch, int filter) {
  if (!IsFilter(filter)) return;
  const int f = filter;
  // A filter that already has a slot keeps it.
  if (IsOn(patch, f))
    engine.AllocSlot(f);
  else
    engine.FreeSlot(f);
  engine.SetInChannel(f, patch.inChannel[f]);
  engine.SetOutChannel(f, patch.outChannel[f]);
  engine.SetOutPort(f, patch.outPort[f]);
  engine.SetKeyRange(f, patch.lowNote[f], patch.highNote[f], patch.noteShift[f]);
  engine.SetVelocity(f, patch.velocityMin[f], patch.velocityMax[f], patch.velocityAdd[f]);
  engine.SetKeyAftertouch(f, uint32_t(patch.keyAftertouchOn[f]));
  engine.SetChannelAftertouch(f, uint32_t(patch.channelAftertouchOn[f]));
  engine.SetPitchBend(f, uint32_t(patch.pitchBendOn[f]));
  engine.SetTranspose(patch.transpose);
}

// A switch that is off blocks its source; on with a target other than the
// source renames it; on with its own number makes no entry. A pair whose
// source is 1, 64 or 7 replaces the entry made for that source before.
void RebuildControllerRemaps(CMidiEngine& engine, const PatchRecord& patch, int filter) {
  if (!IsFilter(filter) || !IsOn(patch, filter)) return;
  const int f = filter;
  engine.ClearControllerMap(f);
  for (const FixedSource& fixed : kFixedSources) {
    const uint8_t target = (patch.*fixed.target)[f];
    if (ReadElement(patch, fixed.on, f) == 0)
      engine.AddControllerMap(f, fixed.source, kNone);
    else if (target != fixed.source)
      engine.AddControllerMap(f, fixed.source, target);
  }
  for (const PatchRecord::ControllerPair& pair : patch.controller)
    if (pair.in[f] != kNone) engine.AddControllerMap(f, pair.in[f], pair.out[f]);
}

void SendFilterInitials(CMidiEngine& engine, const PatchRecord& patch, int filter) {
  if (!IsFilter(filter) || !IsOn(patch, filter)) return;
  engine.SendFilterProgram(filter, patch.voice[filter]);
  engine.SendFilterController(filter, 7, patch.volume[filter]);
  engine.SendFilterController(filter, 10, patch.pan[filter]);
}

void UpdateFilterLive(CMidiEngine& engine, const PatchRecord& patch, int filter) {
  SetFilterLiveFields(engine, patch, filter);
  RebuildControllerRemaps(engine, patch, filter);
  SendFilterInitials(engine, patch, filter);
}

// Afterwards slot k holds the k-th filter that is on, in filter order. The
// input callback sees the whole load as one step: every message is filtered
// by the table before the load or by the table after it (the load gate).
void LoadPatchLive(CMidiEngine& engine, const PatchRecord& patch) {
  const CLiveLoadGate::CLoadScope load(LiveLoadGate());
  SendEffectPrograms(engine, patch);
  for (int f = 0; f < kFilters; ++f) engine.FreeSlot(f);
  for (int f = 0; f < kFilters; ++f) {
    if (!IsOn(patch, f)) continue;
    engine.AllocSlot(f);
    UpdateFilterLive(engine, patch, f);
  }
}

void ApplyPatchChange(CMidiEngine& engine, const PatchRecord& was, const PatchRecord& now) {
  const CLiveLoadGate::CLoadScope load(LiveLoadGate());
  for (int k = 0; k < kEffects; ++k) {
    if (now.effectPort[k] != was.effectPort[k] || now.effectChannel[k] != was.effectChannel[k] ||
        now.effectVoice[k] != was.effectVoice[k])
      engine.SendPortProgram(now.effectPort[k], now.effectChannel[k], now.effectVoice[k]);
  }
  engine.SetTranspose(now.transpose);
  for (int f = 0; f < kFilters; ++f) {
    if (!IsOn(now, f)) {
      if (IsOn(was, f)) engine.FreeSlot(f);
      continue;
    }
    if (!IsOn(was, f)) {
      UpdateFilterLive(engine, now, f);
      continue;
    }
    SetFilterLiveFields(engine, now, f);
    RebuildControllerRemaps(engine, now, f);
    if (now.voice[f] != was.voice[f]) engine.SendFilterProgram(f, now.voice[f]);
    if (now.volume[f] != was.volume[f]) engine.SendFilterController(f, 7, now.volume[f]);
    if (now.pan[f] != was.pan[f]) engine.SendFilterController(f, 10, now.pan[f]);
  }
}

void SendRefreshPatch(CMidiEngine& engine, const PatchRecord& patch) {
  SendEffectPrograms(engine, patch);
  for (int f = 0; f < kFilters; ++f) SendFilterInitials(engine, patch, f);
}
