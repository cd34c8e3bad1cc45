// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "patch_record.h"
#include "patchbank.h"

namespace {

// Pins the 1360-byte patch record from two sides: where its fields lie, and which bytes a fresh
// patch holds. The layout test walks a table of offsets and sizes next to the real field
// addresses. The InitPatch tests compare a record with bytes built from plain offsets, so a
// mistake in the struct cannot hide itself. The last test works on the global g_patchbank, which
// must be allocated before it is filled and is freed at the end.
struct FieldCase {
  const char* name;
  size_t offset;
  size_t size;
};

// Every field in order; together they must tile the 1360 bytes exactly.
// clang-format off
const FieldCase kFields[] = {
    {"inChannel", 0, 16},         {"outChannel", 16, 16},        {"outPort", 32, 16},
    {"lowNote", 48, 16},          {"highNote", 64, 16},          {"noteShift", 80, 16},
    {"transpose", 96, 1},         {"velocityMin", 97, 16},       {"velocityMax", 113, 16},
    {"velocityAdd", 129, 16},     {"keyAftertouchOn", 145, 64},  {"channelAftertouchOn", 209, 64},
    {"pitchBendOn", 273, 64},     {"controller", 337, 96},       {"sustainPedalOn", 433, 64},
    {"sustainPedalCC", 497, 16},  {"volumeSliderOn", 513, 64},   {"volumeSliderCC", 577, 16},
    {"modWheelOn", 593, 64},      {"modWheelCC", 657, 16},       {"effectVoice", 673, 4},
    {"reserved677", 677, 12},     {"reserved689", 689, 64},      {"effectPort", 753, 4},
    {"effectChannel", 757, 4},    {"reserved761", 761, 8},       {"reserved769", 769, 192},
    {"reserved961", 961, 256},    {"filterOn", 1217, 64},        {"voice", 1281, 16},
    {"volume", 1297, 16},         {"pan", 1313, 16},             {"name", 1329, 31},
};
// clang-format on

TEST(PatchRecordLayout, FieldsTileTheRecord) {
  PatchRecord r{};
  const auto* base = reinterpret_cast<const uint8_t*>(&r);
  // Paired with kFields by index, so both lists need the same order. The static_assert below
  // catches a differing count, but not two swapped entries.
  const void* addresses[] = {r.inChannel,
                             r.outChannel,
                             r.outPort,
                             r.lowNote,
                             r.highNote,
                             r.noteShift,
                             &r.transpose,
                             r.velocityMin,
                             r.velocityMax,
                             r.velocityAdd,
                             r.keyAftertouchOn,
                             r.channelAftertouchOn,
                             r.pitchBendOn,
                             r.controller,
                             r.sustainPedalOn,
                             r.sustainPedalCC,
                             r.volumeSliderOn,
                             r.volumeSliderCC,
                             r.modWheelOn,
                             r.modWheelCC,
                             r.effectVoice,
                             r.reserved677,
                             r.reserved689,
                             r.effectPort,
                             r.effectChannel,
                             r.reserved761,
                             r.reserved769,
                             r.reserved961,
                             r.filterOn,
                             r.voice,
                             r.volume,
                             r.pan,
                             r.name};
  static_assert(std::size(addresses) == std::size(kFields));
  size_t end = 0;
  for (size_t i = 0; i < std::size(kFields); ++i) {
    SCOPED_TRACE(kFields[i].name);
    EXPECT_EQ(size_t(static_cast<const uint8_t*>(addresses[i]) - base), kFields[i].offset);
    // Each field must begin where the one before ended, which exposes padding and overlaps. For
    // example inChannel ends at 0 + 16 = 16, the offset of outChannel.
    EXPECT_EQ(kFields[i].offset, end);
    end = kFields[i].offset + kFields[i].size;
  }
  EXPECT_EQ(end, 1360u);
  // The controller pairs interleave In and Out arrays.
  EXPECT_EQ(size_t(&r.controller[1].in[0] - base), 369u);
  // A pair takes 32 bytes, 16 for in and 16 for out. From 337, controller[1].in is at 337 + 32 =
  // 369 and controller[2].out at 337 + 64 + 16 = 417.
  EXPECT_EQ(size_t(&r.controller[2].out[0] - base), 417u);
}

// The whole initial record as bytes, built from the table of initial values
// independently of InitPatch.
std::array<uint8_t, kPatchRecordSize> ExpectedInitialBytes(int index) {
  // Starts as zeros, so each range not filled below is expected to be zero, such as lowNote and
  // filterOn.
  std::array<uint8_t, kPatchRecordSize> b{};
  auto fill = [&b](size_t at, size_t n, uint8_t v) { std::memset(&b[at], v, n); };
  // Writes 32-bit values low byte first, whatever the host's byte order: 1 becomes 01 00 00 00.
  auto words = [&b](size_t at, size_t count, uint32_t v) {
    for (size_t i = 0; i < count; ++i)
      for (int k = 0; k < 4; ++k) b[at + 4 * i + k] = uint8_t(v >> (8 * k));
  };
  fill(64, 16, 127);
  fill(97, 16, 1);
  fill(113, 16, 127);
  words(273, 16, 1);
  fill(337, 96, 0xFF);
  words(433, 16, 1);
  fill(497, 16, 64);
  words(513, 16, 1);
  fill(577, 16, 7);
  words(593, 16, 1);
  fill(657, 16, 1);
  // One run over effectVoice, reserved677 and reserved689: 673 + 80 = 753, where effectPort
  // begins.
  fill(673, 4 + 12 + 64, 0xFF);
  // Arrays of 16 bytes inside reserved769: this run covers 833 to 880, and the next one 881 to
  // 960, right up to reserved961.
  fill(769 + 4 * 16, 3 * 16, 63);
  fill(769 + 7 * 16, 5 * 16, 127);
  words(961, 64, 1);
  fill(1281, 32, 0xFF);
  fill(1313, 16, 63);
  const std::string name = std::to_string(index + 1) + " Initial Patch";
  // Copied without a terminator; the zero background ends the name and fills the rest of the
  // field.
  std::memcpy(&b[1329], name.data(), name.size());
  return b;
}

TEST(InitPatch, EveryByteForPatchOneAndPatch128) {
  // The first and last index give the shortest and longest number in the name, "1" and "128".
  for (int index : {0, 127}) {
    PatchRecord r;
    std::memset(&r, 0xA5, sizeof r);  // InitPatch must not rely on a clean record
    InitPatch(r, index);
    const auto expected = ExpectedInitialBytes(index);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    for (size_t i = 0; i < kPatchRecordSize; ++i)
      ASSERT_EQ(bytes[i], expected[i]) << "patch " << index + 1 << " byte " << i;
  }
}

TEST(InitPatch, NameRuleAndTerminator) {
  PatchRecord r;
  InitPatch(r, 0);
  EXPECT_STREQ(r.name, "1 Initial Patch");
  InitPatch(r, 127);
  EXPECT_STREQ(r.name, "128 Initial Patch");
  EXPECT_EQ(r.name[30], '\0');
}

TEST(InitAllPatches, NamesEveryPatchOfTheBank) {
  ASSERT_TRUE(AllocPatchbank());
  InitAllPatches();
  for (int i = 0; i < kPatches; ++i) {
    ASSERT_NE(g_patchbank[i], nullptr);
    EXPECT_EQ(std::string(g_patchbank[i]->name), std::to_string(i + 1) + " Initial Patch");
    // filterOn starts at byte 1217, no multiple of four, so the macro gets an aligned copy instead
    // of a reference into the record.
    for (int f = 0; f < kFilters; ++f) EXPECT_EQ(int32_t{g_patchbank[i]->filterOn[f]}, 0);
  }
  FreePatchbank();
  // Freeing must also reset the pointers, so that no stale record can be reached through the
  // global table.
  EXPECT_EQ(g_patchbank[0], nullptr);
}

}  // namespace
