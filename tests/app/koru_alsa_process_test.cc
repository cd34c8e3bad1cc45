// SPDX-License-Identifier: GPL-3.0-or-later
// The real koru on the ALSA sequencer (run in the ALSA test guest, a real
// kernel's sequencer), played from an outside ALSA client that is the
// keyboard and two sound modules: a split reaches each module on its own
// channel, in order; a panic with notes on 16 channels arrives whole at a
// module that reads slowly; a module that leaves and comes back
// under the same name is followed: koru connects it again and plays on it.
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alsa_peer.h"
#include "bank_fixture.h"
#include "config_file.h"
#include "file_bytes.h"
#include "koru_child.h"
#include "packed_message.h"
#include "patch_record.h"
#include "temp_folder.h"
#include "wait_for.h"

namespace {

namespace fs = std::filesystem;

// Patch 1: keys up to B3 to module A on channel 2, C4 and above to module B
// on channel 3. Every filter sends its pan (centre) when the patch becomes
// live: that tells the test koru has connected.
void WriteBank(const fs::path& path) {
  CTestBank bank;
  bank.InitAll();
  PatchRecord& split = bank[0];
  split.filterOn[0] = 1;
  split.outChannel[0] = 1;
  split.outPort[0] = 0;
  split.highNote[0] = 59;
  split.filterOn[1] = 1;
  split.outChannel[1] = 2;
  split.outPort[1] = 1;
  split.lowNote[1] = 60;
  WriteBytes(path.string(), bank.Bytes());
}

// koru.cfg: panic with note events on all 16 channels of port 1; no routes.
void WriteConfig(const fs::path& path) {
  ConfigFile config;
  std::memset(&config, 0, sizeof config);
  std::memset(&config.routes, 0xFF, sizeof config.routes);
  for (int channel = 0; channel < 16; ++channel) config.panicWithNotes[channel] = 1;
  WriteBytes(path.string(), BytesOf(config));
}

class KoruAlsaProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!CAlsaPeer::SequencerPresent(reason)) GTEST_SKIP() << reason;
    ASSERT_TRUE(m_peer.Open()) << m_peer.Error();
    m_keyboard = m_peer.AddSource(m_keyboardName);
    m_moduleA = m_peer.AddDestination(m_moduleAName);
    m_moduleB = m_peer.AddDestination(m_moduleBName);
    ASSERT_TRUE(m_keyboard >= 0 && m_moduleA >= 0 && m_moduleB >= 0) << m_peer.Error();
    WriteBank(m_folder / "split.pbk");
    WriteConfig(m_folder / "koru.cfg");
    std::ofstream ini(m_folder / "KORU.INI");
    ini << "[Opend Ports]\nOut_0=" << m_moduleAName << "\nOut_1=" << m_moduleBName
        << "\nIn_0=" << m_keyboardName << "\n[Settings]\nProg. Change Channel=0\nPanic Control Change=123\n";
  }

  void Start(std::vector<std::string> arguments) {
    arguments.push_back((m_folder / "split.pbk").string());
    CKoruChild::Setup setup;
    setup.arguments = arguments;
    setup.folder = m_folder;
    setup.environment = {"KORU_MIDI=alsa", "KORU_INI=" + (m_folder / "KORU.INI").string(),
                         "QT_QPA_PLATFORM=offscreen"};
    ASSERT_TRUE(m_koru.Start(setup));
    // Patch 1 is live: each module has its filter's pan.
    ASSERT_TRUE(m_peer.WaitForReceived(m_moduleA, 1) && m_peer.WaitForReceived(m_moduleB, 1))
        << "koru did not connect and send patch 1\n"
        << m_koru.Error();
    EXPECT_EQ(Take(m_moduleA), std::vector<uint32_t>{Msg(0xB1, 10, 63)});
    EXPECT_EQ(Take(m_moduleB), std::vector<uint32_t>{Msg(0xB2, 10, 63)});
  }

  void FollowAModule(const std::vector<std::string>& arguments);

  // What reached a module since the last call.
  std::vector<uint32_t> Take(int module) {
    const std::vector<uint32_t> all = m_peer.Received(module);
    size_t& taken = m_taken[module == m_moduleA ? 0 : 1];
    std::vector<uint32_t> fresh(all.begin() + long(std::min(taken, all.size())), all.end());
    taken = all.size();
    return fresh;
  }

  void Play(const std::vector<uint32_t>& messages) {
    for (const uint32_t message : messages)
      ASSERT_TRUE(m_peer.SendShort(m_keyboard, message)) << m_peer.Error();
  }

  // Waits until a module has 'count' more messages and takes them.
  std::vector<uint32_t> Expect(int module, size_t count) {
    const size_t before = m_taken[module == m_moduleA ? 0 : 1];
    EXPECT_TRUE(m_peer.WaitForReceived(module, before + count))
        << m_peer.Received(module).size() - before << " of " << count << " arrived\n"
        << m_koru.Error();
    return Take(module);
  }

  CTempFolder m_tempFolder{"koru-alsa"};
  const fs::path m_folder = m_tempFolder.Path();
  CAlsaPeer m_peer{UniqueClientName("koru-stage")};
  const std::string m_keyboardName = UniqueClientName("keyboard");
  const std::string m_moduleAName = UniqueClientName("module-a");
  const std::string m_moduleBName = UniqueClientName("module-b");
  int m_keyboard = -1;
  int m_moduleA = -1;
  int m_moduleB = -1;
  size_t m_taken[2] = {0, 0};
  CKoruChild m_koru;
};

TEST_F(KoruAlsaProcessTest, ASplitReachesEachModuleInOrderAndAPanicStormArrivesWhole) {
  Start({});
  // Every note of a run over the split point, on the right module and
  // channel, in the order played.
  std::vector<uint32_t> played, low, high;
  for (uint32_t key = 36; key < 84; ++key) {
    for (const uint32_t message : {Msg(0x90, key, 100), Msg(0x80, key, 0)}) {
      played.push_back(message);
      const uint32_t status = (message & 0xF0) | (key < 60 ? 1 : 2);
      (key < 60 ? low : high).push_back(Msg(status, key, (message >> 16) & 0x7F));
    }
  }
  Play(played);
  EXPECT_EQ(Expect(m_moduleA, low.size()), low);
  EXPECT_EQ(Expect(m_moduleB, high.size()), high);

  // The panic controller on the master channel: both filters pass the
  // controller itself; module A, on port 1, then gets the panic with notes
  // on all 16 channels, 134 messages a channel (2145 in all): reset all
  // controllers, all notes off, a note-on of velocity 0 for every key,
  // bend centre, modulation, sustain and portamento time 0.
  m_peer.ReadSlowly(std::chrono::microseconds(500));
  Play({Msg(0xB0, 123, 127)});
  const std::vector<uint32_t> panic = Expect(m_moduleA, 1 + 16 * 134);
  ASSERT_EQ(panic.size(), 1 + 16u * 134);
  EXPECT_EQ(panic[0], Msg(0xB1, 123, 127));
  for (uint32_t channel = 0; channel < 16; ++channel) {
    const auto first = panic.begin() + long(1 + channel * 134);
    EXPECT_EQ(first[0], Msg(0xB0 | channel, 121, 0));
    EXPECT_EQ(first[1], Msg(0xB0 | channel, 123, 0));
    std::set<uint32_t> keys;
    for (auto m = first + 2; m != first + 130; ++m)
      if ((*m & 0xFFFF00FF) == (0x90 | channel)) keys.insert((*m >> 8) & 0x7F);
    EXPECT_EQ(keys.size(), 128u) << "channel " << channel + 1;
  }
  // Module B, the other open port, the panic without notes: reset all
  // controllers and all notes off on every channel.
  const std::vector<uint32_t> other = Expect(m_moduleB, 1 + 16 * 2);
  ASSERT_EQ(other.size(), 1 + 16u * 2);
  EXPECT_EQ(other[0], Msg(0xB2, 123, 127));
  for (uint32_t channel = 0; channel < 16; ++channel) {
    EXPECT_EQ(other[1 + 2 * channel], Msg(0xB0 | channel, 121, 0));
    EXPECT_EQ(other[2 + 2 * channel], Msg(0xB0 | channel, 123, 0));
  }
  // Nothing more and nothing counted as lost: koru says so on quitting
  // only when it lost something.
  ASSERT_TRUE(m_koru.Terminate());
  EXPECT_EQ(m_koru.Wait(), 0) << m_koru.Error();
  EXPECT_EQ(m_koru.Error().find("lost"), std::string::npos) << m_koru.Error();
}

// The window (offscreen) follows a module that leaves and comes back: the
// port of the same name is connected again, the live patch's start
// messages are sent to it again, and the notes played reach it.
TEST_F(KoruAlsaProcessTest, TheWindowFollowsAModuleThatLeavesAndReturns) { FollowAModule({}); }
// Headless, with the same device watcher.
TEST_F(KoruAlsaProcessTest, HeadlessFollowsAModuleThatLeavesAndReturns) {
  FollowAModule({"--headless"});
}

void KoruAlsaProcessTest::FollowAModule(const std::vector<std::string>& arguments) {
  Start(arguments);
  ASSERT_TRUE(m_peer.RemovePort(m_moduleB)) << m_peer.Error();
  m_moduleB = m_peer.AddDestination(m_moduleBName);
  ASSERT_GE(m_moduleB, 0) << m_peer.Error();
  // The new port may have the old one's number: what the peer recorded
  // for it so far came to the old one (the peer reads only while waiting).
  m_taken[1] = m_peer.Received(m_moduleB).size();
  EXPECT_EQ(Expect(m_moduleB, 1), std::vector<uint32_t>{Msg(0xB2, 10, 63)});
  Play({Msg(0x90, 64, 70), Msg(0x80, 64, 0)});
  EXPECT_EQ(Expect(m_moduleB, 2), (std::vector<uint32_t>{Msg(0x92, 64, 70), Msg(0x82, 64, 0)}));
  ASSERT_TRUE(m_koru.Terminate());
  EXPECT_EQ(m_koru.Wait(), 0) << m_koru.Error();
}

}  // namespace
