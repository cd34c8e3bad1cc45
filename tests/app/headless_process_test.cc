// SPDX-License-Identifier: GPL-3.0-or-later
// The real koru in headless mode on the test run's private JACK server, with
// no display variable and no Qt platform set: played from an outside JACK
// client, it routes notes, switches patches by program change and ends on
// SIGTERM as at a normal exit; and two KORUs with their own client names
// run side by side on one server, each reachable.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "jack_peer.h"
#include "koru_child.h"
#include "patch_record.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kReady = "KORU runs without a window";

constexpr uint32_t Msg(uint32_t status, uint32_t data1, uint32_t data2 = 0) {
  return status | (data1 << 8) | (data2 << 16);
}

// Patch 1: one filter to channel 2 with voice 5. Patch 6: one filter to
// channel 4 with voice 40, an octave up.
void WriteBank(const fs::path& path) {
  std::vector<PatchRecord> bank(kPatches);
  for (int i = 0; i < kPatches; ++i) InitPatch(bank[size_t(i)], i);
  bank[0].filterOn[0] = 1;
  bank[0].outChannel[0] = 1;
  bank[0].voice[0] = 5;
  bank[5].filterOn[2] = 1;
  bank[5].outChannel[2] = 3;
  bank[5].voice[2] = 40;
  bank[5].noteShift[2] = 12;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bank.data()), std::streamsize(bank.size() * sizeof(PatchRecord)));
}

// Whether a port of that full name is on the server, and the position of a
// port among the MIDI ports of one direction, as koru lists them.
struct CJackLook {
  CJackLook() {
    jack_status_t status{};
    client = jack_client_open(("kl" + std::to_string(getpid())).c_str(), JackNoStartServer, &status);
  }
  ~CJackLook() {
    if (client) jack_client_close(client);
  }
  bool HasPort(const std::string& name) const { return client && jack_port_by_name(client, name.c_str()); }
  int Position(const std::string& port, unsigned long flags) const {
    int position = -1;
    if (!client) return position;
    if (const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
      for (int i = 0; names[i] && position < 0; ++i)
        if (port == names[i]) position = i;
      jack_free(names);
    }
    return position;
  }
  jack_client_t* client = nullptr;
};

class HeadlessProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "koru-headless-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    ASSERT_TRUE(m_peer.Open()) << m_peer.Error();
    m_in = m_peer.AddInput("in");
    m_in2 = m_peer.AddInput("in2");
    m_out = m_peer.AddOutput("out");
    ASSERT_TRUE(m_in >= 0 && m_in2 >= 0 && m_out >= 0);
    ASSERT_TRUE(m_peer.Activate()) << m_peer.Error();
    // koru uses the first 16 ports of each direction; other test runs may
    // have more clients on the server for a while (the limit is a safety net).
    const auto ready = [&] {
      const CJackLook look;
      const int in = look.Position(m_peer.InputName(m_in2), JackPortIsInput);
      const int out = look.Position(m_peer.OutputName(m_out), JackPortIsOutput);
      return in >= 0 && in < 16 && out >= 0 && out < 16;
    };
    const auto end = std::chrono::steady_clock::now() + 180s;
    while (!ready() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(ready()) << "the server has more than 16 other MIDI ports";
  }

  void TearDown() override {
    m_peer.Close();
    fs::remove_all(m_folder);
  }

  // A folder of its own for one KORU: its profile (the peer's output as its
  // keyboard, one of the peer's inputs as its sound module) and the bank.
  fs::path PrepareKoru(const std::string& name, int moduleInput) {
    const fs::path folder = m_folder / name;
    fs::create_directories(folder);
    std::ofstream ini(folder / "KORU.INI");
    ini << "[Opend Ports]\nOut_0=" << m_peer.InputName(moduleInput) << "\nIn_0=" << m_peer.OutputName(m_out)
        << "\n[Settings]\nProg. Change Channel=0\n";
    WriteBank(folder / "live.pbk");
    return folder;
  }

  bool StartHeadless(CKoruChild& koru, const fs::path& folder, std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments{"--headless"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back((folder / "live.pbk").string());
    CKoruChild::Setup setup;
    setup.arguments = arguments;
    setup.folder = folder;
    setup.environment = {"KORU_MIDI=jack", "KORU_INI=" + (folder / "KORU.INI").string()};
    return koru.Start(setup);
  }

  // Plays messages one cycle after the other on the peer's output and
  // returns what reached 'input', once 'expected' messages arrived.
  std::vector<uint32_t> Exchange(int input, const std::vector<uint32_t>& play, size_t expected) {
    m_peer.ClearReceived(input);
    for (size_t i = 0; i < play.size(); ++i) m_peer.QueueShort(m_out, 0, play[i], uint32_t(i));
    m_peer.WaitForReceived(input, expected);
    return Received(input);
  }
  std::vector<uint32_t> Received(int input) const {
    std::vector<uint32_t> messages;
    for (const CJackPeer::Event& event : m_peer.Received(input)) messages.push_back(event.Packed());
    return messages;
  }

  fs::path m_folder;
  CJackPeer m_peer{"kh" + std::to_string(getpid())};
  int m_in = -1;
  int m_in2 = -1;
  int m_out = -1;
};

TEST_F(HeadlessProcessTest, RoutesSwitchesPatchesAndEndsCleanlyWithoutADisplay) {
  for (const char* variable : {"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=xcb"})
    ASSERT_TRUE(CKoruChild::IsDropped(variable)) << variable << " would reach koru";
  const fs::path folder = PrepareKoru("solo", m_in);
  CKoruChild koru;
  ASSERT_TRUE(StartHeadless(koru, folder));
  ASSERT_TRUE(koru.WaitForError(kReady)) << koru.Error();
  EXPECT_EQ(koru.Error().find("display"), std::string::npos) << koru.Error();

  // Patch 1 of the bank went live with its voice and pan.
  ASSERT_TRUE(m_peer.WaitForReceived(m_in, 2)) << koru.Error();
  EXPECT_EQ(Received(m_in), (std::vector<uint32_t>{Msg(0xC1, 5), Msg(0xB1, 10, 63)}));
  EXPECT_EQ(Exchange(m_in, {Msg(0x90, 60, 100), Msg(0x80, 60, 0)}, 2),
            (std::vector<uint32_t>{Msg(0x91, 60, 100), Msg(0x81, 60, 0)}));

  // Program change 5 on the master channel: patch 6, its voice and pan,
  // then its filter plays an octave up on channel 4.
  EXPECT_EQ(Exchange(m_in, {Msg(0xC0, 5)}, 2), (std::vector<uint32_t>{Msg(0xC3, 40), Msg(0xB3, 10, 63)}));
  EXPECT_EQ(Exchange(m_in, {Msg(0x90, 48, 90)}, 1), std::vector<uint32_t>{Msg(0x93, 60, 90)});

  ASSERT_TRUE(koru.Terminate());
  const int status = koru.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << "koru did not end by itself: " << koru.Error();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fs::file_size(folder / "koru.cfg"), 2070u);
  const std::string profile = ReadText(folder / "KORU.INI");
  EXPECT_NE(profile.find("File1=" + (folder / "live.pbk").string()), std::string::npos) << profile;
}

// A saved setlist played without a window: the increment and decrement
// controllers step through its songs' patches, round the end and back.
TEST_F(HeadlessProcessTest, ASetlistFromTheCommandLineIsSteppedByControllers) {
  const fs::path folder = PrepareKoru("setlist", m_in);
  {
    std::ofstream ini(folder / "KORU.INI", std::ios::app);
    ini << "Increment Control Change=96\nDecrement Control Change=97\n";
  }
  {
    std::ofstream setlist(folder / "friday.setlist");
    setlist << "KORU setlist 1\n\ntitle: Octave song\npatch: 6\nnote: Up high.\n\ntitle: Opener\npatch: 1\n\n"
               "end\n";
  }
  CKoruChild koru;
  ASSERT_TRUE(StartHeadless(koru, folder, {"--setlist", (folder / "friday.setlist").string()}));
  ASSERT_TRUE(koru.WaitForError(kReady)) << koru.Error();
  ASSERT_TRUE(m_peer.WaitForReceived(m_in, 2)) << koru.Error();  // patch 1 of the bank at the start
  const std::vector<uint32_t> patch6{Msg(0xC3, 40), Msg(0xB3, 10, 63)};
  const std::vector<uint32_t> patch1{Msg(0xC1, 5), Msg(0xB1, 10, 63)};
  // The controller itself also passes the live patch's filter on to the
  // synth, before the step: that echo is left out.
  const auto step = [&](uint32_t controller) {
    std::vector<uint32_t> heard = Exchange(m_in, {Msg(0xB0, controller, 127)}, 3);
    std::erase_if(heard, [&](uint32_t message) {
      return (message & 0xF0) == 0xB0 && (message >> 8 & 0x7F) == controller;
    });
    return heard;
  };
  EXPECT_EQ(step(96), patch6) << koru.Error();
  EXPECT_EQ(Exchange(m_in, {Msg(0x90, 48, 90)}, 1), std::vector<uint32_t>{Msg(0x93, 60, 90)});
  EXPECT_EQ(step(96), patch1);
  EXPECT_EQ(step(96), patch6);  // round the end
  EXPECT_EQ(step(97), patch1);
  EXPECT_EQ(step(97), patch6);  // back round the start

  ASSERT_TRUE(koru.Terminate());
  const int status = koru.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << koru.Error();
  EXPECT_EQ(WEXITSTATUS(status), 0) << koru.Error();
  // Remembered beside the bank, for the next start.
  const std::string profile = ReadText(folder / "KORU.INI");
  EXPECT_NE(profile.find("Setlist1=" + (folder / "friday.setlist").string()), std::string::npos) << profile;
}

// A setlist that cannot be read is said, and KORU plays on without it.
TEST_F(HeadlessProcessTest, ABadSetlistIsSaidAndKoruPlaysOn) {
  const fs::path folder = PrepareKoru("bad", m_in);
  {
    std::ofstream setlist(folder / "bad.setlist");
    setlist << "KORU setlist 1\ntitle: A\npatch: 200\nend\n";
  }
  CKoruChild koru;
  ASSERT_TRUE(StartHeadless(koru, folder, {"--setlist", (folder / "bad.setlist").string()}));
  ASSERT_TRUE(koru.WaitForError(kReady)) << koru.Error();
  EXPECT_NE(koru.Error().find("line 3"), std::string::npos) << koru.Error();
  ASSERT_TRUE(m_peer.WaitForReceived(m_in, 2)) << koru.Error();
  EXPECT_EQ(Exchange(m_in, {Msg(0x90, 60, 100)}, 1), std::vector<uint32_t>{Msg(0x91, 60, 100)});
  ASSERT_TRUE(koru.Terminate());
  const int status = koru.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << koru.Error();
}

TEST_F(HeadlessProcessTest, TwoKorusWithTheirOwnNamesAreBothReachable) {
  const std::string nameA = "koru-a-" + std::to_string(getpid());
  const std::string nameB = "koru-b-" + std::to_string(getpid());
  const fs::path folderA = PrepareKoru("a", m_in);
  const fs::path folderB = PrepareKoru("b", m_in2);
  CKoruChild a;
  CKoruChild b;
  ASSERT_TRUE(StartHeadless(a, folderA, {"--name", nameA}));
  ASSERT_TRUE(a.WaitForError(kReady)) << a.Error();
  ASSERT_TRUE(StartHeadless(b, folderB, {"--name=" + nameB}));
  ASSERT_TRUE(b.WaitForError(kReady)) << b.Error();
  EXPECT_NE(a.Error().find("as MIDI client " + nameA), std::string::npos) << a.Error();

  // Each KORU's ports carry its name, and each plays its own module.
  const CJackLook look;
  for (const std::string& port : {nameA + ":in_1", nameA + ":out_1", nameB + ":in_1", nameB + ":out_1"})
    EXPECT_TRUE(look.HasPort(port)) << port;
  ASSERT_TRUE(m_peer.WaitForReceived(m_in, 2));
  ASSERT_TRUE(m_peer.WaitForReceived(m_in2, 2));
  m_peer.ClearReceived(m_in);
  m_peer.ClearReceived(m_in2);
  m_peer.QueueShort(m_out, 0, Msg(0x90, 64, 80));
  ASSERT_TRUE(m_peer.WaitForReceived(m_in, 1));
  ASSERT_TRUE(m_peer.WaitForReceived(m_in2, 1));
  EXPECT_EQ(Received(m_in), std::vector<uint32_t>{Msg(0x91, 64, 80)});
  EXPECT_EQ(Received(m_in2), std::vector<uint32_t>{Msg(0x91, 64, 80)});

  for (CKoruChild* koru : {&a, &b}) {
    ASSERT_TRUE(koru->Terminate());
    const int status = koru->Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << koru->Error();
  }
}

}  // namespace
