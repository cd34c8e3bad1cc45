// SPDX-License-Identifier: GPL-3.0-or-later
// The starter bank of a new installation: patch 1 plays the whole keyboard,
// three named examples follow, the rest are initial patches. Each filter
// sends a General MIDI program (piano, bass, strings) so that the examples
// sound right on a GM synth.
#include "starter_bank.h"

#include <cstring>

#include <gtest/gtest.h>

#include "bank_fixture.h"

namespace {

// A filter the example switches on, as the patch record must hold it.
struct ExpectedFilter {
  int filter;
  uint8_t lowNote, highNote, outChannel;
  int8_t noteShift;
  uint8_t voice;
};

struct ExpectedPatch {
  int index;
  const char* name;
  std::vector<ExpectedFilter> filters;
  friend void PrintTo(const ExpectedPatch& p, std::ostream* os) { *os << p.name; }
};

// Keys inclusive; middle C = C4 = 60; channel 1 is 0. GM programs 0-based:
// 0 Acoustic Grand Piano, 33 Electric Bass (finger), 48 String Ensemble 1.
const ExpectedPatch kExamples[] = {
    {0, "Full keyboard", {{0, 0, 127, 0, 0, 0}}},
    {1, "Split C4: bass 2, piano 1", {{0, 0, 59, 1, 0, 33}, {1, 60, 127, 0, 0, 0}}},
    {2, "Layer: piano 1, strings 2", {{0, 0, 127, 0, 0, 0}, {1, 0, 127, 1, 0, 48}}},
    {3, "Octave up", {{0, 0, 127, 0, 12, 0}}},
};

class StarterExample : public testing::TestWithParam<ExpectedPatch> {};

// Every byte is that of the initial patch but the switched-on filters' keys,
// channel, shift and voice, and the name: input channel 1, output port 1,
// full velocity, volume not sent.
TEST_P(StarterExample, IsTheInitialPatchWithItsFiltersOnAndItsName) {
  CTestBank bank;
  MakeStarterBank(bank.Pointers());
  const ExpectedPatch& e = GetParam();
  PatchRecord expected{};
  InitPatch(expected, e.index);
  for (const ExpectedFilter& f : e.filters) {
    expected.filterOn[f.filter] = 1;
    expected.lowNote[f.filter] = f.lowNote;
    expected.highNote[f.filter] = f.highNote;
    expected.outChannel[f.filter] = f.outChannel;
    expected.noteShift[f.filter] = f.noteShift;
    expected.voice[f.filter] = f.voice;
  }
  std::memset(expected.name, 0, sizeof expected.name);
  std::strcpy(expected.name, e.name);
  EXPECT_EQ(std::memcmp(&bank[e.index], &expected, sizeof expected), 0);
  EXPECT_EQ(+bank[e.index].inChannel[0], 0);
  EXPECT_EQ(+bank[e.index].outPort[0], 0);
  EXPECT_LE(std::strlen(bank[e.index].name), size_t(kPatchNameMax));
}

INSTANTIATE_TEST_SUITE_P(Examples, StarterExample, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<ExpectedPatch>& info) {
                           return "Patch" + std::to_string(info.param.index + 1);
                         });

TEST(StarterBank, TheOtherPatchesAreInitialPatches) {
  CTestBank bank;
  MakeStarterBank(bank.Pointers());
  for (int i = 4; i < kPatches; ++i) {
    PatchRecord initial{};
    InitPatch(initial, i);
    EXPECT_EQ(std::memcmp(&bank[i], &initial, sizeof initial), 0) << "patch " << i + 1;
  }
}

TEST(StarterBank, EveryRecordIsWrittenWhateverItHeldBefore) {
  CTestBank dirty;
  dirty.SetBytes(std::vector<uint8_t>(kPatchbankFileSize, 0xA5));
  MakeStarterBank(dirty.Pointers());
  CTestBank clean;
  MakeStarterBank(clean.Pointers());
  EXPECT_EQ(dirty.Bytes(), clean.Bytes());
}

}  // namespace
