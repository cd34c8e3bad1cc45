// SPDX-License-Identifier: GPL-3.0-or-later
// Resource ids of the filter editor's controls (form 102). Each control's
// object name is "id" and its number, which is how the tests and the
// screenshot command find it.
#pragma once

#include "filter_fields.h"

namespace Ctl {
inline constexpr int kForm = 102;

// The filter buttons "1 " to "16".
inline constexpr int kFirstFilterButton = 202;
inline constexpr int kLastFilterButton = 217;

// Controls that edit a field of the patch record, the voice list and the
// note fields: the id column of filter_fields.h (kInChannel is 218, ...).
#define KORU_FIELD_CONTROL_ID(name, member, type, at, at16, initial, copy, live, action, id, ...) \
  inline constexpr int k##name = id;
KORU_FILTER_FIELDS(KORU_FIELD_CONTROL_ID)
#undef KORU_FIELD_CONTROL_ID

// The other controls.
inline constexpr int kPatchList = 249;
inline constexpr int kPatchName = 253;
inline constexpr int kEffectPG = 267;
// KORU's own: the buttons that learn the low and the high limit from the
// next key played.
inline constexpr int kLearnLowNote = 320;
inline constexpr int kLearnHighNote = 321;

// Labels and group boxes of the filter area, which the filter switch
// enables with its controls.
inline constexpr int kFirstAreaLabel = 294;
inline constexpr int kInChannelLabel = 294;
inline constexpr int kOutChannelLabel = 295;
inline constexpr int kOutPortLabel = 296;
inline constexpr int kLowNoteLabel = 297;
inline constexpr int kHighNoteLabel = 298;
inline constexpr int kNoteShiftLabel = 299;
inline constexpr int kVelocityAddLabel = 300;
inline constexpr int kVelocityMinLabel = 301;
inline constexpr int kVelocityMaxLabel = 302;
inline constexpr int kVolumeLabel = 303;
inline constexpr int kPanLabel = 304;
inline constexpr int kVolumeSliderGroup = 305;
inline constexpr int kModWheelGroup = 306;
inline constexpr int kSustainPedalGroup = 307;
inline constexpr int kControllerGroup = 308;
inline constexpr int kController1InLabel = 309;
inline constexpr int kController2InLabel = 310;
inline constexpr int kController3InLabel = 311;
inline constexpr int kController1OutLabel = 312;
inline constexpr int kController2OutLabel = 313;
inline constexpr int kController3OutLabel = 314;
inline constexpr int kVoiceLabel = 315;
inline constexpr int kLastAreaLabel = 315;
}  // namespace Ctl
