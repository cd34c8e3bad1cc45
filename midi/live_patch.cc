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
  FilterField on;
  FilterField target;
};
constexpr std::array<FixedSource, 3> kFixedSources = {{
    {1, FilterField::ModWheelOn, FilterField::ModWheelCC},
    {64, FilterField::SustainPedalOn, FilterField::SustainPedalCC},
    {7, FilterField::VolumeSliderOn, FilterField::VolumeSliderCC},
}};

void SendEffectPrograms(CMidiEngine& engine, const PatchRecord& patch) {
  for (int k = 0; k < kEffects; ++k)
    engine.SendPortProgram(patch.effectPort[k], patch.effectChannel[k], patch.effectVoice[k]);
}

// When an action runs while a whole filter is made live.
enum class Phase {
  Slot,   // only after an edit of the switch
  Table,  // with the filter's fields (SetFilterLiveFields)
  Map,    // with the controller map (RebuildControllerRemaps)
  Send,   // with the initial sends (SendFilterInitials)
  Patch,  // once for the patch, after the filter's fields
};

using Apply = void (*)(CMidiEngine& engine, const PatchRecord& patch, int f);

struct Handler {
  FilterLiveAction action;
  Phase phase;
  Apply apply;
};

void ApplySwitch(CMidiEngine& engine, const PatchRecord& patch, int f) {
  if (IsOn(patch, f)) {
    engine.AllocSlot(f);
    UpdateFilterLive(engine, patch, f);
  } else {
    engine.FreeSlot(f);
  }
}

using A = FilterLiveAction;
using P = Phase;
using E = CMidiEngine;
using R = PatchRecord;
// clang-format off
constexpr std::array<Handler, size_t(A::Count)> kHandlers{{
    {A::FilterSwitch, P::Slot, ApplySwitch},
    {A::InChannel, P::Table, [](E& e, const R& p, int f) { e.SetInChannel(f, p.inChannel[f]); }},
    {A::OutChannel, P::Table, [](E& e, const R& p, int f) { e.SetOutChannel(f, p.outChannel[f]); }},
    {A::OutPort, P::Table, [](E& e, const R& p, int f) { e.SetOutPort(f, p.outPort[f]); }},
    {A::KeyRange, P::Table,
     [](E& e, const R& p, int f) { e.SetKeyRange(f, p.lowNote[f], p.highNote[f], p.noteShift[f]); }},
    {A::Velocity, P::Table,
     [](E& e, const R& p, int f) { e.SetVelocity(f, p.velocityMin[f], p.velocityMax[f], p.velocityAdd[f]); }},
    {A::KeyAftertouch, P::Table, [](E& e, const R& p, int f) { e.SetKeyAftertouch(f, uint32_t(p.keyAftertouchOn[f])); }},
    {A::ChannelAftertouch, P::Table,
     [](E& e, const R& p, int f) { e.SetChannelAftertouch(f, uint32_t(p.channelAftertouchOn[f])); }},
    {A::PitchBend, P::Table, [](E& e, const R& p, int f) { e.SetPitchBend(f, uint32_t(p.pitchBendOn[f])); }},
    {A::ControllerRemaps, P::Map, RebuildControllerRemaps},
    {A::Program, P::Send, [](E& e, const R& p, int f) { e.SendFilterProgram(f, p.voice[f]); }},
    {A::Volume, P::Send, [](E& e, const R& p, int f) { e.SendFilterController(f, 7, p.volume[f]); }},
    {A::Pan, P::Send, [](E& e, const R& p, int f) { e.SendFilterController(f, 10, p.pan[f]); }},
    {A::Transpose, P::Patch, [](E& e, const R& p, int) { e.SetTranspose(p.transpose); }},
}};
// clang-format on
// Every action has its handler, in the order of the actions.
static_assert([] {
  for (size_t i = 0; i < kHandlers.size(); ++i)
    if (kHandlers[i].action != FilterLiveAction(i) || kHandlers[i].apply == nullptr) return false;
  return true;
}());

bool FieldsChanged(const PatchRecord& was, const PatchRecord& now, int f, FilterLiveAction action) {
  for (int i = 0; i < kFilterFieldCount; ++i)
    if (kFieldActions[size_t(i)] == action &&
        ReadFilterField(was, FilterField(i), f) != ReadFilterField(now, FilterField(i), f))
      return true;
  return false;
}

// The actions of one phase, each once, in the order of the fields; with
// 'was', only those whose fields differ from it.
void RunPhase(CMidiEngine& engine, const PatchRecord& patch, int f, Phase phase,
              const PatchRecord* was = nullptr) {
  std::array<bool, size_t(A::Count)> done{};
  for (FilterLiveAction action : kFieldActions) {
    const Handler& handler = kHandlers[size_t(action)];
    if (handler.phase != phase || done[size_t(action)]) continue;
    done[size_t(action)] = true;
    if (!was || FieldsChanged(*was, patch, f, action)) handler.apply(engine, patch, f);
  }
}

}  // namespace

void ApplyLiveAction(CMidiEngine& engine, const PatchRecord& patch, int filter, FilterLiveAction action) {
  if (IsFilter(filter) && action != FilterLiveAction::Count)
    kHandlers[size_t(action)].apply(engine, patch, filter);
}

void SetFilterLiveFields(CMidiEngine& engine, const PatchRecord& patch, int filter) {
  if (!IsFilter(filter)) return;
  const int f = filter;
  // A filter that already has a slot keeps it.
  if (IsOn(patch, f))
    engine.AllocSlot(f);
  else
    engine.FreeSlot(f);
  RunPhase(engine, patch, f, Phase::Table);
  RunPhase(engine, patch, f, Phase::Patch);
}

// A switch that is off blocks its source; on with a target other than the
// source renames it; on with its own number makes no entry. A pair whose
// source is 1, 64 or 7 replaces the entry made for that source before.
void RebuildControllerRemaps(CMidiEngine& engine, const PatchRecord& patch, int filter) {
  if (!IsFilter(filter) || !IsOn(patch, filter)) return;
  const int f = filter;
  engine.ClearControllerMap(f);
  for (const FixedSource& fixed : kFixedSources) {
    const auto target = uint8_t(ReadFilterField(patch, fixed.target, f));
    if (ReadFilterField(patch, fixed.on, f) == 0)
      engine.AddControllerMap(f, fixed.source, kNone);
    else if (target != fixed.source)
      engine.AddControllerMap(f, fixed.source, target);
  }
  for (const PatchRecord::ControllerPair& pair : patch.controller)
    if (pair.in[f] != kNone) engine.AddControllerMap(f, pair.in[f], pair.out[f]);
}

void SendFilterInitials(CMidiEngine& engine, const PatchRecord& patch, int filter) {
  if (!IsFilter(filter) || !IsOn(patch, filter)) return;
  RunPhase(engine, patch, filter, Phase::Send);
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
    RunPhase(engine, now, f, Phase::Send, &was);
  }
}

void SendRefreshPatch(CMidiEngine& engine, const PatchRecord& patch) {
  SendEffectPrograms(engine, patch);
  for (int f = 0; f < kFilters; ++f) SendFilterInitials(engine, patch, f);
}
