// SPDX-License-Identifier: GPL-3.0-or-later
// The engine when its JACK server stops (SIGTERM) and starts again under the
// same name, and when KORU starts before any server: on a second private
// server of the test's own. KORU reports the stop, retries without starting
// a server, and once the server is there the saved ports connect at their
// indexes, through the same handles, with the live patch sent to them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine_fixture.h"
#include "follow_fixture.h"
#include "jack_peer.h"
#include "jack_server.h"

namespace {

class MidiJackRestartTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kWindow = 0x63;
  static constexpr uint32_t kWatch = 0x64;

  void SetUp() override {
    ::setenv("JACK_DEFAULT_SERVER", m_server.Name().c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    ::setenv("KORU_MIDI", "jack", 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "koru-midi-restart-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    m_profile = std::make_unique<CPrivateProfile>(m_folder + "/KORU.INI");
    m_profile->WriteString("Opend Ports", "Out_0", m_peerName + ":synth");
    m_profile->WriteString("Opend Ports", "In_0", m_peerName + ":keys");
    WindowMessage left{};
    while (TakeWindowMessage(left)) {
    }
    SetDeviceWatchWindow(kWatch);
    // One layer on port 1 with its pan, so a connection gets a send.
    InitPatch(m_patch, 0);
    m_patch.filterOn[0] = 1;
    m_patch.pan[0] = 40;
  }
  void TearDown() override {
    SetDeviceWatchWindow(0);
    m_engine.reset();
    StopMidiSystem();
    m_peer.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }

  void StartServer() {
    std::string error;
    ASSERT_TRUE(m_server.Start(error)) << error;
  }
  void StopServer() {
    std::string error;
    ASSERT_TRUE(m_server.Stop(error)) << error;
  }
  // The keyboard and the synthesizer, one outside client.
  void PlugPeer() {
    m_peer = std::make_unique<CJackPeer>(m_peerName, m_server.Name());
    ASSERT_TRUE(m_peer->Open() && m_peer->AddInput("synth") == 0 && m_peer->AddOutput("keys") == 0 &&
                m_peer->Activate())
        << m_peer->Error();
  }
  void StartKoru() {
    StartMidiSystem(&m_note);
    m_engine = std::make_unique<CMidiEngine>(*m_profile);
    m_engine->OpenPortsAtStartup(kWindow, m_warnings);
    LoadPatchLive(*m_engine, m_patch);
  }
  bool Follow(const std::function<bool()>& done, PortSet* reconnected = nullptr) {
    return FollowUntil(*m_engine, m_patch, kWatch, done, reconnected);
  }
  // A note from the keyboard reaches the synthesizer. Connections take
  // effect at a cycle boundary: two whole cycles after they were made they
  // surely carry data.
  void PlayThrough(uint8_t note) {
    ASSERT_TRUE(m_peer->WaitForCycle(m_peer->Cycle() + 2));
    const size_t before = m_peer->ReceivedCount(0);
    ASSERT_TRUE(m_peer->QueueShort(0, 0, Msg(0x90, note, 100)));
    ASSERT_TRUE(m_peer->WaitForReceived(0, before + 1));
    EXPECT_EQ(m_peer->Received(0).back().Packed(), Msg(0x90, note, 100));
  }
  std::vector<uint32_t> Received() const {
    std::vector<uint32_t> packed;
    for (const auto& e : m_peer->Received(0)) packed.push_back(e.Packed());
    return packed;
  }

  CRestartableJackServer m_server{KORU_TEST_RESTART_JACK_SERVER};
  std::string m_peerName = "kmr-" + std::to_string(getpid());
  std::unique_ptr<CJackPeer> m_peer;
  std::unique_ptr<CPrivateProfile> m_profile;
  std::unique_ptr<CMidiEngine> m_engine;
  CCapturedWarnings m_warnings;
  PatchRecord m_patch;
  std::string m_note;
  std::string m_folder;
};

TEST_F(MidiJackRestartTest, TheServerStopsAndReturnsAndTheSamePortsPlayAgain) {
  StartServer();
  PlugPeer();
  StartKoru();
  ASSERT_TRUE(m_warnings.texts.empty());
  const uint32_t out = m_engine->OutHandle(0), in = m_engine->InHandle(0);
  ASSERT_NE(out, 0u);
  ASSERT_NE(in, 0u);
  ASSERT_TRUE(m_peer->WaitForReceived(0, 1));  // the pan
  PlayThrough(60);

  StopServer();
  ASSERT_TRUE(Follow([&] { return !m_engine->ConnectionState().serverRunning; }));
  const MidiConnectionState stopped = m_engine->ConnectionState();
  EXPECT_EQ(stopped.system, "jack");
  EXPECT_EQ(stopped.outputs + stopped.inputs, 0);
  EXPECT_EQ(stopped.absentOutputs, std::vector<std::string>{m_peerName + ":synth"});
  EXPECT_TRUE(m_engine->WaitsForMidiSystem());
  m_peer.reset();
  // What the once-a-second retry does: each attempt returns at once.
  for (int attempt = 0; attempt < 3; ++attempt) EXPECT_FALSE(m_engine->RetryMidiSystem());
  EXPECT_FALSE(JackServerAnswers(m_server.Name())) << "KORU started no server";
  m_engine->SendPortProgram(0, 0, 3);  // harmless while away

  StartServer();
  ASSERT_TRUE(m_engine->RetryMidiSystem());
  EXPECT_FALSE(m_engine->WaitsForMidiSystem());
  PortSet reconnected = FollowDeviceChanges(*m_engine, *m_engine, m_patch);
  PlugPeer();
  ASSERT_TRUE(
      Follow([&] { return reconnected.test(0) && m_engine->ConnectionState().inputs == 1; }, &reconnected));
  EXPECT_EQ(m_engine->OutHandle(0), out) << "the same port index, the same handle";
  EXPECT_EQ(m_engine->InHandle(0), in);
  ASSERT_TRUE(m_peer->WaitForReceived(0, 1));
  EXPECT_EQ(Received().front(), Msg(0xB0, 10, 40)) << "the live patch, first of all";
  PlayThrough(62);
  EXPECT_EQ(Received().size(), 2u) << "the pan once, then the note";
}

// No MIDI system at start: the warning says so and names the saved ports;
// KORU connects as soon as the server is there.
TEST_F(MidiJackRestartTest, StartedBeforeAnyServerKoruConnectsWhenOneStarts) {
  if (::access("/dev/snd/seq", F_OK) == 0)
    GTEST_SKIP() << "This machine has the ALSA sequencer, so KORU never starts without a MIDI "
                    "system here.";
  StopServer();
  ASSERT_FALSE(JackServerAnswers(m_server.Name()));
  StartKoru();
  EXPECT_TRUE(IsWithoutMidiSystem()) << m_note;
  ASSERT_EQ(m_warnings.texts.size(), 1u);
  EXPECT_EQ(m_warnings.texts[0], std::string(kNoPortsWarning) + "\n\n" + kNoMidiSystemNote +
                                     "\n\nNot connected: " + m_peerName +
                                     ":synth\nNot connected: " + m_peerName + ":keys");
  EXPECT_TRUE(m_engine->WaitsForMidiSystem());
  EXPECT_EQ(m_engine->ConnectionState().system, "");
  EXPECT_FALSE(m_engine->RetryMidiSystem());

  StartServer();
  PlugPeer();
  ASSERT_TRUE(m_engine->RetryMidiSystem());
  EXPECT_EQ(m_engine->ConnectionState().system, "jack");
  PortSet reconnected = FollowDeviceChanges(*m_engine, *m_engine, m_patch);
  ASSERT_TRUE(Follow([&] { return reconnected.test(0) && m_engine->InHandle(0) != 0; }, &reconnected));
  ASSERT_TRUE(m_peer->WaitForReceived(0, 1));
  EXPECT_EQ(Received().front(), Msg(0xB0, 10, 40));
  PlayThrough(64);
}

}  // namespace
