// SPDX-License-Identifier: GPL-3.0-or-later
// The older layouts with 16-bit switches and configuration integers, and the
// conversions between them and the current ones. Used only by the migration
// tools.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config_file.h"
#include "filter_fields.h"
#include "patch_record.h"

#pragma pack(push, 1)
// The same fields in the same order as PatchRecord; only the switch arrays
// and the reserved integers are 16 bits wide.
struct PatchRecord16 {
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
  int16_t keyAftertouchOn[16];
  int16_t channelAftertouchOn[16];
  int16_t pitchBendOn[16];
  PatchRecord::ControllerPair controller[3];
  int16_t sustainPedalOn[16];
  uint8_t sustainPedalCC[16];
  int16_t volumeSliderOn[16];
  uint8_t volumeSliderCC[16];
  int16_t modWheelOn[16];
  uint8_t modWheelCC[16];
  uint8_t effectVoice[4];
  uint8_t reserved677[12];
  uint8_t reserved689[4][16];
  uint8_t effectPort[4];
  uint8_t effectChannel[4];
  uint8_t reserved761[8];
  uint8_t reserved769[12][16];
  int16_t reserved961[4][16];
  int16_t filterOn[16];
  uint8_t voice[16];
  uint8_t volume[16];
  uint8_t pan[16];
  char name[31];
};

struct ControllerRoute16 {
  int16_t on;
  uint8_t inChannel;
  uint8_t outChannel;
  uint16_t outPort;
  uint8_t controller;
};

struct ConfigFile16 {
  int16_t voiceSetIndex[256];
  int16_t panicWithNotes[256];
  ControllerRoute16 routes[2];
};
#pragma pack(pop)

inline constexpr size_t kPatchRecord16Size = 1008;
inline constexpr size_t kConfigFile16Size = 1038;
static_assert(sizeof(PatchRecord16) == kPatchRecord16Size);
static_assert(sizeof(ControllerRoute16) == 7);
static_assert(sizeof(ConfigFile16) == kConfigFile16Size);
// The fields the editor edits at their older offsets (filter_fields.h), with
// 16-bit switches; then the others.
#define KORU_CHECK_FIELD16(name, member, type, at, at16, initial, copy, ...)                                \
  static_assert(offsetof(PatchRecord16, member) == at16, #name);                                            \
  static_assert(sizeof(PatchRecord16::member) == sizeof(PatchRecord::member) / (sizeof(type) == 4 ? 2 : 1), \
                #name);
KORU_FILTER_FIELDS(KORU_CHECK_FIELD16)
#undef KORU_CHECK_FIELD16
static_assert(offsetof(PatchRecord16, effectVoice) == 481);
static_assert(offsetof(PatchRecord16, reserved677) == 485);
static_assert(offsetof(PatchRecord16, reserved689) == 497);
static_assert(offsetof(PatchRecord16, effectPort) == 561);
static_assert(offsetof(PatchRecord16, effectChannel) == 565);
static_assert(offsetof(PatchRecord16, reserved761) == 569);
static_assert(offsetof(PatchRecord16, reserved769) == 577);
static_assert(offsetof(PatchRecord16, reserved961) == 769);
static_assert(offsetof(PatchRecord16, name) == 977);
static_assert(offsetof(ConfigFile16, panicWithNotes) == 512);
static_assert(offsetof(ConfigFile16, routes) == 1024);
static_assert(offsetof(ConfigFile16, routes[1]) == 1031);
static_assert(offsetof(ControllerRoute16, outPort) == 4);
static_assert(offsetof(ControllerRoute16, controller) == 6);

// 32 to 16 bits: every integer keeps its low 16 bits; bytes are copied.
void NarrowPatch(const PatchRecord& from, PatchRecord16& to);
void NarrowConfig(const ConfigFile& from, ConfigFile16& to);
// 16 to 32 bits: switches, reserved integers, set indexes, panic flags and
// route on are sign-extended, route outPort is zero-extended.
void WidenPatch(const PatchRecord16& from, PatchRecord& to);
void WidenConfig(const ConfigFile16& from, ConfigFile& to);
