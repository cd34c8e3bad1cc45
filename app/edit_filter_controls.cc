#include "edit_filter_controls.h"

#include "patch_record_fields.h"

namespace {

// Field access by member: byte arrays, signed byte arrays and switches.
template <auto Member>
int Get(const PatchRecord& patch, int filter) {
  return ReadElement<Member>(patch, filter);
}
template <auto Member>
void Set(PatchRecord& patch, int filter, int value) {
  WriteElement<Member>(patch, filter, static_cast<RecordElement<Member>>(value));
}
template <int Pair, bool In>
int GetPair(const PatchRecord& patch, int filter) {
  return In ? patch.controller[Pair].in[filter] : patch.controller[Pair].out[filter];
}
template <int Pair, bool In>
void SetPair(PatchRecord& patch, int filter, int value) {
  (In ? patch.controller[Pair].in : patch.controller[Pair].out)[filter] = static_cast<uint8_t>(value);
}
int GetTranspose(const PatchRecord& patch, int) { return patch.transpose; }
void SetTranspose(PatchRecord& patch, int, int value) { patch.transpose = static_cast<int8_t>(value); }

using K = ControlKind;
using L = ListKind;
using A = FieldAction;

constexpr std::array<FieldControl, kFieldControlCount> kControls{{
    {228, nullptr, K::List, L::Transpose, GetTranspose, SetTranspose, A::Transpose, false},
    {221, "Filter S&witch On/Off", K::Check, L::Channel, Get<&PatchRecord::filterOn>,
     Set<&PatchRecord::filterOn>, A::FilterSwitch, false},
    {218, nullptr, K::List, L::Channel, Get<&PatchRecord::inChannel>, Set<&PatchRecord::inChannel>,
     A::InChannel, true},
    {219, nullptr, K::List, L::Channel, Get<&PatchRecord::outChannel>, Set<&PatchRecord::outChannel>,
     A::OutChannel, true},
    {220, nullptr, K::List, L::Channel, Get<&PatchRecord::outPort>, Set<&PatchRecord::outPort>,
     A::OutPort, true},
    {225, nullptr, K::List, L::NoteShift, Get<&PatchRecord::noteShift>, Set<&PatchRecord::noteShift>,
     A::KeyRange, true},
    {222, nullptr, K::List, L::VelocityAdd, Get<&PatchRecord::velocityAdd>,
     Set<&PatchRecord::velocityAdd>, A::Velocity, true},
    {223, nullptr, K::List, L::Velocity, Get<&PatchRecord::velocityMin>, Set<&PatchRecord::velocityMin>,
     A::Velocity, true},
    {224, nullptr, K::List, L::Velocity, Get<&PatchRecord::velocityMax>, Set<&PatchRecord::velocityMax>,
     A::Velocity, true},
    {226, nullptr, K::List, L::Volume, Get<&PatchRecord::volume>, Set<&PatchRecord::volume>, A::Volume,
     true},
    {227, nullptr, K::List, L::Pan, Get<&PatchRecord::pan>, Set<&PatchRecord::pan>, A::Pan, true},
    {239, "Pitch &Bend", K::Check, L::Channel, Get<&PatchRecord::pitchBendOn>,
     Set<&PatchRecord::pitchBendOn>, A::PitchBend, true},
    {240, "Ch. &Aftertouch", K::Check, L::Channel, Get<&PatchRecord::channelAftertouchOn>,
     Set<&PatchRecord::channelAftertouchOn>, A::ChannelAftertouch, true},
    {241, "&Key. Aftertouch", K::Check, L::Channel, Get<&PatchRecord::keyAftertouchOn>,
     Set<&PatchRecord::keyAftertouchOn>, A::KeyAftertouch, true},
    {245, "On / Off", K::Check, L::Channel, Get<&PatchRecord::volumeSliderOn>,
     Set<&PatchRecord::volumeSliderOn>, A::ControllerRemaps, true},
    {231, nullptr, K::List, L::Controller, Get<&PatchRecord::volumeSliderCC>,
     Set<&PatchRecord::volumeSliderCC>, A::ControllerRemaps, true},
    {246, "On / Off", K::Check, L::Channel, Get<&PatchRecord::modWheelOn>, Set<&PatchRecord::modWheelOn>,
     A::ControllerRemaps, true},
    {237, nullptr, K::List, L::Controller, Get<&PatchRecord::modWheelCC>, Set<&PatchRecord::modWheelCC>,
     A::ControllerRemaps, true},
    {247, "On / Off", K::Check, L::Channel, Get<&PatchRecord::sustainPedalOn>,
     Set<&PatchRecord::sustainPedalOn>, A::ControllerRemaps, true},
    {238, nullptr, K::List, L::Controller, Get<&PatchRecord::sustainPedalCC>,
     Set<&PatchRecord::sustainPedalCC>, A::ControllerRemaps, true},
    {229, nullptr, K::List, L::Controller, GetPair<0, true>, SetPair<0, true>, A::ControllerRemaps, true},
    {232, nullptr, K::List, L::Controller, GetPair<1, true>, SetPair<1, true>, A::ControllerRemaps, true},
    {234, nullptr, K::List, L::Controller, GetPair<2, true>, SetPair<2, true>, A::ControllerRemaps, true},
    {230, nullptr, K::List, L::Controller, GetPair<0, false>, SetPair<0, false>, A::ControllerRemaps, true},
    {233, nullptr, K::List, L::Controller, GetPair<1, false>, SetPair<1, false>, A::ControllerRemaps, true},
    {235, nullptr, K::List, L::Controller, GetPair<2, false>, SetPair<2, false>, A::ControllerRemaps, true},
}};

constexpr std::array<AreaLabel, kFilterAreaLabelCount> kAreaLabels{{
    {294, "&In channel", 218, false},
    {295, "Out &channel", 219, false},
    {296, "O&ut port", 220, false},
    {297, "&- Low note", 255, false},
    {298, "&+ High note", 256, false},
    {299, "Shift n&ote", 225, false},
    {300, "Velo. a&dd", 222, false},
    {301, "Velo. mi&n", 223, false},
    {302, "Velo. ma&x", 224, false},
    {303, "&< Volume", 226, false},
    {304, "Pano&rama", 227, false},
    {305, "Volume slider", 0, true},
    {306, "Mod. wheel ", 0, true},
    {307, "Sustain pedal", 0, true},
    {308, "Controller 1 - 3", 0, true},
    {309, "In 1", 229, false},
    {310, "In 2", 232, false},
    {311, "In 3", 234, false},
    {312, "Out 1", 230, false},
    {313, "Out 2", 233, false},
    {314, "Out 3", 235, false},
    {315, "&Voice ", 236, false},
}};

}  // namespace

std::span<const FieldControl, kFieldControlCount> FieldControls() { return kControls; }

int FieldRow(int id) {
  for (int row = 0; row < kFieldControlCount; ++row) {
    if (kControls[row].id == id) return row;
  }
  return -1;
}

std::span<const AreaLabel, kFilterAreaLabelCount> FilterAreaLabels() { return kAreaLabels; }
