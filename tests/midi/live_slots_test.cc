// SPDX-License-Identifier: GPL-3.0-or-later
// Slot bookkeeping and the per-filter setters of the live table.
#include <cstring>
#include <random>

#include "engine_fixture.h"

namespace {

namespace O = LiveOffset;

using Sends = std::vector<std::pair<int, uint32_t>>;

// A table whose every field holds garbage, as memory from elsewhere would.
LivePatchTable* AllocDirtyTable() {
  LivePatchTable* table = AllocLiveTable();
  // Fills from byte 4 up to the output handles and leaves the first four bytes and everything from
  // the handles on as allocated. 0xAA differs from every default, so a field the constructor skips
  // shows up.
  if (table) std::memset(reinterpret_cast<uint8_t*>(table) + 4, 0xAA, O::outHandle - 4);
  return table;
}

// Returns a copy, so a snapshot taken before some calls can be compared with the table after them.
std::vector<uint8_t> Bytes(const LivePatchTable* table) {
  const auto* p = reinterpret_cast<const uint8_t*>(table);
  return {p, p + kLiveTableSize};
}

TEST_F(EngineTest, ConstructionWritesTheDefaultsOfEverySlot) {
  // The engine takes its table from the given allocator, so it cannot lean on zeroed memory for
  // its defaults.
  Start({{}, {}}, AllocDirtyTable);
  EXPECT_EQ(Word(O::notifyWindow), 0u);
  EXPECT_EQ(Word(O::learnMode), 0u);
  EXPECT_EQ(Byte(O::masterChannel), 0);
  EXPECT_EQ(Word(RouteField(1, O::routeOn)), 0u);
  EXPECT_EQ(Word(RouteField(2, O::routeOn)), 0u);
  EXPECT_EQ(Word(O::slotCount), 0u);
  for (int s = 0; s < kSlots; ++s) {
    SCOPED_TRACE(s);
    struct Expected {
      size_t field;
      uint32_t value;
      bool word;
    };
    // The defaults let everything through: the full velocity range from 1 to 127, a high key of
    // 127 and pitch bend on. The low key is 0 and the map is empty.
    for (const Expected& e : {Expected{O::inChannel, 0, false},
                              {O::outChannel, 0, false},
                              {O::outPort, 0, true},
                              {O::lowNote, 0, false},
                              {O::highNote, 127, false},
                              {O::shift, 0, false},
                              {O::velocityMin, 1, false},
                              {O::velocityMax, 127, false},
                              {O::velocityAdd, 0, false},
                              {O::keyAftertouchOn, 0, true},
                              {O::channelAftertouchOn, 0, true},
                              {O::pitchBendOn, 1, true},
                              {O::ccMapCount, 0, true}})
      EXPECT_EQ(e.word ? Word(SlotWord(e.field, s)) : Byte(SlotByte(e.field, s)), e.value) << e.field;
    // The entries are cleared as well as the count, although a count of 0 already puts them out of
    // use.
    for (int e = 0; e < kCcMapEntries; ++e) {
      EXPECT_EQ(Byte(CcMapByte(O::ccMapIn, e, s)), kNone);
      EXPECT_EQ(Byte(CcMapByte(O::ccMapOut, e, s)), kNone);
    }
    EXPECT_EQ(engine->FilterOfSlot(s), -1);
    EXPECT_EQ(engine->SlotOfFilter(s), -1);
  }
  EXPECT_EQ(engine->Transpose(), 0);
}

// Starts with three filters in slots 0 to 2, each sending to its own channel, so the order of the
// sent messages shows the order of the slots. The comments in these tests number filters from 1,
// while the code numbers them from 0.
class SlotOrderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SavePort("Out_", 0, "A");
    SavePort("In_", 0, "Keys");
    StartAndOpen({{"Keys"}, {"A"}});
    InitPatch(patch, 0);
    // Filters 1, 2 and 3 on, told apart by their output channels.
    for (int f = 0; f < 3; ++f) {
      patch.filterOn[f] = 1;
      patch.outChannel[f] = uint8_t(f);
    }
    LoadPatchLive(*engine, patch);
    // Drops whatever the load sent, so a test sees only its own messages.
    Sent();
  }

  // Lists the filter of each slot in use, in slot order; slots past the count are left out.
  std::vector<int> Slots() const {
    std::vector<int> filters;
    for (int s = 0; s < engine->SlotCount(); ++s) filters.push_back(engine->FilterOfSlot(s));
    return filters;
  }

  PatchRecord patch;
};

// Freeing a slot does not close the gap by shifting. The last slot moves into it, so 0, 1, 2
// becomes 2, 1, and a filter switched on again goes to the end: 2, 1, 0.
TEST_F(SlotOrderTest, SwitchingOffAndOnAgainAppendsTheFilterLast) {
  EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2}));
  ASSERT_TRUE(engine->FreeSlot(0));  // filter 1 switched off
  EXPECT_EQ(Slots(), (std::vector<int>{2, 1}));
  ASSERT_TRUE(system->loop.Inject(0, Msg(0x90, 60, 90)));
  // One input note gives one message per slot, in slot order: channel 2 (status 0x92) comes before
  // channel 1 (0x91).
  EXPECT_EQ(Sent(), (Sends{{0, Msg(0x92, 60, 90)}, {0, Msg(0x91, 60, 90)}}));

  ASSERT_TRUE(engine->AllocSlot(0));  // and on again
  // A slot just given out still holds its former contents. Without this update, slot 2 would keep
  // the output channel of filter index 2, and the note would come out twice with status 0x92.
  UpdateFilterLive(*engine, patch, 0);
  EXPECT_EQ(Slots(), (std::vector<int>{2, 1, 0}));
  Sent();
  ASSERT_TRUE(system->loop.Inject(0, Msg(0x90, 60, 90)));
  EXPECT_EQ(Sent(), (Sends{{0, Msg(0x92, 60, 90)}, {0, Msg(0x91, 60, 90)}, {0, Msg(0x90, 60, 90)}}));
  for (int f = 0; f < 3; ++f) EXPECT_EQ(engine->FilterOfSlot(engine->SlotOfFilter(f)), f);
}

TEST_F(SlotOrderTest, LoadingThePatchAgainRestoresFilterOrder) {
  engine->FreeSlot(0);
  engine->AllocSlot(0);
  UpdateFilterLive(*engine, patch, 0);
  // A load gives the slots out anew in filter order, so the order 2, 1, 0 left by the switching
  // does not survive it.
  LoadPatchLive(*engine, patch);
  EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2}));
}

TEST_F(SlotOrderTest, AllocAndFreeRefuseWhatTheyCannotDo) {
  EXPECT_FALSE(engine->AllocSlot(1));  // has a slot
  EXPECT_FALSE(engine->FreeSlot(7));   // has none
  EXPECT_FALSE(engine->AllocSlot(16));
  EXPECT_FALSE(engine->AllocSlot(-1));
  EXPECT_FALSE(engine->FreeSlot(16));
  EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2}));
  // The order goes from 0, 1, 2 to 2, 1, then to 2, then to nothing. This covers both freeing a
  // slot in the middle and freeing the last one.
  for (int f = 0; f < 3; ++f) EXPECT_TRUE(engine->FreeSlot(f));
  EXPECT_FALSE(engine->FreeSlot(0));  // empty table
  EXPECT_EQ(engine->SlotCount(), 0);
  // A slot number at or past the count has no filter, even if that slot was in use before.
  EXPECT_EQ(engine->FilterOfSlot(0), -1);
}

TEST_F(SlotOrderTest, ANewSlotKeepsWhatItHeldUntilWritten) {
  // Whoever calls AllocSlot has to write every field of the slot afterwards, because the slot
  // comes with the settings of the filter that had it last.
  ASSERT_TRUE(engine->FreeSlot(2));  // the last slot: nothing moves
  ASSERT_TRUE(engine->AllocSlot(9));
  EXPECT_EQ(engine->SlotOfFilter(9), 2);
  EXPECT_EQ(Byte(SlotByte(O::outChannel, 2)), 2);  // filter 3's setting
}

TEST_F(EngineTest, SettersWithoutASlotChangeNothingButTheRememberedShift) {
  Start({{}, {}});
  // Filter 4 holds slot 0, so a setter that fell back to slot 0 for a filter without a slot would
  // change the table and fail the comparison.
  engine->AllocSlot(4);
  const auto before = Bytes(Table());
  const int f = 2;
  engine->SetInChannel(f, 3);
  engine->SetOutChannel(f, 3);
  engine->SetOutPort(f, 3);
  // The key range itself is lost, but the shift of -5 is kept per filter outside the table, where
  // NoteShift reads it.
  engine->SetKeyRange(f, 10, 20, -5);
  engine->SetVelocity(f, 10, 20, 5);
  engine->SetKeyAftertouch(f, 1);
  engine->SetChannelAftertouch(f, 1);
  engine->SetPitchBend(f, 0);
  engine->AddControllerMap(f, 1, 2);
  engine->ClearControllerMap(f);
  engine->SendFilterProgram(f, 1);
  EXPECT_EQ(Bytes(Table()), before);
  EXPECT_EQ(engine->NoteShift(f), -5);
  // The remembered shift reaches the slot once the filter has one.
  engine->AllocSlot(f);
  // SetTranspose works out the shift of each slot from the remembered value, so slot 1 gets -5 + 2
  // = -3 without another SetKeyRange.
  engine->SetTranspose(2);
  EXPECT_EQ(int8_t(Byte(SlotByte(O::shift, 1))), -3);
}

TEST_F(EngineTest, EachSetterWritesItsFieldOfTheFiltersSlot) {
  Start({{}, {}});
  engine->AllocSlot(5);
  engine->AllocSlot(9);
  const int slot = 1;  // filter 9
  engine->SetInChannel(9, 4);
  engine->SetOutChannel(9, 5);
  // Four different nonzero bytes, so a port stored in fewer than 32 bits or in the wrong byte
  // order would not read back the same.
  engine->SetOutPort(9, 0x01020306);
  engine->SetKeyRange(9, 30, 90, -7);
  engine->SetVelocity(9, 11, 99, -20);
  engine->SetKeyAftertouch(9, 1);
  engine->SetChannelAftertouch(9, 1);
  engine->SetPitchBend(9, 0);
  struct Field {
    size_t offset;
    uint32_t value;
    bool word;
  };
  for (const Field& field : {Field{SlotByte(O::inChannel, slot), 4, false},
                             {SlotByte(O::outChannel, slot), 5, false},
                             {SlotWord(O::outPort, slot), 0x01020306, true},
                             {SlotByte(O::lowNote, slot), 30, false},
                             {SlotByte(O::highNote, slot), 90, false},
                             {SlotByte(O::shift, slot), uint8_t(-7), false},
                             {SlotByte(O::velocityMin, slot), 11, false},
                             {SlotByte(O::velocityMax, slot), 99, false},
                             {SlotByte(O::velocityAdd, slot), uint8_t(-20), false},
                             {SlotWord(O::keyAftertouchOn, slot), 1, true},
                             {SlotWord(O::channelAftertouchOn, slot), 1, true},
                             {SlotWord(O::pitchBendOn, slot), 0, true}})
    EXPECT_EQ(field.word ? Word(field.offset) : Byte(field.offset), field.value) << field.offset;
  // Slot 0 (filter 6) still holds the defaults.
  EXPECT_EQ(Byte(SlotByte(O::inChannel, 0)), 0);
  // The only nonzero default checked here: had SetPitchBend(9, 0) gone to the first slot, this
  // would read 0.
  EXPECT_EQ(Word(SlotWord(O::pitchBendOn, 0)), 1u);
}

// The table holds the sum, while the filter's own shift is remembered apart from it. A new
// transpose therefore replaces the old one instead of piling up on it.
TEST_F(EngineTest, TransposeIsAddedToEveryRememberedShift) {
  Start({{}, {}});
  engine->AllocSlot(0);
  engine->AllocSlot(3);
  engine->SetKeyRange(0, 0, 127, -3);
  engine->SetKeyRange(3, 0, 127, 63);
  engine->SetTranspose(5);
  EXPECT_EQ(int8_t(Byte(SlotByte(O::shift, 0))), 2);
  // 63 + 5 = 68: the sum is not clamped to the range of the shift alone.
  EXPECT_EQ(int8_t(Byte(SlotByte(O::shift, 1))), 68);
  // SetKeyRange adds the transpose already in force, so the slot gets 120 + 5 = 125 at once.
  engine->SetKeyRange(3, 0, 127, 120);  // an 8-bit sum, as a file may ask
  EXPECT_EQ(int8_t(Byte(SlotByte(O::shift, 1))), int8_t(uint8_t(125)));
  EXPECT_EQ(engine->Transpose(), 5);
}

// Up to eight entries fit in a filter's map, and each source controller appears once. Adding a
// known source overwrites its target in place; a new source is appended, or ignored once the map
// is full.
TEST_F(EngineTest, ControllerMapReplacesBySourceAndDropsWhenFull) {
  Start({{}, {}});
  engine->AllocSlot(2);
  const auto entry = [&](int e) {
    return std::pair{Byte(CcMapByte(O::ccMapIn, e, 0)), Byte(CcMapByte(O::ccMapOut, e, 0))};
  };
  engine->AddControllerMap(2, 1, 2);
  engine->AddControllerMap(2, 1, 11);  // same source: replaced
  EXPECT_EQ(Word(SlotWord(O::ccMapCount, 0)), 1u);
  EXPECT_EQ(entry(0), (std::pair<uint8_t, uint8_t>{1, 11}));
  // Nine more sources join the one already there. Sources 20 to 26 fill entries 1 to 7, which
  // makes eight.
  for (uint8_t source = 20; source < 29; ++source) engine->AddControllerMap(2, source, kNone);
  EXPECT_EQ(Word(SlotWord(O::ccMapCount, 0)), 8u);
  EXPECT_EQ(entry(7), (std::pair<uint8_t, uint8_t>{26, kNone}));  // 27 and 28 dropped
  engine->AddControllerMap(2, 1, 12);                             // a full map still replaces
  EXPECT_EQ(entry(0), (std::pair<uint8_t, uint8_t>{1, 12}));
  // The old entries stay readable in memory, so a reader must go by the count and never by the
  // contents of an entry.
  engine->ClearControllerMap(2);
  EXPECT_EQ(Word(SlotWord(O::ccMapCount, 0)), 0u);
  EXPECT_EQ(entry(0), (std::pair<uint8_t, uint8_t>{1, 12}));  // only the count goes
}

// Random switching against a model of the slot order, with every filter's
// fields told apart, so a slot that moves must carry all of them along.
struct Signature {
  // What a filter's slot must hold after Write. The shift is kept without the transpose, which the
  // test adds when it compares.
  uint8_t inChannel, outChannel, low, high, velMin, velMax;
  int8_t noteShift, velAdd;
  uint32_t outPort, keyAt, chanAt, bend;
  std::vector<std::pair<uint8_t, uint8_t>> map;  // in order of first source
};

// The values in a braced list are drawn from left to right, so a seed gives the same signature on
// every run. Bytes use the full range 0 to 255, beyond what MIDI data allows, as the setters are
// expected to store them unchanged.
Signature RandomSignature(std::mt19937& random) {
  auto byte = [&] { return uint8_t(random() & 0xFF); };
  Signature sig{byte(),
                byte(),
                byte(),
                byte(),
                byte(),
                byte(),
                int8_t(byte()),
                int8_t(byte()),
                uint32_t(random()),
                uint32_t(random() & 1),
                uint32_t(random() & 1),
                uint32_t(random() & 1),
                {}};
  const int adds = int(random() % 11);  // beyond 8 on purpose
  for (int i = 0; i < adds; ++i) {
    const uint8_t source = uint8_t(random() % 12), target = byte();
    // Follows the engine's own map rules: a known source gets a new target but keeps its place,
    // and a new one is added only while there are fewer than eight. Sources 3, 5, 3 leave 3 first,
    // with the later target, and then 5.
    auto it = std::find_if(sig.map.begin(), sig.map.end(), [&](auto& e) { return e.first == source; });
    if (it != sig.map.end())
      it->second = target;
    else if (sig.map.size() < 8)
      sig.map.emplace_back(source, target);
  }
  return sig;
}

// Filter f must hold a slot already, since the setters would otherwise leave the table alone.
void Write(CMidiEngine& engine, int f, const Signature& sig, std::mt19937& random) {
  engine.SetInChannel(f, sig.inChannel);
  engine.SetOutChannel(f, sig.outChannel);
  engine.SetOutPort(f, sig.outPort);
  engine.SetKeyRange(f, sig.low, sig.high, sig.noteShift);
  engine.SetVelocity(f, sig.velMin, sig.velMax, sig.velAdd);
  engine.SetKeyAftertouch(f, sig.keyAt);
  engine.SetChannelAftertouch(f, sig.chanAt);
  engine.SetPitchBend(f, sig.bend);
  // Needed because a filter that kept its slot still has the entries of its previous signature,
  // and additions alone would leave those in the map.
  engine.ClearControllerMap(f);
  // Replays the additions with repeats, which must replace, not append.
  for (const auto& [source, target] : sig.map) {
    // The XOR always gives a different target, for example 0x45 for 0x10. If the next call
    // appended instead of replacing, both the count and the entries would be wrong.
    if (random() & 1) engine.AddControllerMap(f, source, uint8_t(target ^ 0x55));
    engine.AddControllerMap(f, source, target);
  }
}

TEST_F(EngineTest, RandomSwitchingKeepsTheSlotInvariants) {
  Start({{}, {}});
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // One engine serves all seeds, so each seed first empties the table. FreeSlot refuses filters
    // without a slot, and that result does not matter here.
    for (int f = 0; f < kFilters; ++f) engine->FreeSlot(f);
    engine->SetTranspose(0);
    // The position in this vector is the slot and the value is the filter in it.
    std::vector<int> model;
    std::array<Signature, kFilters> sigs{};
    int8_t transpose = 0;
    for (int step = 0; step < 1500; ++step) {
      const int f = int(random() % kFilters);
      const auto held = std::find(model.begin(), model.end(), f);
      // Half of the steps switch a filter on or rewrite it, a quarter switch one off and a quarter
      // change the transpose, so the table tends to fill up while slots keep moving.
      switch (random() % 4) {
        case 0:
        case 1:
          // The expected result is worked out from the iterator before push_back, which may
          // invalidate it.
          EXPECT_EQ(engine->AllocSlot(f), held == model.end());
          if (held == model.end()) model.push_back(f);
          // The fields are rewritten even if the filter already had a slot, which also covers
          // changes to a filter in use.
          sigs[size_t(f)] = RandomSignature(random);
          Write(*engine, f, sigs[size_t(f)], random);
          break;
        case 2:
          EXPECT_EQ(engine->FreeSlot(f), held != model.end());
          if (held != model.end()) {
            *held = model.back();  // the last slot moves into the hole
            // If the filter was in the last slot, the assignment copies it onto itself and only
            // the removal counts.
            model.pop_back();
          }
          break;
        default:
          // Gives -12 to 12: the remainder runs from 0 to 24 before 12 is taken off.
          transpose = int8_t(int(random() % 25) - 12);
          engine->SetTranspose(transpose);
      }
      // The whole table is checked after every step, so a failure points at the step that caused
      // it.
      ASSERT_EQ(engine->SlotCount(), int(model.size()));
      for (int g = 0; g < kFilters; ++g) {
        const auto at = std::find(model.begin(), model.end(), g);
        // Together with FilterOfSlot below, this checks that the two lookups stay each other's
        // inverse, with -1 for a filter that is off.
        ASSERT_EQ(engine->SlotOfFilter(g), at == model.end() ? -1 : int(at - model.begin()));
      }
      for (int s = 0; s < int(model.size()); ++s) {
        ASSERT_EQ(engine->FilterOfSlot(s), model[size_t(s)]);
        const Signature& sig = sigs[size_t(model[size_t(s)])];
        ASSERT_EQ(Byte(SlotByte(O::inChannel, s)), sig.inChannel);
        ASSERT_EQ(Byte(SlotByte(O::outChannel, s)), sig.outChannel);
        ASSERT_EQ(Word(SlotWord(O::outPort, s)), sig.outPort);
        ASSERT_EQ(Byte(SlotByte(O::lowNote, s)), sig.low);
        ASSERT_EQ(Byte(SlotByte(O::highNote, s)), sig.high);
        // The expected sum wraps to eight bits as the table's byte does: 120 + 12 = 132 becomes
        // -124.
        ASSERT_EQ(int8_t(Byte(SlotByte(O::shift, s))), int8_t(sig.noteShift + transpose));
        ASSERT_EQ(Byte(SlotByte(O::velocityMin, s)), sig.velMin);
        ASSERT_EQ(Byte(SlotByte(O::velocityMax, s)), sig.velMax);
        ASSERT_EQ(int8_t(Byte(SlotByte(O::velocityAdd, s))), sig.velAdd);
        ASSERT_EQ(Word(SlotWord(O::keyAftertouchOn, s)), sig.keyAt);
        ASSERT_EQ(Word(SlotWord(O::channelAftertouchOn, s)), sig.chanAt);
        ASSERT_EQ(Word(SlotWord(O::pitchBendOn, s)), sig.bend);
        const uint32_t count = Word(SlotWord(O::ccMapCount, s));
        ASSERT_EQ(count, sig.map.size());
        // Entries are compared by position, so a slot that moves must keep the order of its map as
        // well as its contents.
        for (int e = 0; e < int(count); ++e) {
          ASSERT_EQ(Byte(CcMapByte(O::ccMapIn, e, s)), sig.map[size_t(e)].first);
          ASSERT_EQ(Byte(CcMapByte(O::ccMapOut, e, s)), sig.map[size_t(e)].second);
        }
      }
    }
  }
}

}  // namespace
