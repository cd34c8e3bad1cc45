// SPDX-License-Identifier: GPL-3.0-or-later
// The fields of the patch record that the filter editor edits, declared
// once. Each row names one field with its place in the record and in the
// older layout, its initial value, how copying treats it, the live table's
// per-slot array it feeds, and the editor's control and live action for it.
// The record's reader and writer (patch_record_fields.h), InitPatch, the
// older layouts, the live table's offsets, slot copy, Paste Filter, the live
// path (midi/live_patch.cc) and the editor's controls (app/) are driven from
// this list; the checks below tie it to the layouts at compile time.
//
// Adding a field: its bytes come out of a reserved range of PatchRecord and
// PatchRecord16 (and, when it is live, of the live table), one row here, and
// its callback code: the live action's handler and what the input callback
// does with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "live_patch_table.h"
#include "patch_record.h"

// How copying treats a field.
enum class CopyRule {
  Filter,  // the filter's own: Paste Filter takes it, and it moves with the filter's slot
  Patch,   // one for the whole patch: neither pasted nor moved
};

// Columns:
//   name     FilterField::name; the editor's control is Ctl::k<name>
//   member   the PatchRecord and PatchRecord16 member (the filters' array)
//   type     the element's type: its width and sign
//   at, at16 byte offset of filter 1's element in the record and in the older record
//   initial  the value InitPatch writes for every filter
//   copy     CopyRule
//   live     the live table's per-slot array it feeds (LiveOffset), slotCount for
//            the switch that gives the slot, none when it is only sent
//   action   FilterLiveAction (midi/live_patch.h): what makes an edit heard
//   id       the editor's resource id
//   control  List, Check, Note (a note field that learns) or Voice (the voice list)
//   list     ListKind of a list; None for the others
//   area     whether the filter switch enables the control
// clang-format off
#define KORU_FILTER_FIELDS(X) \
  X(InChannel,         inChannel,           uint8_t,    0,   0,    0, Filter, inChannel,           InChannel,         218, List,  Channel,     true)  \
  X(OutChannel,        outChannel,          uint8_t,   16,  16,    0, Filter, outChannel,          OutChannel,        219, List,  Channel,     true)  \
  X(OutPort,           outPort,             uint8_t,   32,  32,    0, Filter, outPort,             OutPort,           220, List,  Channel,     true)  \
  X(LowNote,           lowNote,             uint8_t,   48,  48,    0, Filter, lowNote,             KeyRange,          255, Note,  None,        true)  \
  X(HighNote,          highNote,            uint8_t,   64,  64,  127, Filter, highNote,            KeyRange,          256, Note,  None,        true)  \
  X(NoteShift,         noteShift,           int8_t,    80,  80,    0, Filter, shift,               KeyRange,          225, List,  NoteShift,   true)  \
  X(Transpose,         transpose,           int8_t,    96,  96,    0, Patch,  shift,               Transpose,         228, List,  Transpose,   false) \
  X(VelocityMin,       velocityMin,         uint8_t,   97,  97,    1, Filter, velocityMin,         Velocity,          223, List,  Velocity,    true)  \
  X(VelocityMax,       velocityMax,         uint8_t,  113, 113,  127, Filter, velocityMax,         Velocity,          224, List,  Velocity,    true)  \
  X(VelocityAdd,       velocityAdd,         int8_t,   129, 129,    0, Filter, velocityAdd,         Velocity,          222, List,  VelocityAdd, true)  \
  X(KeyAftertouch,     keyAftertouchOn,     int32_t,  145, 145,    0, Filter, keyAftertouchOn,     KeyAftertouch,     241, Check, None,        true)  \
  X(ChannelAftertouch, channelAftertouchOn, int32_t,  209, 177,    0, Filter, channelAftertouchOn, ChannelAftertouch, 240, Check, None,        true)  \
  X(PitchBend,         pitchBendOn,         int32_t,  273, 209,    1, Filter, pitchBendOn,         PitchBend,         239, Check, None,        true)  \
  X(Controller1In,     controller[0].in,    uint8_t,  337, 241, 0xFF, Filter, ccMapIn,             ControllerRemaps,  229, List,  Controller,  true)  \
  X(Controller1Out,    controller[0].out,   uint8_t,  353, 257, 0xFF, Filter, ccMapIn,             ControllerRemaps,  230, List,  Controller,  true)  \
  X(Controller2In,     controller[1].in,    uint8_t,  369, 273, 0xFF, Filter, ccMapIn,             ControllerRemaps,  232, List,  Controller,  true)  \
  X(Controller2Out,    controller[1].out,   uint8_t,  385, 289, 0xFF, Filter, ccMapIn,             ControllerRemaps,  233, List,  Controller,  true)  \
  X(Controller3In,     controller[2].in,    uint8_t,  401, 305, 0xFF, Filter, ccMapIn,             ControllerRemaps,  234, List,  Controller,  true)  \
  X(Controller3Out,    controller[2].out,   uint8_t,  417, 321, 0xFF, Filter, ccMapIn,             ControllerRemaps,  235, List,  Controller,  true)  \
  X(SustainPedalOn,    sustainPedalOn,      int32_t,  433, 337,    1, Filter, ccMapIn,             ControllerRemaps,  247, Check, None,        true)  \
  X(SustainPedalCC,    sustainPedalCC,      uint8_t,  497, 369,   64, Filter, ccMapIn,             ControllerRemaps,  238, List,  Controller,  true)  \
  X(VolumeSliderOn,    volumeSliderOn,      int32_t,  513, 385,    1, Filter, ccMapIn,             ControllerRemaps,  245, Check, None,        true)  \
  X(VolumeSliderCC,    volumeSliderCC,      uint8_t,  577, 417,    7, Filter, ccMapIn,             ControllerRemaps,  231, List,  Controller,  true)  \
  X(ModWheelOn,        modWheelOn,          int32_t,  593, 433,    1, Filter, ccMapIn,             ControllerRemaps,  246, Check, None,        true)  \
  X(ModWheelCC,        modWheelCC,          uint8_t,  657, 465,    1, Filter, ccMapIn,             ControllerRemaps,  237, List,  Controller,  true)  \
  X(FilterSwitch,      filterOn,            int32_t, 1217, 897,    0, Filter, slotCount,           FilterSwitch,      221, Check, None,        false) \
  X(Voice,             voice,               uint8_t, 1281, 929, 0xFF, Filter, none,                Program,           236, Voice, Voice,       true)  \
  X(Volume,            volume,              uint8_t, 1297, 945, 0xFF, Filter, none,                Volume,            226, List,  Volume,      true)  \
  X(Pan,               pan,                 uint8_t, 1313, 961,   63, Filter, none,                Pan,               227, List,  Pan,         true)
// clang-format on

enum class FilterField {
#define KORU_FIELD_NAME(name, ...) name,
  KORU_FILTER_FIELDS(KORU_FIELD_NAME)
#undef KORU_FIELD_NAME
};

// The record's side of a row.
struct FilterFieldLayout {
  const char* name;
  size_t at;      // filter 1's element in PatchRecord
  size_t at16;    // and in PatchRecord16
  size_t width;   // bytes of an element; 16 bits in the older record where it is 4 here
  size_t stride;  // from one filter's element to the next; 0 for a patch-wide field
  bool isSigned;
  int32_t initial;
  CopyRule copy;
  size_t live;  // LiveTarget
};

// Where a field goes in the live table: a per-slot array, the slot itself,
// or nowhere (it is sent).
namespace LiveTarget {
using namespace LiveOffset;
inline constexpr size_t none = SIZE_MAX;
}  // namespace LiveTarget

inline constexpr auto kFilterFields = std::to_array<FilterFieldLayout>({
#define KORU_FIELD_LAYOUT(name, member, type, at, at16, initial, copy, live, ...) \
  {#name,                                                                         \
   at,                                                                            \
   at16,                                                                          \
   sizeof(type),                                                                  \
   CopyRule::copy == CopyRule::Patch ? 0 : sizeof(type),                          \
   std::is_signed_v<type>,                                                        \
   initial,                                                                       \
   CopyRule::copy,                                                                \
   LiveTarget::live},
    KORU_FILTER_FIELDS(KORU_FIELD_LAYOUT)
#undef KORU_FIELD_LAYOUT
});
inline constexpr int kFilterFieldCount = int(kFilterFields.size());

constexpr const FilterFieldLayout& LayoutOf(FilterField field) { return kFilterFields[size_t(field)]; }

// The rows agree with the record: each member sits at its offset with its
// width, a filter's array holds one element per filter, a patch-wide field one.
#define KORU_CHECK_FIELD(name, member, type, at, at16, initial, copy, ...)                        \
  static_assert(offsetof(PatchRecord, member) == at, #name);                                      \
  static_assert(sizeof(PatchRecord::member) ==                                                    \
                    (CopyRule::copy == CopyRule::Patch ? sizeof(type) : kFilters * sizeof(type)), \
                #name);
KORU_FILTER_FIELDS(KORU_CHECK_FIELD)
#undef KORU_CHECK_FIELD

namespace FilterFieldChecks {

constexpr bool IsSlotField(size_t offset) {
  for (const LiveSlotField& slot : kLiveSlotFields)
    if (slot.offset == offset) return true;
  return false;
}

// A live field lies in a per-slot array, so slot copy moves it with the
// slot; the switch gives the slot; the rest is sent.
constexpr bool LiveTargetsAreSlots() {
  for (const FilterFieldLayout& field : kFilterFields) {
    const bool ok = field.live == LiveTarget::none || field.live == LiveOffset::slotCount ||
                    (IsSlotField(field.live) && field.copy == CopyRule::Filter) ||
                    (field.live == LiveOffset::shift && field.copy == CopyRule::Patch);
    if (!ok) return false;
  }
  return true;
}
static_assert(LiveTargetsAreSlots(), "a live field outside the slot arrays would not move with its slot");

// Every per-slot array is fed by a field of the record; the controller map's
// count and targets are written with its sources.
constexpr bool EverySlotArrayIsFed() {
  for (const LiveSlotField& slot : kLiveSlotFields) {
    if (slot.offset == LiveOffset::ccMapCount || slot.offset == LiveOffset::ccMapOut) continue;
    bool fed = false;
    for (const FilterFieldLayout& field : kFilterFields) fed = fed || field.live == slot.offset;
    if (!fed) return false;
  }
  return true;
}
static_assert(EverySlotArrayIsFed(), "a slot array that no field of the record feeds");

// Each field once: the rows do not overlap.
constexpr bool Disjoint() {
  for (size_t i = 0; i < kFilterFields.size(); ++i) {
    for (size_t j = 0; j < kFilterFields.size(); ++j) {
      const FilterFieldLayout& a = kFilterFields[i];
      const FilterFieldLayout& b = kFilterFields[j];
      const size_t endA = a.at + (a.stride ? kFilters * a.width : a.width);
      if (i != j && b.at >= a.at && b.at < endA) return false;
    }
  }
  return true;
}
static_assert(Disjoint());

}  // namespace FilterFieldChecks
