// SPDX-License-Identifier: GPL-3.0-or-later
// The older 16-bit layouts and the conversions to and from them, checked at
// the byte offsets of the older record table.
#include "older_layouts.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "temp_folder.h"

namespace {

// Fills records with known bytes, runs the narrowing or widening conversion and compares the
// result at raw byte offsets, so that a misplaced field shows even if both conversions agree with
// each other. Two hand-written tables carry the expectations: kMoved samples single positions, and
// kRuns covers the records from end to end. Narrowing keeps the low 16 bits of an integer;
// widening a patch extends the sign. The configuration tables get the same treatment with literal
// offsets.
const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }
// Put together from single bytes, low one first, so odd offsets such as 145 work.
uint16_t U16At(const void* p, size_t at) { return uint16_t(Bytes(p)[at] | Bytes(p)[at + 1] << 8); }
// memcpy avoids an unaligned read; the value comes out in the machine's byte order, so the
// expected numbers assume little-endian.
uint32_t U32At(const void* p, size_t at) {
  uint32_t v;
  std::memcpy(&v, Bytes(p) + at, 4);
  return v;
}

// (32-bit offset, 16-bit offset) of the first element of every integer array
// and of a byte field after it.
struct Moved {
  size_t offset32;
  size_t offset16;
  bool integer;
};
// Each array of 16 integers before a field moves it 32 bytes forward: 209 becomes 177 after one
// array and 273 becomes 209 after two. The 64 integers at 961 take off 128, which is why 1217
// lands on 897.
constexpr Moved kMoved[] = {
    {145, 145, true},   {209, 177, true},   {273, 209, true},  {337, 241, false}, {433, 337, true},
    {497, 369, false},  {513, 385, true},   {577, 417, false}, {593, 433, true},  {657, 465, false},
    {673, 481, false},  {677, 485, false},  {689, 497, false}, {753, 561, false}, {757, 565, false},
    {761, 569, false},  {769, 577, false},  {961, 769, true},  {1217, 897, true}, {1281, 929, false},
    {1313, 961, false}, {1329, 977, false},
};

TEST(OlderLayouts, NarrowingMovesEveryFieldToItsOlderOffset) {
  PatchRecord wide{};
  auto* wideBytes = reinterpret_cast<uint8_t*>(&wide);
  for (const auto& field : kMoved) {
    if (field.integer) {
      // The upper half must vanish and the lower half names its source: offset 209 holds
      // 0xABCD00D1, and 0x00D1 is expected at 177.
      const uint32_t value = 0xABCD0000u | uint32_t(field.offset32);
      std::memcpy(wideBytes + field.offset32, &value, 4);
    } else {
      wideBytes[field.offset32] = uint8_t(field.offset16);
    }
  }
  PatchRecord16 narrow{};
  NarrowPatch(wide, narrow);
  for (const auto& field : kMoved) {
    if (field.integer)
      EXPECT_EQ(U16At(&narrow, field.offset16), uint16_t(field.offset32)) << field.offset32;
    else
      EXPECT_EQ(Bytes(&narrow)[field.offset16], uint8_t(field.offset16)) << field.offset32;
  }
}

TEST(OlderLayouts, WideningSignExtendsSwitchesAndReservedIntegers) {
  PatchRecord16 narrow{};
  auto* narrowBytes = reinterpret_cast<uint8_t*>(&narrow);
  narrowBytes[145] = narrowBytes[146] = 0xFF;  // keyAftertouchOn[0] = 0xFFFF
  narrowBytes[897 + 30] = 0x01;                // filterOn[15] = 1
  narrowBytes[769 + 126] = 0x00;               // reserved961[3][15] = 0x8000
  narrowBytes[769 + 127] = 0x80;
  // Bit 15 decides the sign, not bit 7, so 0x00FF has to stay 255.
  narrowBytes[209 + 2] = 0xFF;  // pitchBendOn[1] = 0x00FF
  PatchRecord wide{};
  WidenPatch(narrow, wide);
  EXPECT_EQ(U32At(&wide, 145), 0xFFFFFFFFu);
  // The unary plus passes a copy, since EXPECT_EQ binds references and this field lies at an odd
  // offset.
  EXPECT_EQ(+wide.keyAftertouchOn[0], -1);
  EXPECT_EQ(U32At(&wide, 1217 + 60), 1u);
  EXPECT_EQ(U32At(&wide, 961 + 252), 0xFFFF8000u);
  EXPECT_EQ(U32At(&wide, 273 + 4), 0x000000FFu);
}

TEST(OlderLayouts, NarrowThenWidenRestoresRecordsWithPlainSwitches) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    PatchRecord original{};
    const auto noise = PatternBytes(sizeof original, seed);
    std::memcpy(&original, noise.data(), sizeof original);
    // Noise in these integers would lose its upper half when narrowed, so they get 0 or 1, which
    // survive both ways. A noise byte of 0x05 turns on key aftertouch and pitch bend and leaves
    // the other five switches off.
    for (int f = 0; f < kFilters; ++f) {
      const uint8_t bits = noise[f];
      original.keyAftertouchOn[f] = bits & 1;
      original.channelAftertouchOn[f] = bits >> 1 & 1;
      original.pitchBendOn[f] = bits >> 2 & 1;
      original.sustainPedalOn[f] = bits >> 3 & 1;
      original.volumeSliderOn[f] = bits >> 4 & 1;
      original.modWheelOn[f] = bits >> 5 & 1;
      original.filterOn[f] = bits >> 6 & 1;
      for (int a = 0; a < 4; ++a) original.reserved961[a][f] = 1;
    }
    PatchRecord16 narrow{};
    NarrowPatch(original, narrow);
    PatchRecord back{};
    // A filler other than zero exposes bytes that WidenPatch fails to write.
    std::memset(&back, 0x5A, sizeof back);
    WidenPatch(narrow, back);
    EXPECT_EQ(std::memcmp(&original, &back, sizeof back), 0) << "seed " << seed;
  }
}

// The older record as runs written by hand: bytes copied unchanged, or
// 32-bit integers that are 16 bits wide there. Together they tile both.
struct LayoutRun {
  size_t offset32;
  size_t offset16;
  size_t count;  // bytes, or integers
  bool integers;
};
// Each run starts where the one before it ends, in both columns. They finish at 1360 and 1008; the
// difference of 352 is two bytes for each of the 176 integers.
constexpr LayoutRun kRuns[] = {
    {0, 0, 145, false},    {145, 145, 16, true},   {209, 177, 16, true},   {273, 209, 16, true},
    {337, 241, 96, false}, {433, 337, 16, true},   {497, 369, 16, false},  {513, 385, 16, true},
    {577, 417, 16, false}, {593, 433, 16, true},   {657, 465, 304, false}, {961, 769, 64, true},
    {1217, 897, 16, true}, {1281, 929, 79, false},
};

TEST(OlderLayouts, NarrowedRecordIsTheOlderLayoutByteForByte) {
  PatchRecord wide;
  const auto noise = PatternBytes(sizeof wide, 7);
  std::memcpy(&wide, noise.data(), sizeof wide);
  std::vector<uint8_t> expected(kPatchRecord16Size, 0);
  for (const LayoutRun& run : kRuns) {
    if (!run.integers) {
      std::memcpy(&expected[run.offset16], &noise[run.offset32], run.count);
      continue;
    }
    for (size_t i = 0; i < run.count; ++i) {  // the low half of each little-endian word
      // Integer 3 of the run at 145 takes noise bytes 157 and 158 to bytes 151 and 152.
      expected[run.offset16 + 2 * i] = noise[run.offset32 + 4 * i];
      expected[run.offset16 + 2 * i + 1] = noise[run.offset32 + 4 * i + 1];
    }
  }
  PatchRecord16 narrow;
  std::memset(&narrow, 0x5A, sizeof narrow);
  NarrowPatch(wide, narrow);
  const auto* bytes = Bytes(&narrow);
  // Stops at the first wrong byte, since one shifted field would make most later bytes differ as
  // well.
  for (size_t i = 0; i < kPatchRecord16Size; ++i) ASSERT_EQ(bytes[i], expected[i]) << "byte " << i;
}

TEST(OlderLayouts, WidenedRecordIsTheCurrentLayoutByteForByte) {
  PatchRecord16 narrow;
  const auto noise = PatternBytes(sizeof narrow, 9);
  std::memcpy(&narrow, noise.data(), sizeof narrow);
  std::vector<uint8_t> expected(kPatchRecordSize, 0);
  for (const LayoutRun& run : kRuns) {
    if (!run.integers) {
      std::memcpy(&expected[run.offset32], &noise[run.offset16], run.count);
      continue;
    }
    for (size_t i = 0; i < run.count; ++i) {  // sign-extended
      const uint8_t high = noise[run.offset16 + 2 * i + 1];
      // The top bit of the high byte fills the upper half: bytes 34 92 become 34 92 FF FF, and 34
      // 12 become 34 12 00 00.
      const uint8_t sign = high & 0x80 ? 0xFF : 0x00;
      const uint8_t word[4] = {noise[run.offset16 + 2 * i], high, sign, sign};
      std::memcpy(&expected[run.offset32 + 4 * i], word, 4);
    }
  }
  PatchRecord wide;
  std::memset(&wide, 0x5A, sizeof wide);
  WidenPatch(narrow, wide);
  const auto* bytes = Bytes(&wide);
  for (size_t i = 0; i < kPatchRecordSize; ++i) ASSERT_EQ(bytes[i], expected[i]) << "byte " << i;
}

TEST(OlderLayouts, ConfigNarrowKeepsLowBitsAndWidenExtendsByKind) {
  ConfigFile wide{};
  wide.voiceSetIndex[3] = 0x00012345;
  wide.panicWithNotes[255] = -1;
  wide.routes[1] = ControllerRoute{1, 4, 5, 0x10002, 7};
  ConfigFile16 narrow{};
  NarrowConfig(wide, narrow);
  EXPECT_EQ(U16At(&narrow, 6), 0x2345);
  EXPECT_EQ(U16At(&narrow, 512 + 510), 0xFFFF);
  // A route takes 7 bytes here, 2 + 1 + 1 + 2 + 1, so routes[1] starts at 1024 + 7 = 1031.
  EXPECT_EQ(U16At(&narrow, 1031), 1);
  EXPECT_EQ(Bytes(&narrow)[1033], 4);
  EXPECT_EQ(Bytes(&narrow)[1034], 5);
  // 0x10002 does not fit into 16 bits and keeps only its low half, 2.
  EXPECT_EQ(U16At(&narrow, 1035), 2);
  EXPECT_EQ(Bytes(&narrow)[1037], 7);

  ConfigFile16 old{};
  auto* o = reinterpret_cast<uint8_t*>(&old);
  o[0] = o[1] = 0xFF;        // set index -1
  o[1024] = o[1025] = 0xFF;  // route 1 on 0xFFFF
  o[1028] = o[1029] = 0xFF;  // route 1 port 0xFFFF
  ConfigFile back{};
  WidenConfig(old, back);
  EXPECT_EQ(+back.voiceSetIndex[0], -1);
  EXPECT_EQ(U32At(&back, 2048), 0xFFFFFFFFu);
  // Unlike the set index and the route's first value, this one is widened without its sign, so
  // 0xFFFF becomes 65535 and not -1.
  EXPECT_EQ(U32At(&back, 2054), 65535u);
}

}  // namespace
