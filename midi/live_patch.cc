// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying a patch record into the live table and to the outputs.
#include "live_patch.h"

#include <array>

#include "engine_sends.h"
#include "live_load_gate.h"
#include "live_table_writer.h"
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

void SendEffectPrograms(LivePatchParts live, const PatchRecord& patch) {
  for (int k = 0; k < kEffects; ++k)
    live.sends.SendPortProgram(patch.effectPort[k], patch.effectChannel[k], patch.effectVoice[k]);
}

// When an action runs while a whole filter is made live.
enum class Phase {
  Slot,   // only after an edit of the switch
  Table,  // with the filter's fields (SetFilterLiveFields)
  Map,    // with the controller map (RebuildControllerRemaps)
  Send,   // with the initial sends (SendFilterInitials)
  Patch,  // once for the patch, after the filter's fields
};

using Apply = void (*)(LivePatchParts live, const PatchRecord& patch, int f);

struct Handler {
  FilterLiveAction action;
  Phase phase;
  Apply apply;
};

void ApplySwitch(LivePatchParts live, const PatchRecord& patch, int f) {
  if (IsOn(patch, f)) {
    live.writer.AllocSlot(f);
    UpdateFilterLive(live, patch, f);
  } else {
    live.writer.FreeSlot(f);
  }
}

using A = FilterLiveAction;
using P = Phase;
using L = LivePatchParts;
using R = PatchRecord;
// clang-format off
constexpr std::array<Handler, size_t(A::Count)> kHandlers{{
    {A::FilterSwitch, P::Slot, ApplySwitch},
    {A::InChannel, P::Table, [](L e, const R& p, int f) { e.writer.SetInChannel(f, p.inChannel[f]); }},
    {A::OutChannel, P::Table, [](L e, const R& p, int f) { e.writer.SetOutChannel(f, p.outChannel[f]); }},
    {A::OutPort, P::Table, [](L e, const R& p, int f) { e.writer.SetOutPort(f, p.outPort[f]); }},
    {A::KeyRange, P::Table,
     [](L e, const R& p, int f) { e.writer.SetKeyRange(f, p.lowNote[f], p.highNote[f], p.noteShift[f]); }},
    {A::Velocity, P::Table,
     [](L e, const R& p, int f) { e.writer.SetVelocity(f, p.velocityMin[f], p.velocityMax[f], p.velocityAdd[f]); }},
    {A::KeyAftertouch, P::Table,
     [](L e, const R& p, int f) { e.writer.SetKeyAftertouch(f, uint32_t(p.keyAftertouchOn[f])); }},
    {A::ChannelAftertouch, P::Table,
     [](L e, const R& p, int f) { e.writer.SetChannelAftertouch(f, uint32_t(p.channelAftertouchOn[f])); }},
    {A::PitchBend, P::Table,
     [](L e, const R& p, int f) { e.writer.SetPitchBend(f, uint32_t(p.pitchBendOn[f])); }},
    // A lambda: under the address sanitizer a named function's address is no constant.
    {A::ControllerRemaps, P::Map, [](L e, const R& p, int f) { RebuildControllerRemaps(e, p, f); }},
    {A::Program, P::Send, [](L e, const R& p, int f) { e.sends.SendFilterProgram(f, p.voice[f]); }},
    {A::Volume, P::Send, [](L e, const R& p, int f) { e.sends.SendFilterController(f, 7, p.volume[f]); }},
    {A::Pan, P::Send, [](L e, const R& p, int f) { e.sends.SendFilterController(f, 10, p.pan[f]); }},
    {A::Transpose, P::Patch, [](L e, const R& p, int) { e.writer.SetTranspose(p.transpose); }},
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
void RunPhase(LivePatchParts live, const PatchRecord& patch, int f, Phase phase,
              const PatchRecord* was = nullptr) {
  std::array<bool, size_t(A::Count)> done{};
  for (FilterLiveAction action : kFieldActions) {
    const Handler& handler = kHandlers[size_t(action)];
    if (handler.phase != phase || done[size_t(action)]) continue;
    done[size_t(action)] = true;
    if (!was || FieldsChanged(*was, patch, f, action)) handler.apply(live, patch, f);
  }
}

}  // namespace

void ApplyLiveAction(LivePatchParts live, const PatchRecord& patch, int filter, FilterLiveAction action) {
  if (IsFilter(filter) && action != FilterLiveAction::Count)
    kHandlers[size_t(action)].apply(live, patch, filter);
}

void SetFilterLiveFields(LivePatchParts live, const PatchRecord& patch, int filter) {
  if (!IsFilter(filter)) return;
  const int f = filter;
  // A filter that already has a slot keeps it.
  if (IsOn(patch, f))
    live.writer.AllocSlot(f);
  else
    live.writer.FreeSlot(f);
  RunPhase(live, patch, f, Phase::Table);
  RunPhase(live, patch, f, Phase::Patch);
}

// A switch that is off blocks its source; on with a target other than the
// source renames it; on with its own number makes no entry. A pair whose
// source is 1, 64 or 7 replaces the entry made for that source before.
void RebuildControllerRemaps(LivePatchParts live, const PatchRecord& patch, int filter) {
  if (!IsFilter(filter) || !IsOn(patch, filter)) return;
  const int f = filter;
  live.writer.ClearControllerMap(f);
  for (const FixedSource& fixed : kFixedSources) {
    const auto target = uint8_t(ReadFilterField(patch, fixed.target, f));
    if (ReadFilterField(patch, fixed.on, f) == 0)
      live.writer.AddControllerMap(f, fixed.source, kNone);
    else if (target != fixed.source)
      live.writer.AddControllerMap(f, fixed.source, target);
  }
  for (const PatchRecord::ControllerPair& pair : patch.controller)
    if (pair.in[f] != kNone) live.writer.AddControllerMap(f, pair.in[f], pair.out[f]);
}

void SendFilterInitials(LivePatchParts live, const PatchRecord& patch, int filter) {
  if (!IsFilter(filter) || !IsOn(patch, filter)) return;
  RunPhase(live, patch, filter, Phase::Send);
}

void UpdateFilterLive(LivePatchParts live, const PatchRecord& patch, int filter) {
  SetFilterLiveFields(live, patch, filter);
  RebuildControllerRemaps(live, patch, filter);
  SendFilterInitials(live, patch, filter);
}

// Afterwards slot k holds the k-th filter that is on, in filter order. The
// input callback sees the whole load as one step: every message is filtered
// by the table before the load or by the table after it (the load gate).
void LoadPatchLive(LivePatchParts live, const PatchRecord& patch) {
  const CLiveLoadGate::CLoadScope load(LiveLoadGate());
  SendEffectPrograms(live, patch);
  for (int f = 0; f < kFilters; ++f) live.writer.FreeSlot(f);
  for (int f = 0; f < kFilters; ++f) {
    if (!IsOn(patch, f)) continue;
    live.writer.AllocSlot(f);
    UpdateFilterLive(live, patch, f);
  }
}

void ApplyPatchChange(LivePatchParts live, const PatchRecord& was, const PatchRecord& now) {
  const CLiveLoadGate::CLoadScope load(LiveLoadGate());
  for (int k = 0; k < kEffects; ++k) {
    if (now.effectPort[k] != was.effectPort[k] || now.effectChannel[k] != was.effectChannel[k] ||
        now.effectVoice[k] != was.effectVoice[k])
      live.sends.SendPortProgram(now.effectPort[k], now.effectChannel[k], now.effectVoice[k]);
  }
  live.writer.SetTranspose(now.transpose);
  for (int f = 0; f < kFilters; ++f) {
    if (!IsOn(now, f)) {
      if (IsOn(was, f)) live.writer.FreeSlot(f);
      continue;
    }
    if (!IsOn(was, f)) {
      UpdateFilterLive(live, now, f);
      continue;
    }
    SetFilterLiveFields(live, now, f);
    RebuildControllerRemaps(live, now, f);
    RunPhase(live, now, f, Phase::Send, &was);
  }
}

void SendRefreshPatch(LivePatchParts live, const PatchRecord& patch) {
  SendEffectPrograms(live, patch);
  for (int f = 0; f < kFilters; ++f) SendFilterInitials(live, patch, f);
}
