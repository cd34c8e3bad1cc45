// SPDX-License-Identifier: GPL-3.0-or-later
// The patch-independent settings, the routers, and an engine without table.
#include <fstream>
#include <sstream>

#include "engine_fixture.h"

namespace {

namespace O = LiveOffset;

// Drives the engine's setters and reads the outcome from the live table, by field offset, and from
// the profile, so a value missing in either place shows. Controllers and the master channel must
// reach both and return after a restart; router entries must reach the table alone. The last test
// starts the engine on a null table and runs the same operations, expecting no open port, no
// message sent and the saved panic controller left as it was.
TEST_F(EngineTest, SettersStoreTheTableThenTheProfile) {
  Start({{}, {}});
  struct Case {
    void (CMidiEngine::*set)(uint8_t);
    size_t field;
    const char* key;
    uint8_t value;
    // What the profile holds for value: kNone is stored as -1, while controller 0 stays 0.
    int saved;
  };
  // The rows run in order on one engine, so the panic controller ends at 0, which is what the
  // restart below must find.
  const Case cases[] = {
      {&CMidiEngine::SetMasterChannel, O::masterChannel, "Prog. Change Channel", 15, 15},
      {&CMidiEngine::SetPanicController, O::panicController, "Panic Control Change", kNone, -1},
      {&CMidiEngine::SetPanicController, O::panicController, "Panic Control Change", 0, 0},
      {&CMidiEngine::SetIncrementController, O::incrementController, "Increment Control Change", kNone, -1},
      {&CMidiEngine::SetDecrementController, O::decrementController, "Decrement Control Change", 64, 64},
  };
  for (const Case& c : cases) {
    (engine.get()->*c.set)(c.value);
    EXPECT_EQ(Byte(c.field), c.value) << c.key;
    // 999 equals no expected value, so a key that was not written fails here.
    EXPECT_EQ(profile->GetInt("Settings", c.key, 999), c.saved) << c.key;
  }
  // Read back at the next start, OFF as none again.
  engine.reset();
  StartAndOpen({{}, {}});
  EXPECT_EQ(engine->MasterChannel(), 15);
  EXPECT_EQ(engine->PanicController(), 0);
  EXPECT_EQ(engine->IncrementController(), kNone);
  EXPECT_EQ(engine->DecrementController(), 64);
}

TEST_F(EngineTest, RoutersAreWrittenFieldByFieldAndNotSaved) {
  Start({{}, {}});
  engine->SetControllerRouter(1, 1, 74, 2, 3, 5);
  // Four different bytes in the port number show a field written too narrow or in the wrong byte
  // order.
  engine->SetControllerRouter(2, 1, 11, 4, 6, 0x0A0B0C0D);
  struct Field {
    int router;
    size_t field;
    uint32_t value;
    bool word;
  };
  for (const Field& f : {Field{1, O::routeOn, 1, true},
                         {1, O::routeController, 74, false},
                         {1, O::routeInChannel, 2, false},
                         {1, O::routeOutChannel, 3, false},
                         {1, O::routeOutPort, 5, true},
                         {2, O::routeOn, 1, true},
                         {2, O::routeController, 11, false},
                         {2, O::routeInChannel, 4, false},
                         {2, O::routeOutChannel, 6, false},
                         {2, O::routeOutPort, 0x0A0B0C0D, true}})
    EXPECT_EQ(f.word ? Word(RouteField(f.router, f.field)) : Byte(RouteField(f.router, f.field)), f.value)
        << f.router << " " << f.field;
  // bytes looks into the live table while before is a copy, so the comparison sees whatever the
  // calls for routers 0 and 3, just outside 1 and 2, would change.
  const auto* bytes = reinterpret_cast<const uint8_t*>(Table());
  const std::vector<uint8_t> before(bytes, bytes + kLiveTableSize);
  engine->SetControllerRouter(0, 1, 1, 1, 1, 1);
  engine->SetControllerRouter(3, 1, 1, 1, 1, 1);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kLiveTableSize), before);
  EXPECT_FALSE(std::filesystem::exists(profile->Path()));
}

TEST_F(EngineTest, NotifyWindowAndLearnModeAreTheEditorsToSet) {
  Start({{}, {}});
  engine->SetNotifyWindow(0x77);
  engine->SetLearnMode(true);
  EXPECT_EQ(Word(O::notifyWindow), 0x77u);
  EXPECT_EQ(Word(O::learnMode), 1u);
  engine->SetLearnMode(false);
  EXPECT_EQ(Word(O::learnMode), 0u);
}

LivePatchTable* NoTable() { return nullptr; }

TEST_F(EngineTest, WithoutATableNothingOpensAndEveryOperationIsHarmless) {
  // The saved names match the devices given to Start, so a port that stays shut is not explained
  // by a missing device.
  SavePort("Out_", 0, "A");
  SavePort("In_", 0, "Keys");
  profile->WriteInt("Settings", "Panic Control Change", 5);
  Start({{"Keys"}, {"A"}}, NoTable);
  EXPECT_FALSE(engine->IsValid());
  EXPECT_EQ(engine->LiveTable(), nullptr);
  engine->OpenPortsAtStartup(kMainWindow, warnings);
  EXPECT_EQ(system->loop.OpenInCount() + system->loop.OpenOutCount(), 0);
  EXPECT_EQ(warnings.texts.size(), 1u);

  CVectorPortList list;
  engine->FillOutPortList(list);
  list.SetSelected(0, true);
  engine->ApplyOutPortList(list);
  EXPECT_FALSE(engine->OpenOutPort(0, 0));
  EXPECT_FALSE(engine->OpenInPort(0, 0));
  EXPECT_EQ(system->loop.OpenOutCount(), 0);

  PatchRecord patch;
  InitPatch(patch, 0);
  patch.filterOn[0] = 1;
  patch.voice[0] = 3;
  patch.effectVoice[0] = 3;
  LoadPatchLive(*engine, patch);
  SendRefreshPatch(*engine, patch);
  EXPECT_FALSE(engine->AllocSlot(1));
  EXPECT_FALSE(engine->FreeSlot(0));
  EXPECT_EQ(engine->SlotCount(), 0);
  EXPECT_EQ(engine->SlotOfFilter(0), -1);
  engine->SetTranspose(3);
  engine->SetMasterChannel(4);
  engine->SetPanicController(kNone);
  engine->SetControllerRouter(1, 1, 1, 1, 1, 1);
  engine->SetNotifyWindow(1);
  engine->SetLearnMode(true);
  EXPECT_FALSE(engine->Panic(0, 0, true));
  engine->PanicAll(std::array<int32_t, kPanicFlagEntries>{});
  // Neither the 4 set above nor the 5 in the profile shows: without a table the getters give 0.
  EXPECT_EQ(engine->MasterChannel(), 0);
  EXPECT_EQ(engine->PanicController(), 0);
  // With a table, SetPanicController(kNone) stores -1; here the 5 must survive.
  EXPECT_EQ(profile->GetInt("Settings", "Panic Control Change", 999), 5);
  EXPECT_TRUE(Sent().empty());
  // Destroying the engine here puts its teardown without a table under test too.
  engine.reset();
}

}  // namespace
