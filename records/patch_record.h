// SPDX-License-Identifier: GPL-3.0-or-later
// The patch record: one patch of the patchbank, byte for byte the same in
// memory and in the patchbank file. Packed, little-endian, 1360 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

inline constexpr int kFilters = 16;
inline constexpr int kPatches = 128;
inline constexpr int kControllerPairs = 3;
inline constexpr int kEffects = 4;
inline constexpr int kPatchNameMax = 30;  // characters, then a zero byte
inline constexpr uint8_t kOff = 0xFF;

#pragma pack(push, 1)
struct PatchRecord {
  uint8_t inChannel[16];
  uint8_t outChannel[16];
  uint8_t outPort[16];
  uint8_t lowNote[16];
  uint8_t highNote[16];
  int8_t noteShift[16];
  int8_t transpose;
  uint8_t velocityMin[16];
  uint8_t velocityMax[16];
  int8_t velocityAdd[16];
  int32_t keyAftertouchOn[16];
  int32_t channelAftertouchOn[16];
  int32_t pitchBendOn[16];
  struct ControllerPair {
    uint8_t in[16];   // controllerIn[k]: OFF = pair not in use
    uint8_t out[16];  // controllerOut[k]: OFF = block the source
  } controller[3];
  int32_t sustainPedalOn[16];
  uint8_t sustainPedalCC[16];
  int32_t volumeSliderOn[16];
  uint8_t volumeSliderCC[16];
  int32_t modWheelOn[16];
  uint8_t modWheelCC[16];
  uint8_t effectVoice[4];
  uint8_t reserved677[12];
  uint8_t reserved689[4][16];
  uint8_t effectPort[4];
  uint8_t effectChannel[4];
  uint8_t reserved761[8];
  uint8_t reserved769[12][16];
  int32_t reserved961[4][16];
  int32_t filterOn[16];
  uint8_t voice[16];
  uint8_t volume[16];
  uint8_t pan[16];
  char name[31];
};
#pragma pack(pop)

inline constexpr size_t kPatchRecordSize = 1360;
static_assert(sizeof(PatchRecord) == kPatchRecordSize);
// The fields the editor edits are checked by their rows in filter_fields.h;
// these are the others.
static_assert(offsetof(PatchRecord, effectVoice) == 673);
static_assert(offsetof(PatchRecord, reserved677) == 677);
static_assert(offsetof(PatchRecord, reserved689) == 689);
static_assert(offsetof(PatchRecord, effectPort) == 753);
static_assert(offsetof(PatchRecord, effectChannel) == 757);
static_assert(offsetof(PatchRecord, reserved761) == 761);
static_assert(offsetof(PatchRecord, reserved769) == 769);
static_assert(offsetof(PatchRecord, reserved961) == 961);
static_assert(offsetof(PatchRecord, name) == 1329);

// Writes every field with its initial value; the name is "<index+1> Initial
// Patch". index is 0-based.
void InitPatch(PatchRecord& record, int index);
// InitPatch of every patch of g_patchbank, in order.
void InitAllPatches();
