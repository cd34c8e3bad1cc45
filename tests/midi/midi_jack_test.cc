// SPDX-License-Identifier: GPL-3.0-or-later
// The engine on the real JACK path: ports found by the names saved in the
// profile, a layered patch made live, notes from an outside client filtered
// by the input callback to the right ports; a program change on the master
// channel is posted, not forwarded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "follow_fixture.h"
#include "jack_midi.h"
#include "jack_peer.h"
#include "live_load_gate.h"
#include "midi_input_handler.h"
#include "routing_patches.h"

namespace {

class MidiJackTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kWindow = 0x61;
  static constexpr uint32_t kWatch = 0x62;

  void SetUp() override {
    ASSERT_FALSE(m_tempProfile.Folder().Path().empty());
    DiscardWindowMessages();

    ASSERT_TRUE(m_peer.Open()) << m_peer.Error();
    m_synthA = m_peer.AddInput("a");
    m_synthB = m_peer.AddInput("b");
    m_keys = m_peer.AddOutput("keys");
    ASSERT_GE(m_synthA, 0);
    ASSERT_GE(m_synthB, 0);
    ASSERT_GE(m_keys, 0);
    ASSERT_TRUE(m_peer.Activate());

    std::string note;
    CMidiSystem& system = StartMidiSystem(&note);
    ASSERT_STREQ(system.Name(), "jack") << note;
  }

  void TearDown() override {
    SetDeviceWatchWindow(0);
    m_engine.reset();
    StopMidiSystem();
    m_peer.Close();
  }

  // Waits until connections made now carry data: they take effect at a
  // cycle boundary, so two full cycles later they surely do.
  void SettleConnections() { ASSERT_TRUE(m_peer.WaitForCycle(m_peer.Cycle() + 2)); }

  // Synth B is port index 0 (port 1), synth A port index 1; the keyboard is
  // the input.
  void OpenPorts() {
    m_profile->WriteString("Opend Ports", "Out_0", m_peer.InputName(m_synthB));
    m_profile->WriteString("Opend Ports", "Out_1", m_peer.InputName(m_synthA));
    m_profile->WriteString("Opend Ports", "In_0", m_peer.OutputName(m_keys));
    m_engine = std::make_unique<CMidiEngine>(*m_profile);
    CCapturedWarnings warnings;
    m_engine->OpenPortsAtStartup(kWindow, warnings);
    ASSERT_TRUE(warnings.texts.empty());
    SettleConnections();
  }

  // Plays the part of the user-interface thread: every program change the
  // callback posts loads patch (program mod 3), counted in 'loads', until
  // 'done' holds.
  template <typename Done>
  void LoadPatchesUntil(const std::vector<PatchRecord>& patches, int& loads, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      WindowMessage message{};
      if (!TakeWindowMessage(message)) {
        std::this_thread::yield();
        continue;
      }
      if (message.id != UM_PROGRAM_CHANGE) continue;
      LoadPatchLive(*m_engine, patches[message.wParam % patches.size()]);
      ++loads;
    }
  }

  std::vector<uint32_t> Received(int port) const { return Packed(m_peer, port); }
  static std::vector<uint32_t> Packed(const CJackPeer& peer, int port) {
    std::vector<uint32_t> packed;
    for (const CJackPeer::Event& e : peer.Received(port)) packed.push_back(e.Packed());
    return packed;
  }
  // A synthesizer of the test's that comes and goes: input "in".
  std::unique_ptr<CJackPeer> PlugSynth() {
    auto synth = std::make_unique<CJackPeer>(m_lateName);
    EXPECT_TRUE(synth->Open() && synth->AddInput("in") == 0 && synth->Activate()) << synth->Error();
    return synth;
  }
  std::string LatePort() const { return m_lateName + ":in"; }
  bool Follow(const PatchRecord& live, const std::function<bool()>& done, PortSet* reconnected = nullptr) {
    return FollowUntil(*m_engine, live, kWatch, done, reconnected);
  }
  // The saved ports: the synth that comes and goes at index 1; devices are
  // followed from now on.
  void OpenWithLatePortAt1() {
    SetDeviceWatchWindow(kWatch);
    m_profile->WriteString("Opend Ports", "Out_0", m_peer.InputName(m_synthB));
    m_profile->WriteString("Opend Ports", "Out_1", LatePort());
    m_profile->WriteString("Opend Ports", "In_0", m_peer.OutputName(m_keys));
    m_engine = std::make_unique<CMidiEngine>(*m_profile);
    CCapturedWarnings warnings;
    m_engine->OpenPortsAtStartup(kWindow, warnings);
    EXPECT_TRUE(warnings.texts.empty());
  }
  // Filter 1 plays on port 2 (index 1) with its voice, volume and pan, and
  // an effect entry there; filter 2 plays on port 1 (index 0).
  static PatchRecord TwoSynthPatch() {
    PatchRecord patch;
    InitPatch(patch, 0);
    patch.filterOn[0] = patch.filterOn[1] = 1;
    patch.outPort[0] = 1;
    patch.outChannel[0] = 2;
    patch.voice[0] = 20;
    patch.volume[0] = 90;
    patch.pan[0] = 30;
    patch.outPort[1] = 0;
    patch.voice[1] = 21;
    patch.effectPort[0] = 1;
    patch.effectChannel[0] = 5;
    patch.effectVoice[0] = 7;
    return patch;
  }
  static std::vector<uint32_t> PortTwoSends() {
    return {Msg(0xC5, 7), Msg(0xC2, 20), Msg(0xB2, 7, 90), Msg(0xB2, 10, 30)};
  }

  CJackPeer m_peer{"kmt-" + std::to_string(getpid())};
  std::string m_lateName = "kml-" + std::to_string(getpid());
  int m_synthA = -1, m_synthB = -1, m_keys = -1;
  CTempProfile m_tempProfile;
  CPrivateProfile* m_profile = &m_tempProfile.Profile();
  std::unique_ptr<CMidiEngine> m_engine;
};

TEST_F(MidiJackTest, LayeredPatchPlaysFromAnOutsideKeyboardToTwoSynths) {
  // B is saved first, so it is port index 0 (port 1) although A was
  // registered first.
  m_profile->WriteString("Opend Ports", "Out_0", m_peer.InputName(m_synthB));
  m_profile->WriteString("Opend Ports", "Out_1", m_peer.InputName(m_synthA));
  m_profile->WriteString("Opend Ports", "In_0", m_peer.OutputName(m_keys));
  m_engine = std::make_unique<CMidiEngine>(*m_profile);
  CCapturedWarnings warnings;
  m_engine->OpenPortsAtStartup(kWindow, warnings);
  EXPECT_TRUE(warnings.texts.empty());
  ASSERT_NE(m_engine->OutHandle(0), 0u);
  ASSERT_NE(m_engine->OutHandle(1), 0u);
  ASSERT_NE(m_engine->InHandle(0), 0u);
  SettleConnections();

  // Three layers on input channel 1: an octave up on port 1, a fifth-ish
  // down and louder on port 2, and a soft layer with a velocity floor on
  // port 1 again.
  PatchRecord patch;
  InitPatch(patch, 0);
  for (int f = 0; f < 3; ++f) {
    patch.filterOn[f] = 1;
    patch.outChannel[f] = uint8_t(f);
  }
  patch.outPort[1] = 1;
  patch.noteShift[0] = 12;
  patch.noteShift[1] = -5;
  patch.velocityAdd[1] = 50;
  patch.velocityMax[1] = 100;
  patch.velocityAdd[2] = -50;
  patch.velocityMin[2] = 60;
  LoadPatchLive(*m_engine, patch);
  // The pans of the layers arrive first, each on its filter's port.
  ASSERT_TRUE(m_peer.WaitForReceived(m_synthB, 2));
  ASSERT_TRUE(m_peer.WaitForReceived(m_synthA, 1));

  ASSERT_TRUE(m_peer.QueueShort(m_keys, 0, Msg(0x90, 60, 100)));
  ASSERT_TRUE(m_peer.QueueShort(m_keys, 10, Msg(0x80, 60, 0)));
  // A patch change from the keyboard, then a marker note played after it:
  // once the marker is out, the program change has been filtered.
  ASSERT_TRUE(m_peer.QueueShort(m_keys, 20, Msg(0xC0, 5)));
  ASSERT_TRUE(m_peer.QueueShort(m_keys, 30, Msg(0x90, 61, 1)));
  ASSERT_TRUE(m_peer.WaitForReceived(m_synthB, 2 + 2 * 3));
  ASSERT_TRUE(m_peer.WaitForReceived(m_synthA, 1 + 3));

  EXPECT_EQ(Received(m_synthB), (std::vector<uint32_t>{
                                    Msg(0xB0, 10, 63), Msg(0xB2, 10, 63),   // pans
                                    Msg(0x90, 72, 100), Msg(0x92, 60, 60),  // note on
                                    Msg(0x80, 72, 0), Msg(0x82, 60, 0),     // note off
                                    Msg(0x90, 73, 1), Msg(0x92, 61, 60),    // marker
                                }));
  EXPECT_EQ(Received(m_synthA), (std::vector<uint32_t>{
                                    Msg(0xB1, 10, 63),
                                    Msg(0x91, 55, 100),
                                    Msg(0x81, 55, 0),
                                    Msg(0x91, 56, 51),
                                }));

  WindowMessage posted{};
  ASSERT_TRUE(TakeWindowMessage(posted));
  EXPECT_EQ(posted.window, kWindow);
  EXPECT_EQ(posted.id, UM_PROGRAM_CHANGE);
  EXPECT_EQ(posted.wParam, 5u);
  EXPECT_FALSE(TakeWindowMessage(posted));
  EXPECT_EQ(m_peer.LostReceives(), 0u);
}

// A synthesizer started after KORU: its port is connected at the saved
// index as soon as it appears, gets the live patch for its port, plays, and
// the MIDI Ports dialog's list shows it in its place.
TEST_F(MidiJackTest, ASynthStartedAfterKoruIsConnectedAtItsSavedIndex) {
  OpenWithLatePortAt1();
  ASSERT_EQ(m_engine->OutHandle(1), 0u);
  EXPECT_EQ(m_engine->ConnectionState().absentOutputs, std::vector<std::string>{LatePort()});
  const PatchRecord patch = TwoSynthPatch();
  LoadPatchLive(*m_engine, patch);

  std::unique_ptr<CJackPeer> late = PlugSynth();
  PortSet reconnected;
  ASSERT_TRUE(Follow(
      patch, [&] { return m_engine->OutHandle(1) != 0; }, &reconnected));
  EXPECT_EQ(reconnected, PortSet().set(1));
  EXPECT_TRUE(m_engine->ConnectionState().absentOutputs.empty());
  ASSERT_TRUE(late->WaitForReceived(0, 4));
  ASSERT_TRUE(m_peer.QueueShort(m_keys, 0, Msg(0x90, 64, 100)));
  ASSERT_TRUE(late->WaitForReceived(0, 5));
  std::vector<uint32_t> expected = PortTwoSends();
  expected.push_back(Msg(0x92, 64, 100));
  EXPECT_EQ(Packed(*late, 0), expected);

  CVectorPortList outs;
  m_engine->FillOutPortList(outs);
  ASSERT_GE(outs.Count(), 2);
  EXPECT_EQ(outs.lines[1], (CVectorPortList::Line{LatePort(), true, false}));
  EXPECT_EQ(outs.lines[0], (CVectorPortList::Line{m_peer.InputName(m_synthB), true, false}));
}

// A synthesizer that quits and is started again under the same port names:
// notes reach it again, and it gets the live patch's sends for its port
// once; the other synthesizer gets nothing but the notes.
TEST_F(MidiJackTest, ASynthThatRestartsGetsTheLivePatchOnceAndNothingElse) {
  std::unique_ptr<CJackPeer> late = PlugSynth();
  OpenWithLatePortAt1();
  const uint32_t handle = m_engine->OutHandle(1);
  ASSERT_NE(handle, 0u);
  SettleConnections();
  const PatchRecord patch = TwoSynthPatch();
  LoadPatchLive(*m_engine, patch);
  ASSERT_TRUE(late->WaitForReceived(0, 4));
  ASSERT_TRUE(m_peer.WaitForReceived(m_synthB, 2));  // filter 2's volume and pan
  const size_t otherBefore = m_peer.ReceivedCount(m_synthB);

  late.reset();
  ASSERT_TRUE(Follow(patch, [&] { return m_engine->ConnectionState().outputs == 1; }));
  EXPECT_EQ(m_engine->ConnectionState().absentOutputs, std::vector<std::string>{LatePort()});
  EXPECT_EQ(m_engine->OutHandle(1), handle);

  late = PlugSynth();
  PortSet reconnected;
  ASSERT_TRUE(Follow(
      patch, [&] { return reconnected.test(1); }, &reconnected));
  EXPECT_EQ(reconnected, PortSet().set(1));
  EXPECT_EQ(m_engine->OutHandle(1), handle);
  // Another client comes: one more listing, which must not send again.
  CJackPeer other("kmo-" + std::to_string(getpid()));
  ASSERT_TRUE(other.Open() && other.AddInput("x") == 0 && other.Activate());
  ASSERT_TRUE(Follow(
      patch, [&] { return m_engine->FindOutPort(other.InputName(0)) >= 0; }, &reconnected));
  EXPECT_EQ(reconnected, PortSet().set(1));
  SettleConnections();
  ASSERT_TRUE(m_peer.QueueShort(m_keys, 0, Msg(0x90, 65, 90)));
  ASSERT_TRUE(late->WaitForReceived(0, 5));
  ASSERT_TRUE(m_peer.WaitForReceived(m_synthB, otherBefore + 1));
  std::vector<uint32_t> expected = PortTwoSends();
  expected.push_back(Msg(0x92, 65, 90));
  EXPECT_EQ(Packed(*late, 0), expected);
  const std::vector<uint32_t> other0 = Received(m_synthB);
  EXPECT_EQ(std::vector<uint32_t>(other0.begin() + long(otherBefore), other0.end()),
            std::vector<uint32_t>{Msg(0x90, 65, 90)});
  EXPECT_EQ(m_peer.LostReceives(), 0u);
}

// Program changes from the keyboard between notes of the same cycles, each
// loading its patch as the program does: every note comes out exactly once,
// routed wholly by the patch before a load or the patch after it.
TEST_F(MidiJackTest, NotesAmongProgramChangesAreEachRoutedWhollyByOnePatch) {
  ASSERT_NO_FATAL_FAILURE(OpenPorts());
  std::vector<PatchRecord> patches;
  for (int k = 0; k < routing::kPatches; ++k) patches.push_back(routing::Patch(k, false));
  LoadPatchLive(*m_engine, patches[0]);

  // Each cycle: 4 notes, a program change, 8 notes.
  constexpr uint32_t kCycles = 500, kBefore = 4, kAfter = 8;
  uint32_t notes = 0;
  for (uint32_t cycle = 0; cycle < kCycles; ++cycle) {
    uint32_t frame = 0;
    for (uint32_t i = 0; i < kBefore; ++i)
      ASSERT_TRUE(m_peer.QueueShort(m_keys, frame++, routing::Note(notes++), cycle + 2));
    ASSERT_TRUE(m_peer.QueueShort(m_keys, frame++, Msg(0xC0, uint8_t((1 + cycle) % 128)), cycle + 2));
    for (uint32_t i = 0; i < kAfter; ++i)
      ASSERT_TRUE(m_peer.QueueShort(m_keys, frame++, routing::Note(notes++), cycle + 2));
  }
  int loads = 0;
  const auto done = [&] {
    return loads == int(kCycles) && m_peer.ReceivedCount(m_synthA) + m_peer.ReceivedCount(m_synthB) >= notes;
  };
  LoadPatchesUntil(patches, loads, done);
  // Anything more would arrive by now: two cycles after the last note.
  ASSERT_TRUE(m_peer.WaitForCycle(m_peer.Cycle() + 2));
  EXPECT_EQ(loads, int(kCycles));

  std::map<uint32_t, int> outputs;  // by note
  std::array<int, routing::kPatches> byPatch{};
  for (const auto& [synth, port] : {std::pair{m_synthB, 0}, std::pair{m_synthA, 1}}) {
    for (const CJackPeer::Event& event : m_peer.Received(synth)) {
      uint32_t note = 0;
      int patch = -1;
      ASSERT_TRUE(routing::SourceOf(port, event.Packed(), note, patch))
          << std::hex << event.Packed() << " on port " << port << " is no whole patch's route";
      ++outputs[note];
      ++byPatch[size_t(patch)];
    }
  }
  for (uint32_t i = 0; i < notes; ++i)
    EXPECT_EQ(outputs[routing::Note(i)], 1) << "note " << i << " " << std::hex << routing::Note(i);
  for (int k = 0; k < routing::kPatches; ++k) EXPECT_GT(byPatch[size_t(k)], 0) << k;
  EXPECT_EQ(m_peer.LostReceives(), 0u);
  auto& jack = dynamic_cast<CJackMidiSystem&>(MidiSystem());
  EXPECT_EQ(jack.LostKeptInputs(), 0u);
  EXPECT_EQ(jack.LostCallbackSends(), 0u);
}

// Bursts of one to four program changes in a cycle, each loading a patch
// whose sends (effect programs, voices, volumes, pans) differ from those of
// the loads around it: every load's sends arrive exactly once, in order on
// each port, none lost and none twice.
TEST_F(MidiJackTest, EveryLoadsSendsArriveExactlyOnceThroughBurstsOfProgramChanges) {
  ASSERT_NO_FATAL_FAILURE(OpenPorts());
  const size_t before[2] = {m_peer.ReceivedCount(m_synthB), m_peer.ReceivedCount(m_synthA)};
  constexpr uint32_t kBursts = 400;
  uint32_t programs = 0;
  for (uint32_t burst = 0; burst < kBursts; ++burst)
    for (uint32_t i = 0; i <= burst % 4; ++i)
      ASSERT_TRUE(m_peer.QueueShort(m_keys, 10 * i, Msg(0xC0, uint8_t(programs++ % 128)), burst));

  std::array<std::vector<uint32_t>, 2> expected;  // by port index
  int loads = 0;
  const auto allArrived = [&] {
    return loads == int(programs) && m_peer.ReceivedCount(m_synthB) - before[0] >= expected[0].size() &&
           m_peer.ReceivedCount(m_synthA) - before[1] >= expected[1].size();
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!allArrived() && std::chrono::steady_clock::now() < deadline) {
    WindowMessage message{};
    if (!TakeWindowMessage(message)) {
      std::this_thread::yield();
      continue;
    }
    if (message.id != UM_PROGRAM_CHANGE) continue;
    const int k = int(message.wParam) % routing::kPatches;
    const auto mark = uint8_t(loads++);
    LoadPatchLive(*m_engine, routing::Patch(k, true, mark));
    routing::SendsOfLoad(k, mark, [&](int port, uint32_t send) { expected[size_t(port)].push_back(send); });
  }
  // Anything sent twice would have arrived by now.
  ASSERT_TRUE(m_peer.WaitForCycle(m_peer.Cycle() + 3));
  ASSERT_EQ(loads, int(programs));
  const std::vector<uint32_t> toB = Received(m_synthB), toA = Received(m_synthA);
  EXPECT_EQ(std::vector<uint32_t>(toB.begin() + long(before[0]), toB.end()), expected[0]);
  EXPECT_EQ(std::vector<uint32_t>(toA.begin() + long(before[1]), toA.end()), expected[1]);
  auto& jack = dynamic_cast<CJackMidiSystem&>(MidiSystem());
  EXPECT_EQ(jack.FullRingSends(), 0u);
  EXPECT_EQ(m_peer.LostReceives(), 0u);
}

}  // namespace
