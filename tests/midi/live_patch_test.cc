// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying a patch record into the live table.
#include "engine_fixture.h"

namespace {

namespace O = LiveOffset;

// Each test starts with one open output, "A", no input, and a patch fresh from InitPatch. The
// tests edit that patch, carry it into the live table, and read the result back as bytes and words
// or as sent messages.
class LivePatchTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The port name goes into the profile before the engine opens its ports, because the ports are
    // opened from there.
    SavePort("Out_", 0, "A");
    StartAndOpen({{}, {"A"}});
    InitPatch(patch, 0);
  }

  PatchRecord patch;
};

TEST_F(LivePatchTest, FilterFieldsReachTheFiltersSlot) {
  // Slots are handed out in filter order, so filter 4 takes slot 0 and filter 7 takes slot 1.
  // Filter and slot numbers differ on purpose: code that used one as the other would write to the
  // wrong place.
  patch.filterOn[4] = patch.filterOn[7] = 1;
  const int f = 7, s = 1;
  patch.inChannel[f] = 2;
  patch.outChannel[f] = 3;
  patch.outPort[f] = 4;
  patch.lowNote[f] = 36;
  patch.highNote[f] = 84;
  patch.noteShift[f] = -12;
  // The slot holds the sum of both shifts, -12 + 3 = -9, which reads back as the unsigned byte
  // 247.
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
  // The word flag picks the width of the read: a four-byte field read as one byte would miss
  // garbage in its upper three bytes.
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

// The table as bytes, at the offsets the callback reads: a loaded patch
// writes exactly its two slots and the count, and freeing the first slot
// moves every byte of the last one into it.
TEST_F(LivePatchTest, LoadedPatchAndFreedSlotGiveTheTableByteForByte) {
  // Copies the whole table, so a later comparison also catches a write outside the fields that
  // were meant to change.
  const auto image = [this] {
    const auto* p = reinterpret_cast<const uint8_t*>(Table());
    return std::vector<uint8_t>(p, p + kLiveTableSize);
  };
  struct Filter {
    int filter;
    uint8_t in, out, low, high, velMin, velMax;
    int8_t shift, velAdd;
    uint8_t port;
    int32_t keyAt, chanAt, bend;
  };
  // The two filters differ in every field, so neither a swapped field nor a swapped slot can pass
  // unnoticed.
  const Filter filters[] = {{2, 3, 4, 10, 100, 5, 120, -5, 7, 1, 1, 0, 1},
                            {9, 6, 7, 20, 90, 9, 110, 11, -3, 0, 0, 1, 0}};
  for (const Filter& e : filters) {
    const int f = e.filter;
    patch.filterOn[f] = 1;
    patch.inChannel[f] = e.in;
    patch.outChannel[f] = e.out;
    patch.outPort[f] = e.port;
    patch.lowNote[f] = e.low;
    patch.highNote[f] = e.high;
    patch.noteShift[f] = e.shift;
    patch.velocityMin[f] = e.velMin;
    patch.velocityMax[f] = e.velMax;
    patch.velocityAdd[f] = e.velAdd;
    patch.keyAftertouchOn[f] = e.keyAt;
    patch.channelAftertouchOn[f] = e.chanAt;
    patch.pitchBendOn[f] = e.bend;
  }
  patch.transpose = 2;
  patch.modWheelOn[2] = 0;         // blocks 1
  patch.sustainPedalCC[2] = 66;    // 64 becomes 66
  patch.controller[1].in[2] = 20;  // 20 becomes 30
  patch.controller[1].out[2] = 30;
  patch.volumeSliderCC[9] = 11;  // 7 becomes 11
  // Taken before the load, so every byte not listed below is expected to stay as the engine's
  // start left it.
  std::vector<uint8_t> expected = image();
  const auto byte = [&](size_t at, uint8_t v) { expected[at] = v; };
  const auto word = [&](size_t at, uint32_t v) {
    // Words lie in the table with the low byte first: word(38, 2) expects 02 00 00 00.
    for (size_t k = 0; k < 4; ++k) expected[at + k] = uint8_t(v >> (8 * k));
  };
  // The offsets are plain numbers rather than LiveOffset names, so a shifted layout fails here.
  // Byte fields take 16 bytes, one per slot (42, then 58); word fields take 64, four per slot (74,
  // then 138).
  word(38, 2);
  for (size_t s = 0; s < 2; ++s) {
    const Filter& e = filters[s];
    byte(42 + s, e.in);
    byte(58 + s, e.out);
    word(74 + 4 * s, e.port);
    byte(138 + s, e.low);
    byte(154 + s, e.high);
    byte(170 + s, uint8_t(e.shift + 2));
    byte(186 + s, e.velMin);
    byte(202 + s, e.velMax);
    byte(218 + s, uint8_t(e.velAdd));
    word(234 + 4 * s, uint32_t(e.keyAt));
    word(298 + 4 * s, uint32_t(e.chanAt));
    word(362 + 4 * s, uint32_t(e.bend));
  }
  // Map entries are grouped by entry number first and slot second. Entry 2 of slot 0 has its
  // source at 490 + 32 = 522 and its target at 618 + 32 = 650.
  const auto entry = [&](size_t s, size_t n, uint8_t in, uint8_t out) {
    byte(490 + 16 * n + s, in);
    byte(618 + 16 * n + s, out);
  };
  // Only controllers that are blocked or changed take an entry, mod wheel first, then the pedal,
  // then the free controller pair. Filter 9 changes just the volume slider, so slot 1 has a single
  // entry.
  word(426, 3);
  entry(0, 0, 1, 0xFF);
  entry(0, 1, 64, 66);
  entry(0, 2, 20, 30);
  word(430, 1);
  entry(1, 0, 7, 11);
  LoadPatchLive(*engine, patch);
  ASSERT_EQ(image(), expected);

  // Filter 2 sits in slot 0, so filter 9 moves down from slot 1. Slot 1 itself is not wiped: its
  // old bytes stay in the expected image, and only the count says it is no longer in use.
  ASSERT_TRUE(engine->FreeSlot(2));
  word(38, 1);
  for (size_t field : {42u, 58u, 138u, 154u, 170u, 186u, 202u, 218u}) byte(field, expected[field + 1]);
  for (size_t field : {74u, 234u, 298u, 362u, 426u})
    for (size_t k = 0; k < 4; ++k) byte(field + k, expected[field + 4 + k]);
  // All eight entries move, not just the one that slot 1 uses, so slot 0 keeps nothing of its
  // former entries 1 and 2.
  for (size_t n = 0; n < 8; ++n)
    for (size_t field : {490u, 618u}) byte(field + 16 * n, expected[field + 16 * n + 1]);
  EXPECT_EQ(image(), expected);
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
  // After the free, the slots hold filters 2 and 1, so the next one given out is slot 2.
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
  // The pointer is taken once and read again after both loads, so the loads must write into the
  // same table rather than replace it. The bytes before slotCount hold the settings that do not
  // belong to a patch.
  const auto* bytes = reinterpret_cast<const uint8_t*>(Table());
  const std::vector<uint8_t> head(bytes, bytes + O::slotCount);
  patch.filterOn[3] = 1;
  LoadPatchLive(*engine, patch);
  // Starting the patch over also switches filter 3 off, so the second load covers a table that
  // shrinks to nothing.
  InitPatch(patch, 1);
  LoadPatchLive(*engine, patch);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + O::slotCount), head);
  EXPECT_EQ(engine->SlotCount(), 0);  // every filter off: an empty table
}

TEST_F(LivePatchTest, OutOfRangeFiltersAreIgnored) {
  patch.filterOn[0] = 1;
  LoadPatchLive(*engine, patch);
  Sent();
  // The nearest numbers outside the valid range 0 to 15. Each entry point that takes a filter
  // number has to check it itself, since it would otherwise index the per-filter arrays out of
  // bounds.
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
