// SPDX-License-Identifier: GPL-3.0-or-later
// The real koru started by a session manager of the test's own (NSM on
// liblo): headless on the test run's private JACK server it announces
// itself, keeps its files in the session's folder and none in the user's,
// carries the session's client id as its JACK name, saves when told, ends
// on SIGTERM with status 0, and a second start in the same folder opens
// what the folder holds. Windowed (offscreen) it offers to hide and show its
// window.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include "fake_session_manager.h"
#include "file_bytes.h"
#include "jack_peer.h"
#include "koru_child.h"
#include "patch_record.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Args = std::vector<std::string>;

constexpr uint32_t Msg(uint32_t status, uint32_t data1, uint32_t data2 = 0) {
  return status | (data1 << 8) | (data2 << 16);
}

// Everything under a folder, as paths relative to it.
std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

bool JackClientExists(const std::string& name) {
  jack_status_t status{};
  jack_client_t* client =
      jack_client_open(("ks" + std::to_string(getpid())).c_str(), JackNoStartServer, &status);
  if (!client) return false;
  char* uuid = jack_get_uuid_for_client_name(client, name.c_str());
  const bool exists = uuid != nullptr;
  if (uuid) jack_free(uuid);
  jack_client_close(client);
  return exists;
}

// Position of a port among the MIDI ports of one direction, as koru lists
// them; -1 when it is not there.
int PortPosition(const std::string& port, unsigned long flags) {
  jack_status_t status{};
  jack_client_t* client =
      jack_client_open(("kq" + std::to_string(getpid())).c_str(), JackNoStartServer, &status);
  if (!client) return -1;
  int position = -1;
  if (const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
    for (int i = 0; names[i] && position < 0; ++i)
      if (port == names[i]) position = i;
    jack_free(names);
  }
  jack_client_close(client);
  return position;
}

class SessionProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "koru-session-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    for (const fs::path& folder : {User(), Work()}) fs::create_directories(folder);
    ASSERT_TRUE(m_manager->Running());
  }
  void TearDown() override { fs::remove_all(m_root); }

  fs::path User() const { return m_root / "user"; }
  fs::path Work() const { return m_root / "work"; }
  fs::path ClientPath() const { return m_root / "sessions" / "evening" / "KORU.nP"; }
  std::string ClientId() const { return "KORU.nP" + std::to_string(getpid()); }
  CFakeSessionManager& Manager() { return *m_manager; }
  // A session manager of its own for the next start.
  void NewManager() { m_manager = std::make_unique<CFakeSessionManager>(); }

  // koru as a session manager starts it: NSM_URL set, no patchbank; the
  // user's home, settings folder and KORU_INI lie elsewhere.
  bool StartInSession(CKoruChild& koru, bool headless, const std::string& midi) {
    Manager().OpenOnAnnounce(ClientPath().string(), "KORU", ClientId());
    CKoruChild::Setup setup;
    if (headless) setup.arguments = {"--headless"};
    setup.folder = Work();
    setup.environment = {"NSM_URL=" + Manager().Url(), "KORU_MIDI=" + midi, "HOME=" + User().string(),
                         "XDG_CONFIG_HOME=" + (User() / ".config").string(),
                         "KORU_INI=" + (User() / "KORU.INI").string()};
    if (!headless) setup.environment.push_back("QT_QPA_PLATFORM=offscreen");
    return koru.Start(setup);
  }

  // An outside client whose ports koru lists among its first 16 (other
  // test runs may have more clients on the server for a while; the limit is
  // a safety net).
  static bool AmongTheFirstPorts(const CJackPeer& peer, int in, int out) {
    const auto ready = [&] {
      const int i = PortPosition(peer.InputName(in), JackPortIsInput);
      const int o = PortPosition(peer.OutputName(out), JackPortIsOutput);
      return i >= 0 && i < 16 && o >= 0 && o < 16;
    };
    const auto end = std::chrono::steady_clock::now() + 180s;
    while (!ready() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(100ms);
    return ready();
  }
  static void WriteProfile(const fs::path& path, const CJackPeer& peer, int in, int out) {
    std::ofstream ini(path);
    ini << "[Opend Ports]\nOut_0=" << peer.InputName(in) << "\nIn_0=" << peer.OutputName(out) << "\n";
  }

  static void EndsWithStatusZero(CKoruChild& koru) {
    ASSERT_TRUE(koru.Terminate());
    const int status = koru.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "koru did not end by itself: " << koru.Error();
    EXPECT_EQ(WEXITSTATUS(status), 0) << koru.Error();
  }

  fs::path m_root;
  std::unique_ptr<CFakeSessionManager> m_manager = std::make_unique<CFakeSessionManager>();
};

TEST_F(SessionProcessTest, HeadlessKoruKeepsItsFilesAndNameInTheSession) {
  CKoruChild koru;
  ASSERT_TRUE(StartInSession(koru, true, "jack"));
  ASSERT_TRUE(Manager().WaitFor("/nsm/server/announce")) << koru.Error();
  const auto announce = Manager().Received("/nsm/server/announce")[0];
  EXPECT_EQ(announce.types, "sssiii");
  EXPECT_EQ(announce.arguments,
            (Args{"KORU", ":dirty:message:", KORU_BINARY, "1", "0", std::to_string(koru.Pid())}));

  // Opened into a folder that did not exist: the files appear there.
  ASSERT_TRUE(Manager().WaitForReplies("/nsm/client/open")) << koru.Error();
  const auto opened = Manager().RepliesTo("/nsm/client/open")[0];
  EXPECT_EQ(opened.path, "/reply");
  EXPECT_EQ(opened.arguments[1], "KORU made " + (ClientPath() / "KORU.PBK").string());
  EXPECT_EQ(fs::file_size(ClientPath() / "KORU.PBK"), 174080u);
  EXPECT_EQ(fs::file_size(ClientPath() / "koru.cfg"), 2070u);
  EXPECT_TRUE(fs::exists(ClientPath() / "KORU.INI"));
  ASSERT_TRUE(Manager().WaitFor("/nsm/client/is_clean"));
  EXPECT_TRUE(JackClientExists(ClientId())) << "the JACK client carries the session's client id";

  Manager().SendSave();
  ASSERT_TRUE(Manager().WaitForReplies("/nsm/client/save")) << koru.Error();
  EXPECT_EQ(Manager().RepliesTo("/nsm/client/save")[0].arguments, (Args{"/nsm/client/save", "Saved"}));

  EndsWithStatusZero(koru);
  EXPECT_EQ(FilesUnder(User()), std::vector<std::string>{}) << "nothing in the user's folders";
  EXPECT_EQ(FilesUnder(Work()), (std::vector<std::string>{"koru.err", "koru.out"}))
      << "no koru.cfg where it started";
}

// What the session's folder holds is what the next start opens: here the
// ports and a patch chosen in the session (written by the test), played
// through from an outside client.
TEST_F(SessionProcessTest, ASecondStartInTheSameFolderOpensWhatItHolds) {
  {
    CKoruChild first;
    ASSERT_TRUE(StartInSession(first, true, "jack"));
    ASSERT_TRUE(Manager().WaitForReplies("/nsm/client/open")) << first.Error();
    EndsWithStatusZero(first);
  }
  CJackPeer peer("kn" + std::to_string(getpid()));
  ASSERT_TRUE(peer.Open()) << peer.Error();
  const int in = peer.AddInput("in");
  const int out = peer.AddOutput("out");
  ASSERT_TRUE(in >= 0 && out >= 0 && peer.Activate());
  ASSERT_TRUE(AmongTheFirstPorts(peer, in, out)) << "the server has more than 16 other MIDI ports";
  WriteProfile(ClientPath() / "KORU.INI", peer, in, out);
  {
    std::vector<PatchRecord> bank(kPatches);
    for (int i = 0; i < kPatches; ++i) InitPatch(bank[size_t(i)], i);
    bank[0].filterOn[0] = 1;
    bank[0].outChannel[0] = 6;
    bank[0].pan[0] = kOff;
    std::ofstream file(ClientPath() / "KORU.PBK", std::ios::binary);
    file.write(reinterpret_cast<const char*>(bank.data()),
               std::streamsize(bank.size() * sizeof(PatchRecord)));
  }
  NewManager();
  CKoruChild second;
  ASSERT_TRUE(StartInSession(second, true, "jack"));
  ASSERT_TRUE(Manager().WaitForReplies("/nsm/client/open")) << second.Error();
  EXPECT_EQ(Manager().RepliesTo("/nsm/client/open")[0].arguments[1],
            "KORU opened " + (ClientPath() / "KORU.PBK").string());
  ASSERT_TRUE(second.WaitForError("KORU runs without a window")) << second.Error();
  peer.QueueShort(out, 0, Msg(0x90, 62, 70));
  ASSERT_TRUE(peer.WaitForReceived(in, 1)) << second.Error();
  EXPECT_EQ(peer.Received(in)[0].Packed(), Msg(0x96, 62, 70));
  EndsWithStatusZero(second);
  peer.Close();
}

// Windowed (offscreen), on JACK. A new session starts from the user's
// profile, which names an outside client's ports, so no box holds up the
// start; the user's profile stays as it was.
TEST_F(SessionProcessTest, WindowedKoruOffersToHideAndShowItsWindow) {
  CJackPeer peer("kw" + std::to_string(getpid()));
  ASSERT_TRUE(peer.Open()) << peer.Error();
  const int in = peer.AddInput("in");
  const int out = peer.AddOutput("out");
  ASSERT_TRUE(in >= 0 && out >= 0 && peer.Activate());
  ASSERT_TRUE(AmongTheFirstPorts(peer, in, out)) << "the server has more than 16 other MIDI ports";
  WriteProfile(User() / "KORU.INI", peer, in, out);
  const std::string userProfile = ReadText(User() / "KORU.INI");

  CKoruChild koru;
  ASSERT_TRUE(StartInSession(koru, false, "jack"));
  ASSERT_TRUE(Manager().WaitFor("/nsm/server/announce")) << koru.Error();
  EXPECT_EQ(Manager().Received("/nsm/server/announce")[0].arguments[1], ":dirty:message:optional-gui:");
  ASSERT_TRUE(Manager().WaitForReplies("/nsm/client/open")) << koru.Error();
  EXPECT_EQ(Manager().RepliesTo("/nsm/client/open")[0].path, "/reply");
  // A new session's window starts hidden.
  ASSERT_TRUE(Manager().WaitFor("/nsm/client/gui_is_hidden")) << koru.Error();
  Manager().SendShowGui();
  ASSERT_TRUE(Manager().WaitFor("/nsm/client/gui_is_shown")) << koru.Error();
  EXPECT_NE(ReadText(ClientPath() / "KORU.INI").find("In_0=" + peer.OutputName(out)), std::string::npos);
  Manager().SendHideGui();
  ASSERT_TRUE(Manager().WaitFor("/nsm/client/gui_is_hidden", 2)) << koru.Error();
  Manager().SendSave();
  ASSERT_TRUE(Manager().WaitForReplies("/nsm/client/save")) << koru.Error();
  EXPECT_EQ(Manager().RepliesTo("/nsm/client/save")[0].path, "/reply");
  EndsWithStatusZero(koru);
  EXPECT_EQ(FilesUnder(User()), std::vector<std::string>{"KORU.INI"});
  EXPECT_EQ(ReadText(User() / "KORU.INI"), userProfile);
  EXPECT_NE(ReadText(ClientPath() / "KORU.INI").find("Window Shown=0"), std::string::npos);
  peer.Close();
}

}  // namespace
