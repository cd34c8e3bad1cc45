// SPDX-License-Identifier: GPL-3.0-or-later
#include "edit_filter_controls.h"

#include "patch_record_fields.h"

namespace {

// Field access by member: byte arrays, signed byte arrays and switches.
template <auto Member>
int Get(const PatchRecord& patch, int filter) {
  // Returning int for each field type gives the instances one common signature, so they fit the
  // plain function pointer FieldControl::get.
  return ReadElement<Member>(patch, filter);
}
template <auto Member>
void Set(PatchRecord& patch, int filter, int value) {
  // The cast narrows without a range check, so the caller has to pass a value that the field's
  // element type can hold.
  WriteElement<Member>(patch, filter, static_cast<RecordElement<Member>>(value));
}
// The controller numbers sit in a nested array that a single member pointer cannot name, hence the
// index and side as template arguments. GetPair<1, false> reads controller[1].out[filter], the Out
// list of Controller 2.
template <int Pair, bool In>
int GetPair(const PatchRecord& patch, int filter) {
  return In ? patch.controller[Pair].in[filter] : patch.controller[Pair].out[filter];
}
// The conditional yields the array inside the patch itself, not a copy, so the assignment changes
// the record. The cast keeps the low eight bits: 256 would be stored as 0.
template <int Pair, bool In>
void SetPair(PatchRecord& patch, int filter, int value) {
  (In ? patch.controller[Pair].in : patch.controller[Pair].out)[filter] = static_cast<uint8_t>(value);
}
// Transpose belongs to the whole patch. The filter argument is there to match the signature of the
// table and is ignored.
int GetTranspose(const PatchRecord& patch, int) { return patch.transpose; }
void SetTranspose(PatchRecord& patch, int, int value) { patch.transpose = static_cast<int8_t>(value); }

using K = ControlKind;
using L = ListKind;
using A = FieldAction;

// The position of a row is the index that FieldRow returns and that the form uses for
// m_fieldControls and m_form.field, so these have to stay in step. The array size is fixed: a row
// too many does not compile, but a row too few leaves a zeroed entry with null functions. Check
// rows name a list only to fill the column. The last column is false for the filter switch, which
// must stay usable while the filter is off, and for the patch-wide transpose.
constexpr std::array<FieldControl, kFieldControlCount> kControls{{
    {Ctl::kTranspose, K::List, L::Transpose, GetTranspose, SetTranspose, A::Transpose, false},
    {Ctl::kFilterSwitch, K::Check, L::Channel, Get<&PatchRecord::filterOn>, Set<&PatchRecord::filterOn>,
     A::FilterSwitch, false},
    {Ctl::kInChannel, K::List, L::Channel, Get<&PatchRecord::inChannel>, Set<&PatchRecord::inChannel>,
     A::InChannel, true},
    {Ctl::kOutChannel, K::List, L::Channel, Get<&PatchRecord::outChannel>, Set<&PatchRecord::outChannel>,
     A::OutChannel, true},
    {Ctl::kOutPort, K::List, L::Channel, Get<&PatchRecord::outPort>, Set<&PatchRecord::outPort>, A::OutPort,
     true},
    {Ctl::kNoteShift, K::List, L::NoteShift, Get<&PatchRecord::noteShift>, Set<&PatchRecord::noteShift>,
     A::KeyRange, true},
    {Ctl::kVelocityAdd, K::List, L::VelocityAdd, Get<&PatchRecord::velocityAdd>,
     Set<&PatchRecord::velocityAdd>, A::Velocity, true},
    {Ctl::kVelocityMin, K::List, L::Velocity, Get<&PatchRecord::velocityMin>, Set<&PatchRecord::velocityMin>,
     A::Velocity, true},
    {Ctl::kVelocityMax, K::List, L::Velocity, Get<&PatchRecord::velocityMax>, Set<&PatchRecord::velocityMax>,
     A::Velocity, true},
    {Ctl::kVolume, K::List, L::Volume, Get<&PatchRecord::volume>, Set<&PatchRecord::volume>, A::Volume, true},
    {Ctl::kPan, K::List, L::Pan, Get<&PatchRecord::pan>, Set<&PatchRecord::pan>, A::Pan, true},
    {Ctl::kPitchBend, K::Check, L::Channel, Get<&PatchRecord::pitchBendOn>, Set<&PatchRecord::pitchBendOn>,
     A::PitchBend, true},
    {Ctl::kChannelAftertouch, K::Check, L::Channel, Get<&PatchRecord::channelAftertouchOn>,
     Set<&PatchRecord::channelAftertouchOn>, A::ChannelAftertouch, true},
    {Ctl::kKeyAftertouch, K::Check, L::Channel, Get<&PatchRecord::keyAftertouchOn>,
     Set<&PatchRecord::keyAftertouchOn>, A::KeyAftertouch, true},
    {Ctl::kVolumeSliderOn, K::Check, L::Channel, Get<&PatchRecord::volumeSliderOn>,
     Set<&PatchRecord::volumeSliderOn>, A::ControllerRemaps, true},
    {Ctl::kVolumeSliderCC, K::List, L::Controller, Get<&PatchRecord::volumeSliderCC>,
     Set<&PatchRecord::volumeSliderCC>, A::ControllerRemaps, true},
    {Ctl::kModWheelOn, K::Check, L::Channel, Get<&PatchRecord::modWheelOn>, Set<&PatchRecord::modWheelOn>,
     A::ControllerRemaps, true},
    {Ctl::kModWheelCC, K::List, L::Controller, Get<&PatchRecord::modWheelCC>, Set<&PatchRecord::modWheelCC>,
     A::ControllerRemaps, true},
    {Ctl::kSustainPedalOn, K::Check, L::Channel, Get<&PatchRecord::sustainPedalOn>,
     Set<&PatchRecord::sustainPedalOn>, A::ControllerRemaps, true},
    {Ctl::kSustainPedalCC, K::List, L::Controller, Get<&PatchRecord::sustainPedalCC>,
     Set<&PatchRecord::sustainPedalCC>, A::ControllerRemaps, true},
    {Ctl::kController1In, K::List, L::Controller, GetPair<0, true>, SetPair<0, true>, A::ControllerRemaps,
     true},
    {Ctl::kController2In, K::List, L::Controller, GetPair<1, true>, SetPair<1, true>, A::ControllerRemaps,
     true},
    {Ctl::kController3In, K::List, L::Controller, GetPair<2, true>, SetPair<2, true>, A::ControllerRemaps,
     true},
    {Ctl::kController1Out, K::List, L::Controller, GetPair<0, false>, SetPair<0, false>, A::ControllerRemaps,
     true},
    {Ctl::kController2Out, K::List, L::Controller, GetPair<1, false>, SetPair<1, false>, A::ControllerRemaps,
     true},
    {Ctl::kController3Out, K::List, L::Controller, GetPair<2, false>, SetPair<2, false>, A::ControllerRemaps,
     true},
}};

}  // namespace

// The count is part of the span's type, so callers can loop to kFieldControlCount without asking
// for the size.
std::span<const FieldControl, kFieldControlCount> FieldControls() { return kControls; }

// Searches from the top and returns the first match, so an id must appear in one row only.
int FieldRow(int id) {
  for (int row = 0; row < kFieldControlCount; ++row) {
    if (kControls[row].id == id) return row;
  }
  // Not a valid index: callers that use the result directly must pass an id that has a row.
  return -1;
}
