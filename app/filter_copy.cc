// SPDX-License-Identifier: GPL-3.0-or-later
#include "filter_copy.h"

#include "patch_record_fields.h"

namespace {

// Copies one filter's settings from a slot in one patch record to a slot in another. The listed
// members go through a fold expression, one read and one write per member in list order; the
// controller pairs follow in a loop. Filter indices are not checked before they are used.
template <auto... Members>
void CopyMembers(const PatchRecord& from, int fromFilter, PatchRecord& to, int toFilter) {
  (WriteElement<Members>(to, toFilter, ReadElement<Members>(from, fromFilter)), ...);
}

}  // namespace

void CopyFilterFields(const PatchRecord& from, int fromFilter, PatchRecord& to, int toFilter) {
  CopyMembers<&PatchRecord::filterOn, &PatchRecord::inChannel, &PatchRecord::outChannel,
              &PatchRecord::outPort, &PatchRecord::sustainPedalOn, &PatchRecord::sustainPedalCC,
              &PatchRecord::channelAftertouchOn, &PatchRecord::keyAftertouchOn, &PatchRecord::pitchBendOn,
              &PatchRecord::lowNote, &PatchRecord::highNote, &PatchRecord::noteShift,
              &PatchRecord::velocityAdd, &PatchRecord::velocityMin, &PatchRecord::velocityMax,
              &PatchRecord::pan, &PatchRecord::volume, &PatchRecord::voice, &PatchRecord::volumeSliderOn,
              &PatchRecord::volumeSliderCC, &PatchRecord::modWheelOn, &PatchRecord::modWheelCC>(
      from, fromFilter, to, toFilter);
  // Here the filter index lies inside each pair, so these arrays need their own loop and cannot
  // join the member list.
  for (int pair = 0; pair < kControllerPairs; ++pair) {
    to.controller[pair].in[toFilter] = from.controller[pair].in[fromFilter];
    to.controller[pair].out[toFilter] = from.controller[pair].out[fromFilter];
  }
}
