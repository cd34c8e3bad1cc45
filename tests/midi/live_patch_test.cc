// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying a patch record into the live table.
#include "engine_fixture.h"

namespace {

namespace O = LiveOffset;

class LivePatchTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SavePort("Out_", 0, "A");
    StartAndOpen({{}, {"A"}});
    InitPatch(patch, 0);
  }

  PatchRecord patch;
};

TEST_F(LivePatchTest, FilterFieldsReachTheFiltersSlot) {
  patch.filterOn[4] = patch.filterOn[7] = 1;
  const int f = 7, s = 1;
  patch.inChannel[f] = 2;
  patch.outChannel[f] = 3;
  patch.outPort[f] = 4;
  patch.lowNote[f] = 36;
  patch.highNote[f] = 84;
  patch.noteShift[f] = -12;
  patch.transpose = 3;
  patch.velocityMin[f] = 20;
  patch.velocityMax[f] = 110;
  patch.velocityAdd[f] = -10;
  patch.keyAftertouchOn[f] = 1;
  patch.channelAftertouchOn[f] = 1;
  patch.pitchBendOn[f] = 0;
  LoadPatchLive(*engine, patch);
  ASSERT_EQ(engine->SlotOfFilter(f), s);
  struct Field {
    size_t offset;
    uint32_t value;
    bool word;
  };
  for (const Field& e : {Field{SlotByte(O::inChannel, s), 2, false},
                         {SlotByte(O::outChannel, s), 3, false},
                         {SlotWord(O::outPort, s), 4, true},
                         {SlotByte(O::lowNote, s), 36, false},
                         {SlotByte(O::highNote, s), 84, false},
                         {SlotByte(O::shift, s), uint8_t(-9), false},
                         {SlotByte(O::velocityMin, s), 20, false},
                         {SlotByte(O::velocityMax, s), 110, false},
                         {SlotByte(O::velocityAdd, s), uint8_t(-10), false},
                         {SlotWord(O::keyAftertouchOn, s), 1, true},
                         {SlotWord(O::channelAftertouchOn, s), 1, true},
                         {SlotWord(O::pitchBendOn, s), 0, true}})
    EXPECT_EQ(e.word ? Word(e.offset) : Byte(e.offset), e.value) << e.offset;
  EXPECT_EQ(engine->Transpose(), 3);
}

TEST_F(LivePatchTest, FilterFieldsGiveOrTakeTheSlotByTheSwitch) {
  for (int f : {0, 1, 2}) patch.filterOn[f] = 1;
  LoadPatchLive(*engine, patch);
  patch.outChannel[2] = 9;
  SetFilterLiveFields(*engine, patch, 2);  // on and holding a slot: keeps it
  EXPECT_EQ(engine->SlotOfFilter(2), 2);
  EXPECT_EQ(Byte(SlotByte(O::outChannel, 2)), 9);
  patch.filterOn[0] = 0;
  SetFilterLiveFields(*engine, patch, 0);  // off: gives it up, the last slot moves in
  EXPECT_EQ(engine->SlotOfFilter(0), -1);
  EXPECT_EQ(engine->FilterOfSlot(0), 2);
  EXPECT_EQ(Byte(SlotByte(O::outChannel, 0)), 9);
  patch.filterOn[5] = 1;
  SetFilterLiveFields(*engine, patch, 5);  // on without a slot: appended
  EXPECT_EQ(engine->SlotOfFilter(5), 2);
  Sent();
  SendFilterInitials(*engine, patch, 0);  // off: nothing
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(engine->SlotCount(), 3);
}

TEST_F(LivePatchTest, LoadingAPatchLeavesThePatchIndependentSettingsAlone) {
  engine->SetMasterChannel(4);
  engine->SetPanicController(kNone);
  engine->SetControllerRouter(1, 1, 74, 4, 5, 0);
  engine->SetNotifyWindow(0x99);
  const auto* bytes = reinterpret_cast<const uint8_t*>(Table());
  const std::vector<uint8_t> head(bytes, bytes + O::slotCount);
  patch.filterOn[3] = 1;
  LoadPatchLive(*engine, patch);
  InitPatch(patch, 1);
  LoadPatchLive(*engine, patch);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + O::slotCount), head);
  EXPECT_EQ(engine->SlotCount(), 0);  // every filter off: an empty table
}

TEST_F(LivePatchTest, OutOfRangeFiltersAreIgnored) {
  patch.filterOn[0] = 1;
  LoadPatchLive(*engine, patch);
  Sent();
  for (int f : {-1, 16}) {
    SetFilterLiveFields(*engine, patch, f);
    RebuildControllerRemaps(*engine, patch, f);
    SendFilterInitials(*engine, patch, f);
    UpdateFilterLive(*engine, patch, f);
  }
  EXPECT_EQ(engine->SlotCount(), 1);
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
