// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up from the profile, opening at port indices, closing at exit.
#include <algorithm>

#include "engine_fixture.h"

namespace {

namespace O = LiveOffset;

// The start-up test compares the warning with this text whole, so the line break and the spelling
// must stay byte for byte what the engine shows.
constexpr const char* kWarningText =
    "At least one MIDI-In and one\nMIDI-Out port must be opend !\nTo do so: \"Setup -> MIDI "
    "Ports\" !";

// One port entry written to the profile before start-up. The prefix is "Out_" or "In_", the index
// is the port index, and the name is matched against the devices present.
struct SavedKey {
  const char* prefix;
  int index;
  const char* name;
};

struct StartupCase {
  const char* title;
  // Input names come first, output names second. A name's position in its list is the device id
  // that the expectations below refer to.
  PortSetup devices;
  std::vector<SavedKey> saved;
  std::vector<std::string> failing;  // devices whose open fails
  // With outputs {"A", "B"}, the row {1, 0, -1, -1} means that port index 0 holds device 1 (B) and
  // port index 1 holds device 0 (A).
  std::vector<int> outDeviceAt;      // per port index 0..3, -1 = not open
  std::vector<int> inDeviceAt;
  // True in the rows that end with no output open or no input open; one open port of each kind is
  // enough to keep the warning away.
  bool warned;
};

const std::vector<StartupCase>& StartupCases() {
  // Where two keys save the same name, both lookups give the lowest device id. The second open
  // then fails because that device is already open, so the later port index is expected to stay at
  // -1.
  static const std::vector<StartupCase> cases = {
      {"empty profile", {{"Keys"}, {"A", "B"}}, {}, {}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, true},
      {"reordered names open B at 0 and A at 1",
       {{"Keys"}, {"A", "B"}},
       {{"Out_", 0, "B"}, {"Out_", 1, "A"}, {"In_", 0, "Keys"}},
       {},
       {1, 0, -1, -1},
       {0, -1, -1, -1},
       false},
      {"vanished device is skipped",
       {{"Keys"}, {"A", "B"}},
       {{"Out_", 0, "Gone"}, {"Out_", 1, "A"}, {"In_", 0, "Keys"}},
       {},
       {-1, 0, -1, -1},
       {0, -1, -1, -1},
       false},
      {"only vanished outputs warn",
       {{"Keys"}, {"A"}},
       {{"Out_", 0, "Gone"}, {"In_", 0, "Keys"}},
       {},
       {-1, -1, -1, -1},
       {0, -1, -1, -1},
       true},
      {"duplicate product names open only the first device",
       {{"Keys"}, {"Synth", "Synth"}},
       {{"Out_", 0, "Synth"}, {"Out_", 1, "Synth"}, {"In_", 0, "Keys"}},
       {},
       {0, -1, -1, -1},
       {0, -1, -1, -1},
       false},
      {"every saved key is examined, whatever the number of devices",
       {{"Keys"}, {"A", "B"}},
       {{"Out_", 0, "B"}, {"Out_", 2, "A"}, {"In_", 0, "Keys"}, {"In_", 1, "Keys"}},
       {},
       {1, -1, 0, -1},
       {0, -1, -1, -1},
       false},
      {"ports saved at higher indexes open with one device present",
       {{"Keys"}, {"A"}},
       {{"Out_", 3, "A"}, {"In_", 2, "Keys"}},
       {},
       {-1, -1, -1, 0},
       {-1, -1, 0, -1},
       false},
      {"a failed open is not counted",
       {{"Keys"}, {"A"}},
       {{"Out_", 0, "A"}, {"In_", 0, "Keys"}},
       {"A"},
       {-1, -1, -1, -1},
       {0, -1, -1, -1},
       true},
      {"inputs at their saved positions",
       {{"K1", "K2"}, {"A"}},
       {{"Out_", 0, "A"}, {"In_", 0, "K2"}, {"In_", 1, "K1"}},
       {},
       {0, -1, -1, -1},
       {1, 0, -1, -1},
       false},
      {"an empty key opens no device, not even one without a name",
       {{"Keys"}, {"", "A"}},
       {{"In_", 0, "Keys"}},
       {},
       {-1, -1, -1, -1},
       {0, -1, -1, -1},
       true},
      {"no input saved warns",
       {{"Keys"}, {"A"}},
       {{"Out_", 0, "A"}},
       {},
       {0, -1, -1, -1},
       {-1, -1, -1, -1},
       true},
  };
  return cases;
}

TEST_F(EngineTest, StartupOpensTheSavedPortsAtTheirIndices) {
  for (const StartupCase& c : StartupCases()) {
    SCOPED_TRACE(c.title);
    // All rows share one fixture, so the previous row's engine, profile file and warnings are
    // cleared by hand. A key left in the profile would otherwise open a port in the next row.
    engine.reset();
    // Removing a file that does not exist only returns false, so this also works when nothing has
    // been saved yet.
    std::filesystem::remove(profile->Path());
    warnings.texts.clear();
    for (const SavedKey& key : c.saved) SavePort(key.prefix, key.index, key.name);
    Start(c.devices);
    // The failures have to be set before OpenPortsAtStartup, which is the call that tries the
    // devices.
    for (const std::string& name : c.failing) system->loop.FailOpenOf(name, true);
    engine->OpenPortsAtStartup(kMainWindow, warnings);

    std::vector<int> outAt, inAt;
    // Only indices 0 to 3 are read here. The open counts compared further down also catch a device
    // opened at a higher index or opened without being entered in a table.
    for (int port = 0; port < 4; ++port) {
      outAt.push_back(OutDeviceAt(port));
      inAt.push_back(InDeviceAt(port));
    }
    EXPECT_EQ(outAt, c.outDeviceAt);
    EXPECT_EQ(inAt, c.inDeviceAt);
    // A start-up that lacks both kinds of port, as in the empty profile row, still gives one
    // warning and not two.
    EXPECT_EQ(warnings.texts.size(), c.warned ? 1u : 0u);
    // Nothing is open that is not in a handle table.
    EXPECT_EQ(system->loop.OpenOutCount(),
              int(std::count_if(outAt.begin(), outAt.end(), [](int d) { return d >= 0; })));
    EXPECT_EQ(system->loop.OpenInCount(),
              int(std::count_if(inAt.begin(), inAt.end(), [](int d) { return d >= 0; })));
  }
}

TEST_F(EngineTest, EmptyProfileWarnsOnceAndLoadsTheDefaults) {
  StartAndOpen({{"Keys"}, {"A"}});
  // This is an ASSERT because the next line reads element 0, which does not exist when no warning
  // was given.
  ASSERT_EQ(warnings.texts.size(), 1u);
  EXPECT_EQ(warnings.texts[0], kWarningText);
  EXPECT_EQ(engine->MasterChannel(), 0);
  // In the MIDI standard controller 123 is All Notes Off, and 96 and 97 are Data Increment and
  // Data Decrement.
  EXPECT_EQ(engine->PanicController(), 123);
  EXPECT_EQ(engine->IncrementController(), 96);
  EXPECT_EQ(engine->DecrementController(), 97);
  EXPECT_EQ(Word(O::notifyWindow), kMainWindow);
  EXPECT_EQ(system->loop.OpenInCount() + system->loop.OpenOutCount(), 0);
}

// Settings are saved as ints but read back as bytes: -1 has all bits set and gives 0xFF, and 0x115
// loses its upper part and gives 0x15.
TEST_F(EngineTest, StartupReadsTheLowByteOfEachSetting) {
  struct Case {
    const char* key;
    int saved;
    // A pointer to the getter lets one loop check every setting. The call goes through
    // engine.get() because the standard smart pointers have no ->* operator.
    uint8_t (CMidiEngine::*read)() const;
    uint8_t expected;
  };
  const Case cases[] = {
      {"Prog. Change Channel", 9, &CMidiEngine::MasterChannel, 9},
      {"Panic Control Change", -1, &CMidiEngine::PanicController, 0xFF},
      {"Increment Control Change", 20, &CMidiEngine::IncrementController, 20},
      {"Decrement Control Change", 0x115, &CMidiEngine::DecrementController, 0x15},
  };
  for (const Case& c : cases) profile->WriteInt("Settings", c.key, c.saved);
  // Both device lists are empty, so the settings must be read even when there is no port to open.
  StartAndOpen({{}, {}});
  for (const Case& c : cases) EXPECT_EQ((engine.get()->*c.read)(), c.expected) << c.key;
}

// A started input can deliver messages at once, so the outputs they are routed to have to be open
// by then.
TEST_F(EngineTest, OutputsOpenBeforeInputsAndInputsStartAfterOpening) {
  SavePort("Out_", 0, "A");
  SavePort("Out_", 1, "B");
  SavePort("In_", 0, "Keys");
  StartAndOpen({{"Keys"}, {"A", "B"}});
  // StartIn is logged with the handle and not the device id, and the handle exists only once the
  // device is open, so it is looked up after start-up.
  const std::string inHandle = std::to_string(system->loop.InHandleOf(0));
  EXPECT_EQ(system->calls,
            (std::vector<std::string>{"OpenOut 0", "OpenOut 1", "OpenIn 0", "StartIn " + inHandle}));
  EXPECT_TRUE(system->loop.IsInStarted(0));
}

// B is device 1 but saved at port index 0, and A is device 0 at port index 1. Filter 0 therefore
// reaches device 1 and filter 1 reaches device 0, which shows that patches address port indices
// and not device ids.
TEST_F(EngineTest, FilterOnPortIndexZeroReachesTheDeviceSavedFirst) {
  SavePort("Out_", 0, "B");
  SavePort("Out_", 1, "A");
  SavePort("In_", 0, "Keys");
  StartAndOpen({{"Keys"}, {"A", "B"}});
  PatchRecord patch;
  InitPatch(patch, 0);
  patch.filterOn[0] = 1;  // out port 1 is port index 0
  patch.filterOn[1] = 1;
  patch.outPort[1] = 1;
  LoadPatchLive(*engine, patch);
  // Sent() hands over what has been recorded so far and empties it, so the messages made by the
  // load do not mix with the routed note.
  Sent();
  ASSERT_TRUE(system->loop.Inject(0, Msg(0x90, 60, 100)));
  EXPECT_EQ(Sent(),
            (std::vector<std::pair<int, uint32_t>>{{1, Msg(0x90, 60, 100)}, {0, Msg(0x90, 60, 100)}}));
}

// With 18 devices, ids 0 to 15 can be named, found and opened. The device counts still report 18,
// so a loop up to the count must expect GetOutPortName to return false for ids 16 and 17.
TEST_F(EngineTest, DevicesBeyondTheSixteenthAreLeftOut) {
  PortSetup devices;
  for (int d = 0; d < 18; ++d) {
    devices.inputs.push_back("I" + std::to_string(d));
    devices.outputs.push_back("O" + std::to_string(d));
  }
  // Index 15 is the last one in the table and the only one of the three saved keys that opens a
  // port.
  SavePort("Out_", 15, "O15");
  SavePort("Out_", 16, "O16");
  SavePort("In_", 17, "I17");
  StartAndOpen(devices);
  EXPECT_EQ(engine->OutDeviceCount(), 18);
  EXPECT_EQ(engine->InDeviceCount(), 18);
  std::string name;
  EXPECT_TRUE(engine->GetOutPortName(15, name));
  EXPECT_EQ(name, "O15");
  EXPECT_FALSE(engine->GetOutPortName(16, name));
  EXPECT_FALSE(engine->GetInPortName(17, name));
  EXPECT_EQ(engine->FindOutPort("O16"), -1);
  EXPECT_EQ(engine->FindInPort("I17"), -1);
  EXPECT_EQ(OutDeviceAt(15), 15);
  EXPECT_EQ(system->loop.OpenOutCount(), 1);
  EXPECT_EQ(system->loop.OpenInCount(), 0);
  EXPECT_FALSE(engine->OpenOutPort(16, 16));
}

TEST_F(EngineTest, NamesAndLookupsFollowTheDeviceOrder) {
  Start({{"Keys", "keys"}, {"Synth", "Synth 2", "Synth"}});
  std::string name;
  ASSERT_TRUE(engine->GetOutPortName(1, name));
  EXPECT_EQ(name, "Synth 2");
  EXPECT_FALSE(engine->GetOutPortName(3, name));
  EXPECT_FALSE(engine->GetOutPortName(-1, name));
  EXPECT_EQ(engine->FindOutPort("Synth"), 0);  // the lowest id of two alike
  EXPECT_EQ(engine->FindOutPort("Synth 2"), 1);
  EXPECT_EQ(engine->FindOutPort("synth"), -1);  // case matters
  EXPECT_EQ(engine->FindOutPort("Synt"), -1);   // whole names only
  EXPECT_EQ(engine->FindInPort("keys"), 1);
  EXPECT_EQ(engine->FindOutPort(""), -1);
}

// Device 1 takes over port index 0 from device 0, for outputs and inputs alike. The displaced
// device must end up closed, or it would stay open with no table entry to close it by.
TEST_F(EngineTest, ReopeningAnIndexClosesTheDisplacedPort) {
  Start({{"K1", "K2"}, {"A", "B"}});
  ASSERT_TRUE(engine->OpenOutPort(0, 0));
  ASSERT_TRUE(engine->OpenInPort(0, 0));
  // The old handle is saved first, because after the reopen the table holds the new one and the
  // log could not be searched for the old.
  const uint32_t oldIn = engine->InHandle(0);
  ASSERT_TRUE(engine->OpenOutPort(1, 0));
  ASSERT_TRUE(engine->OpenInPort(1, 0));
  EXPECT_EQ(OutDeviceAt(0), 1);
  EXPECT_EQ(InDeviceAt(0), 1);
  EXPECT_EQ(system->loop.OutHandleOf(0), 0u);
  EXPECT_EQ(system->loop.InHandleOf(0), 0u);
  const std::string old = std::to_string(oldIn);
  // Gives the position of the first matching call, or the length of the log when there is none. A
  // missing StopIn or ResetIn therefore fails one of the two comparisons below.
  const auto at = [&](const std::string& call) {
    return std::find(system->calls.begin(), system->calls.end(), call) - system->calls.begin();
  };
  EXPECT_LT(at("StopIn " + old), at("ResetIn " + old));
  EXPECT_LT(at("ResetIn " + old), at("CloseIn " + old));
  EXPECT_TRUE(system->loop.IsInStarted(1));
}

// The new open has to be tried before the old port is closed. Closing first would let device 0 be
// opened again, and with device 5 it would leave the index empty.
TEST_F(EngineTest, AFailedReopenKeepsThePortOpenThere) {
  Start({{"K1"}, {"A"}});
  ASSERT_TRUE(engine->OpenOutPort(0, 0));
  ASSERT_TRUE(engine->OpenInPort(0, 0));
  const uint32_t out = engine->OutHandle(0), in = engine->InHandle(0);
  EXPECT_FALSE(engine->OpenOutPort(0, 0));  // open already
  EXPECT_FALSE(engine->OpenInPort(0, 0));
  EXPECT_FALSE(engine->OpenOutPort(5, 0));  // no such device
  EXPECT_EQ(engine->OutHandle(0), out);
  EXPECT_EQ(engine->InHandle(0), in);
  EXPECT_EQ(system->loop.OutHandleOf(0), out);
  EXPECT_TRUE(system->loop.IsInStarted(0));
}

// Valid port indices run from 0 to 15. Asking for a handle outside that range gives 0, the same
// answer as for a port that is not open.
TEST_F(EngineTest, PortIndicesOutsideTheTablesOpenNothing) {
  Start({{"K1"}, {"A"}});
  EXPECT_FALSE(engine->OpenOutPort(0, 16));
  EXPECT_FALSE(engine->OpenOutPort(0, -1));
  EXPECT_FALSE(engine->OpenInPort(0, 16));
  EXPECT_EQ(system->loop.OpenOutCount() + system->loop.OpenInCount(), 0);
  EXPECT_EQ(engine->OutHandle(16), 0u);
  EXPECT_EQ(engine->InHandle(-1), 0u);
}

TEST_F(EngineTest, CloseAllPortsStopsResetsClosesInputsThenClosesOutputs) {
  SavePort("Out_", 0, "A");
  SavePort("Out_", 2, "C");
  SavePort("In_", 1, "K2");
  StartAndOpen({{"K1", "K2"}, {"A", "B", "C"}});
  // Handles are read before closing, since the table entries are 0 afterwards.
  const std::string inK2 = std::to_string(engine->InHandle(1));
  const std::string outA = std::to_string(engine->OutHandle(0));
  const std::string outC = std::to_string(engine->OutHandle(2));
  // Drops the calls made while opening, so that the comparison covers the closing sequence alone.
  system->calls.clear();
  engine->CloseAllPorts();
  EXPECT_EQ(system->calls, (std::vector<std::string>{"StopIn " + inK2, "ResetIn " + inK2, "CloseIn " + inK2,
                                                     "CloseOut " + outA, "CloseOut " + outC}));
  EXPECT_EQ(system->loop.OpenInCount() + system->loop.OpenOutCount(), 0);
  EXPECT_FALSE(engine->IsValid());
  EXPECT_EQ(engine->OutHandle(0), 0u);
  system->calls.clear();
  // Closing must be repeatable: the first call has cleared the handles, so the second finds
  // nothing to close and makes no device call.
  engine->CloseAllPorts();  // the destructor runs it again
  EXPECT_TRUE(system->calls.empty());
}

TEST_F(EngineTest, DestroyingTheEngineClosesEveryPort) {
  SavePort("Out_", 0, "A");
  SavePort("In_", 0, "K1");
  StartAndOpen({{"K1"}, {"A"}});
  // Makes sure that one input and one output really are open; otherwise the final check for 0
  // would pass without proving anything.
  ASSERT_EQ(system->loop.OpenInCount() + system->loop.OpenOutCount(), 2);
  engine.reset();
  EXPECT_EQ(system->loop.OpenInCount() + system->loop.OpenOutCount(), 0);
}

}  // namespace
