// SPDX-License-Identifier: GPL-3.0-or-later
// Devices that come and go, on loopback devices added and removed while the
// engine runs: saved ports connect at their port indexes when their devices
// appear, keep their handles while absent, and a reconnected output gets
// exactly the live patch's sends for its port.
#include "device_follow.h"
#include "engine_fixture.h"
#include "live_patch.h"

namespace {

class DeviceFollowTest : public EngineTest {
 protected:
  // Devices A and B saved as ports 1 and 2 (indexes 0 and 1), the keyboard
  // as input 1; only the keyboard and A are there at start.
  void SetUp() override {
    EngineTest::SetUp();
    SavePort("Out_", 0, "A");
    SavePort("Out_", 1, "B");
    SavePort("In_", 0, "Keys");
    StartAndOpen({{"Keys"}, {"A"}});
  }

  // The handles on the message path: A's and B's device ids may move.
  uint32_t OutputNamed(const std::string& name) const {
    for (int d = 0; d < system->loop.OutDeviceCount(); ++d) {
      std::string listed;
      if (system->loop.OutDeviceName(d, listed) && listed == name) return system->loop.OutHandleOf(d);
    }
    return 0;
  }
  // What reached the outputs since the last call, as (handle, message).
  std::vector<std::pair<uint32_t, uint32_t>> SentByHandle() {
    std::vector<std::pair<uint32_t, uint32_t>> result;
    for (const auto& sent : system->loop.TakeSent()) result.emplace_back(sent.handle, sent.message);
    return result;
  }
  // A patch with a layer on each port and the effect entries spread over
  // both.
  static PatchRecord TwoPortPatch() {
    PatchRecord patch;
    InitPatch(patch, 0);
    for (int f : {0, 2, 5}) patch.filterOn[f] = 1;
    patch.outPort[0] = 0;
    patch.outPort[2] = 1;
    patch.outPort[5] = 1;
    patch.outChannel[2] = 3;
    patch.outChannel[5] = 4;
    patch.voice[2] = 17;
    patch.voice[5] = 18;
    patch.volume[2] = 90;
    patch.volume[5] = 80;
    patch.pan[2] = 30;
    patch.pan[5] = 20;
    patch.outPort[9] = 1;  // off: sends nothing
    patch.voice[9] = 40;
    for (int k = 0; k < kEffects; ++k) {
      patch.effectPort[k] = uint8_t(k % 2);
      patch.effectChannel[k] = uint8_t(10 + k);
      patch.effectVoice[k] = uint8_t(60 + k);
    }
    return patch;
  }
};

TEST_F(DeviceFollowTest, ASavedOutputThatAppearsLaterOpensAtItsIndex) {
  EXPECT_EQ(engine->OutHandle(1), 0u);
  MidiConnectionState state = engine->ConnectionState();
  EXPECT_EQ(state.outputs, 1);
  EXPECT_EQ(state.absentOutputs, std::vector<std::string>{"B"});

  system->loop.AddOutput("B");
  engine->OnDevicesChanged();
  EXPECT_NE(engine->OutHandle(1), 0u);
  EXPECT_EQ(engine->OutHandle(1), OutputNamed("B"));
  EXPECT_EQ(engine->TakeReconnectedOutputs(), PortSet().set(1));
  EXPECT_TRUE(engine->TakeReconnectedOutputs().none()) << "taken once";
  state = engine->ConnectionState();
  EXPECT_EQ(state.outputs, 2);
  EXPECT_EQ(state.inputs, 1);
  EXPECT_TRUE(state.absentOutputs.empty());
  EXPECT_EQ(SavedPort("Out_", 1), "B");
}

TEST_F(DeviceFollowTest, AnOutputThatVanishesAndReturnsKeepsItsHandle) {
  const uint32_t a = engine->OutHandle(0);
  ASSERT_NE(a, 0u);
  system->loop.RemoveOutput("A");
  engine->OnDevicesChanged();
  EXPECT_EQ(engine->OutHandle(0), a);
  EXPECT_EQ(engine->ConnectionState().absentOutputs, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(engine->ConnectionState().outputs, 0);
  // Sends to it do nothing while it is absent.
  engine->SendPortProgram(0, 0, 5);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(system->loop.DisconnectedSends(), 1u);
  EXPECT_TRUE(engine->TakeReconnectedOutputs().none());
  EXPECT_EQ(SavedPort("Out_", 0), "A") << "its key stays";

  system->loop.AddOutput("A");
  engine->OnDevicesChanged();
  EXPECT_EQ(engine->OutHandle(0), a);
  EXPECT_EQ(engine->TakeReconnectedOutputs(), PortSet().set(0));
  engine->SendPortProgram(0, 0, 5);
  EXPECT_EQ(SentByHandle(), (std::vector<std::pair<uint32_t, uint32_t>>{{a, Msg(0xC0, 5)}}));
}

// A synthesizer restarted between two listings lost its connection all the
// same: it is connected again and counted.
TEST_F(DeviceFollowTest, ARestartWithinOneAnnouncementIsStillAReconnection) {
  system->loop.RemoveOutput("A");
  system->loop.AddOutput("A");
  engine->OnDevicesChanged();
  EXPECT_EQ(engine->TakeReconnectedOutputs(), PortSet().set(0));
}

TEST_F(DeviceFollowTest, AnInputThatReturnsPlaysAgainThroughItsHandle) {
  const uint32_t keys = engine->InHandle(0);
  system->loop.RemoveInput("Keys");
  engine->OnDevicesChanged();
  EXPECT_EQ(engine->ConnectionState().absentInputs, std::vector<std::string>{"Keys"});
  EXPECT_FALSE(system->loop.Inject(0, Msg(0x90, 60, 100)));
  system->loop.AddInput("Keys");
  engine->OnDevicesChanged();
  EXPECT_EQ(engine->InHandle(0), keys);
  EXPECT_TRUE(engine->TakeReconnectedOutputs().none()) << "an input gets no sends";
  PatchRecord patch;
  InitPatch(patch, 0);
  patch.filterOn[0] = 1;
  LoadPatchLive(*engine, patch);
  Sent();
  ASSERT_TRUE(system->loop.Inject(0, Msg(0x90, 60, 100)));
  EXPECT_EQ(Sent(), (std::vector<std::pair<int, uint32_t>>{{0, Msg(0x90, 60, 100)}}));
}

TEST_F(DeviceFollowTest, AListingWithoutAChangeOpensAndSendsNothing) {
  const auto before = system->calls.size();
  engine->OnDevicesChanged();
  EXPECT_TRUE(engine->TakeReconnectedOutputs().none());
  EXPECT_EQ(system->calls.size(), before) << "no port opened or closed";
}

TEST_F(DeviceFollowTest, APortSavedAtTheLastIndexOpensWhenItsDeviceAppears) {
  SavePort("Out_", 15, "Far");
  system->loop.AddOutput("Far");
  engine->OnDevicesChanged();
  EXPECT_EQ(engine->OutHandle(15), OutputNamed("Far"));
  EXPECT_NE(engine->OutHandle(15), 0u);
  EXPECT_EQ(engine->TakeReconnectedOutputs(), PortSet().set(15));
}

// The sends a reconnected output gets are exactly those of loading the live
// patch that go to its port, in the same order.
TEST_F(DeviceFollowTest, AReconnectedOutputGetsExactlyTheLivePatchsSendsForItsPort) {
  system->loop.AddOutput("B");
  engine->OnDevicesChanged();
  engine->TakeReconnectedOutputs();
  const uint32_t a = engine->OutHandle(0), b = engine->OutHandle(1);
  const PatchRecord patch = TwoPortPatch();
  LoadPatchLive(*engine, patch);
  std::vector<std::pair<uint32_t, uint32_t>> loadToB;
  for (const auto& sent : SentByHandle())
    if (sent.first == b) loadToB.push_back(sent);
  ASSERT_EQ(loadToB.size(), 2u + 2 * 3) << "two effect entries, two layers of three";

  system->loop.RemoveOutput("B");
  engine->OnDevicesChanged();
  system->loop.AddOutput("B");
  EXPECT_EQ(FollowDeviceChanges(*engine, *engine, patch), PortSet().set(1));
  EXPECT_EQ(SentByHandle(), loadToB) << "nothing to A (" << a << ")";
  EXPECT_TRUE(FollowDeviceChanges(*engine, *engine, patch).none());
  EXPECT_TRUE(Sent().empty()) << "once";
}

// The live table decides: a filter whose slot was moved to another port
// since the patch was loaded (an edit) sends where it plays now.
TEST_F(DeviceFollowTest, TheSendsFollowTheLiveTableNotTheLoadedRecord) {
  system->loop.AddOutput("B");
  engine->OnDevicesChanged();
  engine->TakeReconnectedOutputs();
  PatchRecord patch;
  InitPatch(patch, 0);
  patch.filterOn[3] = 1;
  patch.outPort[3] = 1;
  patch.voice[3] = 33;
  patch.volume[3] = 70;
  LoadPatchLive(*engine, patch);
  patch.outPort[3] = 0;
  engine->SetOutPort(3, 0);
  Sent();
  SendLivePatchToPorts(*engine, patch, PortSet().set(1));
  EXPECT_TRUE(Sent().empty());
  SendLivePatchToPorts(*engine, patch, PortSet().set(0));
  EXPECT_EQ(Sent(),
            (std::vector<std::pair<int, uint32_t>>{
                {0, Msg(0xC0, 33)}, {0, Msg(0xB0, 7, patch.volume[3])}, {0, Msg(0xB0, 10, patch.pan[3])}}));
}

// OK in the MIDI Ports dialog with the device still selected connects a
// port whose connection was lost, and marks the output for the live patch.
TEST_F(DeviceFollowTest, ApplyingTheListConnectsAgainWhatLostItsConnection) {
  const uint32_t a = engine->OutHandle(0);
  system->loop.RemoveOutput("A");
  system->loop.AddOutput("A");  // not listed again yet
  EXPECT_FALSE(system->loop.IsConnected(a));
  CVectorPortList ins, outs;
  engine->FillInPortList(ins);
  engine->FillOutPortList(outs);
  engine->ApplyInPortList(ins);
  engine->ApplyOutPortList(outs);
  EXPECT_TRUE(system->loop.IsConnected(a));
  EXPECT_EQ(engine->OutHandle(0), a);
  EXPECT_EQ(engine->TakeReconnectedOutputs(), PortSet().set(0));
}

TEST_F(DeviceFollowTest, AnOutputOpenedByApplyingTheListIsDueTheLivePatch) {
  system->loop.AddOutput("C");
  engine->OnDevicesChanged();
  CVectorPortList outs;
  engine->FillOutPortList(outs);
  ASSERT_EQ(outs.lines, (std::vector<CVectorPortList::Line>{{"A", true}, {"B", true, true}, {"C", false}}));
  outs.SetSelected(2, true);
  engine->ApplyOutPortList(outs);
  EXPECT_EQ(engine->TakeReconnectedOutputs(), PortSet().set(2));
  EXPECT_EQ(SavedPort("Out_", 1), "B") << "the absent port stays saved";
  EXPECT_EQ(SavedPort("Out_", 2), "C");
}

// The MIDI server stops and returns: the engine keeps its handles, says it
// waits, retries without success while the server is away, and once it is
// back every saved port is connected again and due the live patch.
TEST_F(DeviceFollowTest, AServerThatStopsAndReturnsGetsEveryPortBackUnderItsHandle) {
  system->loop.AddOutput("B");
  engine->OnDevicesChanged();
  engine->TakeReconnectedOutputs();
  const uint32_t a = engine->OutHandle(0), b = engine->OutHandle(1), keys = engine->InHandle(0);
  EXPECT_FALSE(engine->WaitsForMidiSystem());

  system->loop.StopServer();
  engine->OnDevicesChanged();
  const MidiConnectionState stopped = engine->ConnectionState();
  EXPECT_FALSE(stopped.serverRunning);
  EXPECT_EQ(stopped.outputs + stopped.inputs, 0);
  EXPECT_EQ(stopped.absentOutputs, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(stopped.absentInputs, std::vector<std::string>{"Keys"});
  EXPECT_TRUE(engine->WaitsForMidiSystem());
  EXPECT_FALSE(engine->RetryMidiSystem());
  EXPECT_EQ(engine->OutDeviceCount(), 0);
  engine->SendPortProgram(0, 0, 1);  // harmless
  EXPECT_TRUE(Sent().empty());

  system->loop.StartServer();
  EXPECT_TRUE(engine->RetryMidiSystem());
  EXPECT_FALSE(engine->WaitsForMidiSystem());
  engine->OnDevicesChanged();
  EXPECT_EQ(engine->TakeReconnectedOutputs(), PortSet().set(0).set(1));
  EXPECT_EQ(engine->OutHandle(0), a);
  EXPECT_EQ(engine->OutHandle(1), b);
  EXPECT_EQ(engine->InHandle(0), keys);
  EXPECT_TRUE(engine->ConnectionState().absentOutputs.empty());
  EXPECT_EQ(SavedPort("Out_", 0), "A");
  EXPECT_EQ(SavedPort("Out_", 1), "B");
  EXPECT_EQ(SavedPort("In_", 0), "Keys");
}

TEST_F(DeviceFollowTest, TheStartupWarningNamesTheSavedPortsThatAreMissing) {
  engine.reset();
  warnings.texts.clear();
  StartAndOpen({{}, {"A"}});
  ASSERT_EQ(warnings.texts.size(), 1u);
  EXPECT_EQ(warnings.texts[0], std::string(kNoPortsWarning) + "\n\nNot connected: B\nNot connected: Keys");
}

}  // namespace
