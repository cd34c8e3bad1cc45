// SPDX-License-Identifier: GPL-3.0-or-later
// The real koru program on the test run's private JACK server, played from
// an outside JACK client as a keyboard and heard as a sound module: a profile
// names the client's ports, a patchbank comes from the command line, notes
// and controllers are filtered, a program change on the master channel
// switches the patch with its start messages, the panic controller silences
// the port, and quitting writes koru.cfg and the recent-file list.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "jack_peer.h"
#include "packed_message.h"
#include "patch_record.h"
#include "temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Patch 1: a keyboard split. Filter 1 takes keys up to B3 to channel 2 an
// octave up, with the mod wheel sent as expression; filter 2 takes C4 and
// above to channel 3 with velocity +20.
// Patch 6: one layer on channel 4 with its voice, volume and pan, and an
// effect program change.
void WriteBank(const fs::path& path) {
  std::vector<PatchRecord> bank(kPatches);
  for (int i = 0; i < kPatches; ++i) InitPatch(bank[size_t(i)], i);
  PatchRecord& split = bank[0];
  split.filterOn[0] = 1;
  split.outChannel[0] = 1;
  split.highNote[0] = 59;
  split.noteShift[0] = 12;
  split.voice[0] = 5;
  split.volume[0] = 100;
  split.modWheelCC[0] = 11;
  split.filterOn[1] = 1;
  split.outChannel[1] = 2;
  split.lowNote[1] = 60;
  split.velocityAdd[1] = 20;
  split.pan[1] = 0;
  PatchRecord& layer = bank[5];
  layer.filterOn[3] = 1;
  layer.outChannel[3] = 3;
  layer.voice[3] = 40;
  layer.volume[3] = 90;
  layer.pan[3] = 20;
  layer.effectVoice[0] = 7;
  layer.effectChannel[0] = 9;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bank.data()), std::streamsize(bank.size() * sizeof(PatchRecord)));
}

// Position of a port among the MIDI ports of one direction, as koru will
// list them; -1 when it is not there.
int PortPosition(const std::string& port, unsigned long flags) {
  jack_status_t status{};
  jack_client_t* client =
      jack_client_open(("kq" + std::to_string(getpid())).c_str(), JackNoStartServer, &status);
  if (!client) return -1;
  int position = -1;
  if (const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
    for (int i = 0; names[i] && position < 0; ++i) {
      if (port == names[i]) position = i;
    }
    jack_free(names);
  }
  jack_client_close(client);
  return position;
}

class KoruProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_folder.empty());
    ASSERT_TRUE(m_peer.Open()) << m_peer.Error();
    m_in = m_peer.AddInput("in");
    m_out = m_peer.AddOutput("out");
    ASSERT_GE(m_in, 0);
    ASSERT_GE(m_out, 0);
    ASSERT_TRUE(m_peer.Activate()) << m_peer.Error();
  }

  void TearDown() override {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      WaitForExit(30s);
    }
    m_peer.Close();
  }

  void WriteProfile() {
    std::ofstream ini(m_folder / "KORU.INI");
    ini << "[Opend Ports]\nOut_0=" << m_peer.InputName(m_in) << "\nIn_0=" << m_peer.OutputName(m_out)
        << "\n[Settings]\nProg. Change Channel=0\n";
  }

  void StartKoru(const fs::path& bank) {
    std::string program = KORU_BINARY;
    std::string argument = bank.string();
    // koru reads and writes koru.cfg in its working directory.
    Spawn({program.data(), argument.data(), nullptr}, m_folder, {});
  }

  // As `make run` starts it: scripts/run.sh with the build tree, which makes
  // the starter bank in the working folder, in the user's data folder, and
  // starts koru there.
  void StartAsMakeRunDoes() {
    std::string script = KORU_RUN_SCRIPT;
    std::string build = KORU_BUILD_DIR;
    Spawn({script.data(), build.data(), nullptr}, m_folder,
          {"XDG_DATA_HOME=" + (m_folder / "data").string()});
  }

  void Spawn(std::array<char*, 3> argv, const fs::path& folder, const std::vector<std::string>& more) {
    std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "KORU_MIDI=jack",
                                 "KORU_INI=" + (m_folder / "KORU.INI").string()};
    env.insert(env.end(), more.begin(), more.end());
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      // A session manager of the developer's desktop is no business of the test.
      const bool ours = entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("KORU_", 0) == 0 ||
                        entry.rfind("NSM_URL=", 0) == 0 || entry.rfind("XDG_DATA_HOME=", 0) == 0;
      if (!ours) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    ASSERT_EQ(posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // koru uses the first 16 ports of each direction. Test runs that share the
  // server may have more clients for a while; waits until ours are among the
  // first (the timeout is only a safety net).
  bool OurPortsAreAmongTheFirst16() {
    const auto ready = [&] {
      const int in = PortPosition(m_peer.InputName(m_in), JackPortIsInput);
      const int out = PortPosition(m_peer.OutputName(m_out), JackPortIsOutput);
      return in >= 0 && in < 16 && out >= 0 && out < 16;
    };
    const auto end = std::chrono::steady_clock::now() + 180s;
    while (!ready() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(100ms);
    return ready();
  }

  // Waits for the program to end; the timeout is only a safety net.
  int WaitForExit(std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      const pid_t done = waitpid(m_pid, &status, WNOHANG);
      if (done == m_pid) {
        m_pid = -1;
        return status;
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

  // Plays messages one cycle after the other and returns what came back,
  // once 'expected' messages arrived.
  std::vector<uint32_t> Exchange(const std::vector<uint32_t>& play, size_t expected) {
    m_peer.ClearReceived(m_in);
    for (size_t i = 0; i < play.size(); ++i) m_peer.QueueShort(m_out, 0, play[i], uint32_t(i));
    m_peer.WaitForReceived(m_in, expected);
    return Received();
  }

  std::vector<uint32_t> Received() const {
    std::vector<uint32_t> messages;
    for (const CJackPeer::Event& event : m_peer.Received(m_in)) messages.push_back(event.Packed());
    return messages;
  }

  CTempFolder m_tempFolder{"koru-process"};
  const fs::path m_folder = m_tempFolder.Path();
  CJackPeer m_peer{"kp" + std::to_string(getpid())};
  int m_in = -1;
  int m_out = -1;
  pid_t m_pid = -1;
};

TEST_F(KoruProcessTest, PlaysAnEveningThroughJack) {
  const fs::path bank = m_folder / "evening.pbk";
  WriteBank(bank);
  WriteProfile();
  ASSERT_TRUE(OurPortsAreAmongTheFirst16()) << "the server has more than 16 other MIDI ports";
  StartKoru(bank);

  // Patch 1 of the file on the command line becomes live: its filters'
  // voices, volumes and pans arrive, in filter order.
  ASSERT_TRUE(m_peer.WaitForReceived(m_in, 4)) << "koru did not connect and send patch 1";
  EXPECT_EQ(Received(),
            (std::vector<uint32_t>{Msg(0xC1, 5), Msg(0xB1, 7, 100), Msg(0xB1, 10, 63), Msg(0xB2, 10, 0)}));

  // The split: low keys an octave up on channel 2, high keys with more
  // velocity on channel 3; the mod wheel arrives as expression.
  EXPECT_EQ(Exchange({Msg(0x90, 48, 64), Msg(0x90, 72, 64), Msg(0x80, 48, 0), Msg(0xB0, 1, 33)}, 5),
            (std::vector<uint32_t>{Msg(0x91, 60, 64), Msg(0x92, 72, 84), Msg(0x81, 60, 0), Msg(0xB1, 11, 33),
                                   Msg(0xB2, 1, 33)}));

  // Program change 5 on the master channel: patch 6 with its effect program
  // change, voice, volume and pan; the program change itself is not passed.
  EXPECT_EQ(Exchange({Msg(0xC0, 5)}, 4),
            (std::vector<uint32_t>{Msg(0xC9, 7), Msg(0xC3, 40), Msg(0xB3, 7, 90), Msg(0xB3, 10, 20)}));
  EXPECT_EQ(Exchange({Msg(0x90, 30, 10)}, 1), std::vector<uint32_t>{Msg(0x93, 30, 10)});

  // The panic controller passes the layer like any controller, then the
  // panic follows: reset all controllers and all notes off on every channel
  // of the open port, then (notes are released where they were played, the
  // default) a note-off for each key still held where it sounds.
  const std::vector<uint32_t> panic = Exchange({Msg(0xB0, 123, 127)}, 35);
  ASSERT_EQ(panic.size(), 35u);
  EXPECT_EQ(panic[0], Msg(0xB3, 123, 127));
  for (uint32_t channel = 0; channel < 16; ++channel) {
    EXPECT_EQ(panic[1 + 2 * channel], Msg(0xB0 + channel, 121, 0));
    EXPECT_EQ(panic[2 + 2 * channel], Msg(0xB0 + channel, 123, 0));
  }
  const std::set<uint32_t> held{panic[33], panic[34]};
  EXPECT_EQ(held, (std::set<uint32_t>{Msg(0x82, 72, 0), Msg(0x83, 30, 0)}));

  // Quitting (as when the desktop session ends) writes koru.cfg and the
  // recent-file list.
  ASSERT_EQ(kill(m_pid, SIGTERM), 0);
  const int status = WaitForExit(60s);
  ASSERT_TRUE(WIFEXITED(status)) << "koru did not end";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fs::file_size(m_folder / "koru.cfg"), 2070u);
  std::ifstream ini(m_folder / "KORU.INI");
  const std::string profile((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  EXPECT_NE(profile.find("[Recent File List]"), std::string::npos);
  EXPECT_NE(profile.find("File1=" + fs::absolute(bank).string()), std::string::npos) << profile;
}

// A newcomer's first start: `make run` with the ports chosen (the profile
// names them, as the MIDI Ports dialog would) and no other setting. The
// starter bank plays at once; its split answers a program change.
TEST_F(KoruProcessTest, AFirstStartAsMakeRunDoesPlaysTheStarterBank) {
  WriteProfile();
  ASSERT_TRUE(OurPortsAreAmongTheFirst16()) << "the server has more than 16 other MIDI ports";
  StartAsMakeRunDoes();
  // Patch 1 of the starter bank becomes live: its one filter sends the
  // General MIDI piano and its pan (centre), no volume.
  ASSERT_TRUE(m_peer.WaitForReceived(m_in, 2)) << "koru did not connect and send patch 1";
  EXPECT_EQ(Received(), (std::vector<uint32_t>{Msg(0xC0, 0), Msg(0xB0, 10, 63)}));
  EXPECT_EQ(Exchange({Msg(0x90, 60, 100)}, 1), std::vector<uint32_t>{Msg(0x90, 60, 100)});
  EXPECT_EQ(Exchange({Msg(0x80, 60, 0), Msg(0x90, 21, 40)}, 2),
            (std::vector<uint32_t>{Msg(0x80, 60, 0), Msg(0x90, 21, 40)}));
  // Program change 1 on the master channel: patch 2, the split at C4, with
  // the programs (a finger bass on channel 2, the piano on channel 1) and
  // pans of its two filters.
  EXPECT_EQ(Exchange({Msg(0xC0, 1)}, 4),
            (std::vector<uint32_t>{Msg(0xC1, 33), Msg(0xB1, 10, 63), Msg(0xC0, 0), Msg(0xB0, 10, 63)}));
  EXPECT_EQ(Exchange({Msg(0x90, 59, 90), Msg(0x90, 60, 90)}, 2),
            (std::vector<uint32_t>{Msg(0x91, 59, 90), Msg(0x90, 60, 90)}));

  ASSERT_EQ(kill(m_pid, SIGTERM), 0);
  const int status = WaitForExit(60s);
  ASSERT_TRUE(WIFEXITED(status)) << "koru did not end";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Outside the build tree, where make clean never reaches.
  const fs::path run = m_folder / "data" / "koru" / "run";
  EXPECT_EQ(fs::file_size(run / "KORU.PBK"), 174080u);
  EXPECT_EQ(fs::file_size(run / "koru.cfg"), 2070u);
}

}  // namespace
