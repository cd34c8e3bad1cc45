// SPDX-License-Identifier: GPL-3.0-or-later
// The real koru without a window when its devices and its JACK server do not
// behave: a keyboard and a synthesizer that appear only after KORU started,
// a server stopped (SIGTERM, SIGKILL, and a libjack that tells the stop only
// through jack_on_shutdown, as PipeWire's does) and started again under the
// same name, a server frozen by SIGSTOP for seconds, and SIGTERM to KORU
// (headless and with its window) while its server is frozen. Each on a
// private server of the test's own.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "absence_report.h"
#include "device_watcher.h"
#include "file_bytes.h"
#include "jack_peer.h"
#include "jack_server.h"
#include "koru_child.h"
#include "packed_message.h"
#include "patch_record.h"
#include "wait_for.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kReady = "KORU runs without a window";

// Patch 1 plays on channel 2 with voice 5 (what goes out when it is live:
// program change and pan).
const std::vector<uint32_t> kLiveSends{Msg(0xC1, 5), Msg(0xB1, 10, 63)};

void WriteBank(const fs::path& path) {
  std::vector<PatchRecord> bank(kPatches);
  for (int i = 0; i < kPatches; ++i) InitPatch(bank[size_t(i)], i);
  bank[0].filterOn[0] = 1;
  bank[0].outChannel[0] = 1;
  bank[0].voice[0] = 5;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bank.data()), std::streamsize(bank.size() * sizeof(PatchRecord)));
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

enum class Fault { kTerminated, kKilled, kPlainShutdown };

struct FaultCase {
  const char* name;
  Fault fault;
};

class HeadlessFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_serverOwner = std::make_unique<CRestartableJackServer>(KORU_TEST_RESTART_JACK_SERVER, Synchronous());
    m_server = m_serverOwner.get();
    ::setenv("JACK_DEFAULT_SERVER", m_server->Name().c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    std::string pattern = (fs::temp_directory_path() / "koru-faults-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    std::string error;
    ASSERT_TRUE(m_server->Start(error)) << error;
    // The profile names the peer's ports before they exist.
    std::ofstream ini(m_folder / "KORU.INI");
    ini << "[Opend Ports]\nOut_0=" << m_peerName << ":in\nIn_0=" << m_peerName << ":out\n"
        << "[Settings]\nProg. Change Channel=0\n";
    ini.close();
    WriteBank(m_folder / "live.pbk");
  }

  void TearDown() override {
    if (m_koru.Running()) {
      m_koru.Terminate();
      m_koru.Wait();
    }
    // A step that failed may have left the server frozen, and the peer's
    // close would wait for it for ever.
    m_server->Thaw();
    m_peer.reset();
    std::string error;
    EXPECT_TRUE(m_server->Stop(error)) << error;
    fs::remove_all(m_folder);
  }

  // Headless, or with its window on the offscreen platform (it says nothing
  // when it is up: the live patch reaching the synthesizer tells).
  bool StartKoru(std::vector<std::string> environment = {}, bool window = false) {
    CKoruChild::Setup setup;
    setup.arguments = {(m_folder / "live.pbk").string()};
    if (!window) setup.arguments.insert(setup.arguments.begin(), "--headless");
    setup.folder = m_folder;
    setup.environment = {"KORU_MIDI=jack", "KORU_INI=" + (m_folder / "KORU.INI").string()};
    if (window) setup.environment.push_back("QT_QPA_PLATFORM=offscreen");
    setup.environment.insert(setup.environment.end(), environment.begin(), environment.end());
    return m_koru.Start(setup) && (window || m_koru.WaitForError(kReady));
  }

  // The keyboard and the synthesizer: the peer's output and input.
  // After SIGTERM: KORU ended with status 0 while the server is still
  // frozen (the wait is only a safety net), its koru.cfg written.
  void ExpectEndedWhileFrozen() {
    const int status = m_koru.Wait(30s);
    ASSERT_NE(status, -1) << "koru still runs while the server is frozen: " << m_koru.Error();
    ASSERT_TRUE(WIFEXITED(status)) << m_koru.Error();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(m_folder / "koru.cfg"));
  }
  void PlugPeer() {
    m_peer = std::make_unique<CJackPeer>(m_peerName, m_server->Name());
    ASSERT_TRUE(m_peer->Open() && m_peer->AddInput("in") == 0 && m_peer->AddOutput("out") == 0 &&
                m_peer->Activate())
        << m_peer->Error();
  }

  // KORU connected its saved ports: the live patch reached the synthesizer,
  // and a note played on the keyboard reaches it on the patch's channel.
  void ExpectConnectedAndPlaying(uint32_t note) {
    ASSERT_TRUE(m_peer->WaitForReceived(0, kLiveSends.size())) << m_koru.Error();
    EXPECT_EQ(Received(), kLiveSends);
    m_peer->ClearReceived(0);
    ExpectPlaying(note);
  }
  // Only the note: an asynchronous server may drop the live patch's sends
  // made in the cycles before it takes a new connection into its graph. A
  // note played before the connection carries may go nowhere: played again
  // until one arrives (the wait is only a safety net).
  void ExpectPlaying(uint32_t note) {
    const size_t before = m_peer->ReceivedCount(0);
    const auto played = [&] {
      const std::vector<uint32_t> received = Received();
      return std::find(received.begin() + long(std::min(before, received.size())), received.end(),
                       Msg(0x91, note, 100)) != received.end();
    };
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!played() && std::chrono::steady_clock::now() < end) {
      ASSERT_TRUE(m_peer->QueueShort(0, 0, Msg(0x90, note, 100)));
      m_peer->WaitForReceived(0, m_peer->ReceivedCount(0) + 1, 200ms);
    }
    EXPECT_TRUE(played()) << m_koru.Error();
  }

  std::vector<uint32_t> Received() const {
    std::vector<uint32_t> messages;
    for (const CJackPeer::Event& event : m_peer->Received(0)) messages.push_back(event.Packed());
    return messages;
  }

  // Synchronous as the run's server, so graph changes are not held back by
  // overrun cycles on a loaded machine, except where a test says otherwise.
  virtual bool Synchronous() const { return true; }
  std::unique_ptr<CRestartableJackServer> m_serverOwner;
  CRestartableJackServer* m_server = nullptr;
  std::string m_peerName = UniqueClientName("koru-faults-peer");
  std::unique_ptr<CJackPeer> m_peer;
  fs::path m_folder;
  CKoruChild m_koru;
};

TEST_F(HeadlessFaultsTest, DevicesThatAppearAfterTheStartAreConnectedAndPlay) {
  ASSERT_TRUE(StartKoru()) << m_koru.Error();
  EXPECT_NE(m_koru.Error().find("Not connected: " + m_peerName + ":in"), std::string::npos) << m_koru.Error();
  PlugPeer();
  ExpectConnectedAndPlaying(60);
}

TEST_F(HeadlessFaultsTest, AWaitForASavedDeviceIsSaidOnceAfterAWhile) {
  ASSERT_TRUE(StartKoru()) << m_koru.Error();
  ASSERT_TRUE(m_koru.WaitForError(kWaitingPrefix)) << m_koru.Error();
  const std::string said = m_koru.Error();
  const std::string wait = said.substr(said.find(kWaitingPrefix));
  EXPECT_NE(wait.find("Not connected: " + m_peerName + ":in"), std::string::npos) << said;
  EXPECT_NE(wait.find("Not connected: " + m_peerName + ":out"), std::string::npos) << said;
  PlugPeer();
  ExpectConnectedAndPlaying(61);
  ASSERT_TRUE(m_koru.WaitForError(kNothingMissingText)) << m_koru.Error();
  EXPECT_EQ(Count(m_koru.Error(), kWaitingPrefix), 1u) << "said once, not every second";
}

class HeadlessServerStopTest : public HeadlessFaultsTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(HeadlessServerStopTest, KoruReconnectsWhenTheServerIsBackAndNotesFlow) {
  std::vector<std::string> environment;
  if (GetParam().fault == Fault::kPlainShutdown) {
    // The double must come first; ASan's runtime then does not, which it
    // accepts when told to.
    environment = {"LD_PRELOAD=" KORU_PLAIN_SHUTDOWN, "ASAN_OPTIONS=verify_asan_link_order=0"};
  }
  ASSERT_TRUE(StartKoru(environment)) << m_koru.Error();
  PlugPeer();
  ExpectConnectedAndPlaying(60);

  std::string error;
  if (GetParam().fault == Fault::kKilled)
    ASSERT_TRUE(m_server->Kill(error)) << error;
  else
    ASSERT_TRUE(m_server->Stop(error)) << error;
  ASSERT_TRUE(m_koru.WaitForError(kServerStoppedText)) << m_koru.Error();
  m_peer.reset();

  ASSERT_TRUE(m_server->Start(error)) << error;
  PlugPeer();
  ASSERT_TRUE(m_koru.WaitForError(kServerBackText)) << m_koru.Error();
  ExpectConnectedAndPlaying(62);
  EXPECT_EQ(Count(m_koru.Error(), kServerStoppedText), 1u) << "one stop, told once";
  ASSERT_TRUE(m_koru.Terminate());
  const int status = m_koru.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << m_koru.Error();
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, HeadlessServerStopTest,
                         ::testing::Values(FaultCase{"Terminated", Fault::kTerminated},
                                           FaultCase{"Killed", Fault::kKilled},
                                           FaultCase{"PlainShutdownOnly", Fault::kPlainShutdown}),
                         [](const auto& info) { return std::string(info.param.name); });

class FrozenServerTest : public HeadlessFaultsTest, public ::testing::WithParamInterface<bool> {};

// Headless, the watchdog's report of the silence and of the return is on
// standard error; the window shows it in its status bar and a box.
TEST_P(FrozenServerTest, AServerFrozenForSecondsHangsNothingAndNotesFlowAfterwards) {
  const bool window = GetParam();
  PlugPeer();
  ASSERT_TRUE(StartKoru({}, window)) << m_koru.Error();
  ExpectConnectedAndPlaying(60);

  ASSERT_TRUE(m_server->Freeze());
  // KORU's watchdog notices the silence while the server stays frozen.
  if (!window) {
    ASSERT_TRUE(m_koru.WaitForError(kServerStoppedText)) << m_koru.Error();
  }
  std::this_thread::sleep_for(5s);  // the fault: a server frozen for five seconds
  EXPECT_TRUE(m_koru.Running());
  ASSERT_TRUE(m_server->Thaw());
  if (!window) {
    ASSERT_TRUE(m_koru.WaitForError(kServerBackText)) << m_koru.Error();
  }

  m_peer->ClearReceived(0);
  for (const uint32_t note : {64u, 65u}) {
    ASSERT_TRUE(m_peer->QueueShort(0, 0, Msg(0x90, note, 100)));
    ASSERT_TRUE(m_peer->WaitForReceived(0, Received().size() + 1)) << m_koru.Error();
    EXPECT_EQ(Received().back(), Msg(0x91, note, 100));
  }
  ASSERT_TRUE(m_koru.Terminate());
  const int status = m_koru.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << m_koru.Error();
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, FrozenServerTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Window" : "Headless"); });

// Started while its server is frozen: the open of KORU's client is not
// waited for beyond a limit, KORU runs without a MIDI system meanwhile, and
// its once-a-second retry connects when the server runs again.
TEST_F(HeadlessFaultsTest, StartedWhileTheServerIsFrozenKoruRunsAndConnectsWhenItThaws) {
  PlugPeer();
  ASSERT_TRUE(m_server->Freeze());
  ASSERT_TRUE(StartKoru()) << m_koru.Error();
  EXPECT_NE(m_koru.Error().find("does not answer"), std::string::npos) << m_koru.Error();
  ASSERT_TRUE(m_server->Thaw());
  ExpectConnectedAndPlaying(66);
}

// Asynchronous: a synchronous server waits its client timeout in every cycle
// for a client whose process ended while it was frozen, and takes tens of
// seconds to end afterwards.
class FrozenServerExitTest : public HeadlessFaultsTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool Synchronous() const override { return false; }
};

TEST_P(FrozenServerExitTest, SigtermWhileTheServerIsFrozenEndsKoruWithItsFilesWritten) {
  PlugPeer();
  ASSERT_TRUE(StartKoru({}, GetParam())) << m_koru.Error();
  ExpectPlaying(60);
  fs::remove(m_folder / "koru.cfg");

  ASSERT_TRUE(m_server->Freeze());
  ASSERT_TRUE(m_koru.Terminate());
  ExpectEndedWhileFrozen();
  const std::string profile = ReadText(m_folder / "KORU.INI");
  EXPECT_NE(profile.find("File1=" + (m_folder / "live.pbk").string()), std::string::npos) << profile;
  EXPECT_TRUE(m_server->Thaw());
}

INSTANTIATE_TEST_SUITE_P(Modes, FrozenServerExitTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Window" : "Headless"); });

}  // namespace

namespace {

// True when the process is stopped (by a signal).
bool Stopped(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const size_t end = stat.rfind(')');
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
}

// The server freezes with KORU's connect request already sent (the libjack
// double stops it just before the request goes, past KORU's check of the
// server's silence): the request is not waited for beyond its limit, so
// KORU (headless or with its window) reports the stop and answers SIGTERM,
// or plays once the server runs.
struct InFlightCase {
  const char* name;
  bool terminate;  // SIGTERM while frozen; else thawed and played
  bool window;     // the window on the offscreen platform: its status bar tells the stop
};

class RequestInFlightTest : public HeadlessFaultsTest, public ::testing::WithParamInterface<InFlightCase> {
 protected:
  bool Synchronous() const override { return false; }
};

TEST_P(RequestInFlightTest, AServerFrozenWithARequestSentHoldsNothing) {
  ASSERT_TRUE(StartKoru({"LD_PRELOAD=" KORU_FREEZE_ON_CONNECT, "ASAN_OPTIONS=verify_asan_link_order=0",
                         "KORU_TEST_FREEZE_PID=" + std::to_string(m_server->Pid())},
                        GetParam().window))
      << m_koru.Error();
  PlugPeer();  // KORU connects its saved ports: the first connect freezes the server
  ASSERT_TRUE(WaitFor([&] { return Stopped(m_server->Pid()); })) << m_koru.Error();
  ASSERT_TRUE(m_server->Freeze());  // the server knows itself frozen, so it is thawed at the end
  if (!GetParam().window) {
    ASSERT_TRUE(m_koru.WaitForError(kServerStoppedText)) << m_koru.Error();
  }
  if (GetParam().terminate) {
    ASSERT_TRUE(m_koru.Terminate());
    ExpectEndedWhileFrozen();
    EXPECT_TRUE(m_server->Thaw());
    return;
  }
  ASSERT_TRUE(m_server->Thaw());
  if (!GetParam().window) {
    ASSERT_TRUE(m_koru.WaitForError(kServerBackText)) << m_koru.Error();
  }
  ExpectPlaying(67);
  ASSERT_TRUE(m_koru.Terminate());
  const int status = m_koru.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << m_koru.Error();
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, RequestInFlightTest,
                         ::testing::Values(InFlightCase{"SigtermWhileFrozen", true, false},
                                           InFlightCase{"NotesFlowAfterTheThaw", false, false},
                                           InFlightCase{"WindowSigtermWhileFrozen", true, true},
                                           InFlightCase{"WindowNotesFlowAfterTheThaw", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
