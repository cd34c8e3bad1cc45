// SPDX-License-Identifier: GPL-3.0-or-later
// The real koru started in the orders a stage rig starts in, on the test
// run's private JACK server, with every start-up box left unanswered: the
// saved keyboard comes after KORU and is played through, SIGTERM ends KORU;
// under a session manager of the test's own with no ports configured and
// no synthesizer yet, the open is answered within a second, before the
// warning, and the session's save and end are answered too; started as
// koru-headless without arguments, KORU is a session client without a
// window.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include "fake_session_manager.h"
#include "jack_peer.h"
#include "koru_child.h"
#include "packed_message.h"
#include "patch_record.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Args = std::vector<std::string>;

constexpr auto kSafetyNet = 60s;  // only so that a failing run ends

// A short-lived query client of the server, for the test's own questions.
class CJackQuery {
 public:
  CJackQuery() {
    jack_status_t status{};
    m_client = jack_client_open(("kz" + std::to_string(getpid())).c_str(), JackNoStartServer, &status);
  }
  ~CJackQuery() {
    if (m_client) jack_client_close(m_client);
  }
  CJackQuery(const CJackQuery&) = delete;
  CJackQuery& operator=(const CJackQuery&) = delete;

  bool ClientExists(const std::string& name) const {
    if (!m_client) return false;
    char* uuid = jack_get_uuid_for_client_name(m_client, name.c_str());
    if (uuid) jack_free(uuid);
    return uuid != nullptr;
  }
  bool Connected(const std::string& port) const {
    jack_port_t* handle = m_client ? jack_port_by_name(m_client, port.c_str()) : nullptr;
    return handle && jack_port_connected(handle) > 0;
  }
  // How many MIDI ports of one direction the server has.
  int PortCount(unsigned long flags) const {
    int count = 0;
    if (const char** names =
            m_client ? jack_get_ports(m_client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags) : nullptr) {
      while (names[count]) ++count;
      jack_free(names);
    }
    return count;
  }

 private:
  jack_client_t* m_client = nullptr;
};

// Polls 'done' until it holds; the limit is only a safety net.
template <typename Done>
bool WaitUntil(Done done) {
  const auto end = std::chrono::steady_clock::now() + kSafetyNet;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Patch 1 plays the whole keyboard on channel 6; nothing else is sent.
void WriteBank(const fs::path& path) {
  std::vector<PatchRecord> bank(kPatches);
  for (int i = 0; i < kPatches; ++i) InitPatch(bank[size_t(i)], i);
  bank[0].filterOn[0] = 1;
  bank[0].outChannel[0] = 5;
  bank[0].pan[0] = kOff;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bank.data()), std::streamsize(bank.size() * sizeof(PatchRecord)));
}

bool HasMessage(const CJackPeer& peer, int port, uint32_t message) {
  const auto received = peer.Received(port);
  return std::any_of(received.begin(), received.end(),
                     [&](const CJackPeer::Event& event) { return event.Packed() == message; });
}

// Plays 'played' from the keyboard until the synthesizer heard 'heard': a
// new connection carries from a cycle the test cannot see.
bool PlayUntilHeard(CJackPeer& keys, int out, uint32_t played, const CJackPeer& synth, int in,
                    uint32_t heard) {
  return WaitUntil([&] {
    if (HasMessage(synth, in, heard)) return true;
    keys.QueueShort(out, 0, played);
    keys.WaitForCycle(keys.NextCycle() + 2, 2s);
    return HasMessage(synth, in, heard);
  });
}

void ExpectEndsWithStatusZero(CKoruChild& koru) {
  ASSERT_TRUE(koru.Terminate());
  const int status = koru.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << "koru did not end by itself: " << koru.Error();
  EXPECT_EQ(WEXITSTATUS(status), 0) << koru.Error();
}

class StartOrderProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_manager.Running());
    // koru uses the first 16 ports of each direction; the test's own must
    // be among them (other runs may leave clients on the server a while).
    ASSERT_TRUE(WaitUntil([] {
      const CJackQuery query;
      return query.PortCount(JackPortIsInput) < 14 && query.PortCount(JackPortIsOutput) < 14;
    })) << "the server has too many other MIDI ports";
  }

  fs::path Folder() const { return m_temp.Path(); }
  std::string Suffix() const { return std::to_string(getpid()); }

  CKoruChild::Setup Windowed(const std::vector<std::string>& environment) const {
    CKoruChild::Setup setup;
    setup.folder = Folder();
    setup.environment = {"QT_QPA_PLATFORM=offscreen", "KORU_MIDI=jack",
                         "KORU_INI=" + (Folder() / "KORU.INI").string()};
    setup.environment.insert(setup.environment.end(), environment.begin(), environment.end());
    return setup;
  }

  CTempFolder m_temp{"koru-start-order"};
  CFakeSessionManager m_manager;
};

// The saved keyboard is not there when KORU starts, so the start-up's
// warning comes up and nobody answers it. The keyboard is plugged in later:
// KORU connects it and a note played on it reaches the synthesizer.
TEST_F(StartOrderProcessTest, AKeyboardThatComesLaterPlaysWhileTheStartUpBoxIsUnanswered) {
  CJackPeer synth("ks" + Suffix());
  ASSERT_TRUE(synth.Open()) << synth.Error();
  const int in = synth.AddInput("in");
  ASSERT_TRUE(in >= 0 && synth.Activate());
  const std::string keysName = "kk" + Suffix();
  {
    std::ofstream ini(Folder() / "KORU.INI");
    ini << "[Opend Ports]\nOut_0=" << synth.InputName(in) << "\nIn_0=" << keysName << ":out\n";
  }
  WriteBank(Folder() / "live.pbk");

  const std::string koruName = "KORU-o" + Suffix();
  CKoruChild koru;
  CKoruChild::Setup setup = Windowed({});
  setup.arguments = {"--name", koruName, (Folder() / "live.pbk").string()};
  ASSERT_TRUE(koru.Start(setup));
  // KORU is up with its synthesizer connected; its box waits for OK.
  ASSERT_TRUE(WaitUntil([&] { return CJackQuery().Connected(synth.InputName(in)); })) << koru.Error();
  ASSERT_TRUE(CJackQuery().ClientExists(koruName));

  CJackPeer keys(keysName);
  ASSERT_TRUE(keys.Open()) << keys.Error();
  const int out = keys.AddOutput("out");
  ASSERT_TRUE(out >= 0 && keys.Activate());
  ASSERT_EQ(keys.OutputName(out), keysName + ":out");
  ASSERT_TRUE(WaitUntil([&] { return CJackQuery().Connected(keys.OutputName(out)); })) << koru.Error();
  EXPECT_TRUE(PlayUntilHeard(keys, out, Msg(0x90, 60, 100), synth, in, Msg(0x95, 60, 100)))
      << "no note through the keyboard";

  ExpectEndsWithStatusZero(koru);
  keys.Close();
  synth.Close();
}

// A session manager starts every client at once: KORU with no ports
// configured and no synthesizer yet. The open is answered within a second
// of its arrival, before the warning (sent as the session's message), and
// the session's save and its end (SIGTERM) are answered while the warning's
// box waits unanswered.
TEST_F(StartOrderProcessTest, InASessionTheOpenIsAnsweredAtOnceAndSaveAndQuitToo) {
  const fs::path client = Folder() / "session" / "KORU.nS";
  m_manager.OpenOnAnnounce(client.string(), "KORU", "KORU.nS" + Suffix());
  { std::ofstream ini(Folder() / "KORU.INI"); }  // no ports configured
  CKoruChild koru;
  ASSERT_TRUE(koru.Start(Windowed({"NSM_URL=" + m_manager.Url()})));

  ASSERT_TRUE(m_manager.WaitForReplies("/nsm/client/open")) << koru.Error();
  const auto reply = m_manager.RepliesTo("/nsm/client/open")[0];
  EXPECT_EQ(reply.path, "/reply");
  const auto sent = m_manager.OpenSentAt();
  ASSERT_TRUE(sent.has_value());
  EXPECT_LT(reply.arrived - *sent, 1s) << "the open's answer came late";

  ASSERT_TRUE(m_manager.WaitFor("/nsm/client/message")) << koru.Error();
  const auto received = m_manager.Received();
  const auto first = [&](auto matches) { return std::find_if(received.begin(), received.end(), matches); };
  const auto message = first([](const auto& m) { return m.path == "/nsm/client/message"; });
  const auto opened =
      first([](const auto& m) { return m.path == "/reply" && m.arguments[0] == "/nsm/client/open"; });
  EXPECT_LT(opened, message) << "the warning came before the open's answer";
  EXPECT_EQ(message->arguments[1].rfind("At least one MIDI-In and one\n", 0), 0u) << message->arguments[1];
  EXPECT_TRUE(m_manager.WaitFor("/nsm/client/gui_is_hidden")) << "a new session's window starts hidden";

  // The synthesizer comes up late; nothing waits for it.
  CJackPeer synth("kl" + Suffix());
  ASSERT_TRUE(synth.Open()) << synth.Error();
  ASSERT_TRUE(synth.AddInput("in") >= 0 && synth.Activate());

  m_manager.SendSave();
  ASSERT_TRUE(m_manager.WaitForReplies("/nsm/client/save")) << koru.Error();
  EXPECT_EQ(m_manager.RepliesTo("/nsm/client/save")[0].arguments, (Args{"/nsm/client/save", "Saved"}));
  ExpectEndsWithStatusZero(koru);
  EXPECT_TRUE(fs::exists(client / "KORU.PBK"));
  synth.Close();
}

// koru-headless, the link the package installs, started as a session
// manager starts it: no arguments, no ports configured. It announces itself
// by that name, so the session starts it the same way again, without a
// window; its warning reaches the session after the open's answer.
TEST_F(StartOrderProcessTest, KoruHeadlessIsASessionClientWithoutArguments) {
  const fs::path client = Folder() / "session" / "KORU.nH";
  m_manager.OpenOnAnnounce(client.string(), "KORU", "KORU.nH" + Suffix());
  CKoruChild koru;
  CKoruChild::Setup setup;
  setup.folder = Folder();
  setup.program = (fs::path(KORU_BINARY).parent_path() / "koru-headless").string();
  setup.environment = {"NSM_URL=" + m_manager.Url(), "KORU_MIDI=jack",
                       "KORU_INI=" + (Folder() / "KORU.INI").string()};
  ASSERT_TRUE(koru.Start(setup));
  ASSERT_TRUE(m_manager.WaitFor("/nsm/server/announce")) << koru.Error();
  const auto announce = m_manager.Received("/nsm/server/announce")[0];
  EXPECT_EQ(announce.arguments[1], ":dirty:message:");
  EXPECT_EQ(announce.arguments[2], setup.program);
  ASSERT_TRUE(m_manager.WaitForReplies("/nsm/client/open")) << koru.Error();
  ASSERT_TRUE(koru.WaitForError("KORU runs without a window")) << koru.Error();
  ASSERT_TRUE(m_manager.WaitFor("/nsm/client/message")) << koru.Error();
  const auto received = m_manager.Received();
  const auto at = [&](const std::string& path) {
    return std::find_if(received.begin(), received.end(), [&](const auto& m) { return m.path == path; });
  };
  EXPECT_LT(at("/reply"), at("/nsm/client/message"));
  EXPECT_EQ(at("/nsm/client/message")->arguments[1].rfind("At least one MIDI-In and one\n", 0), 0u);
  m_manager.SendSave();
  ASSERT_TRUE(m_manager.WaitForReplies("/nsm/client/save")) << koru.Error();
  EXPECT_EQ(m_manager.RepliesTo("/nsm/client/save")[0].path, "/reply");
  ExpectEndsWithStatusZero(koru);
}

}  // namespace
