// SPDX-License-Identifier: GPL-3.0-or-later
// The client side of the session protocol against a session manager of the
// test's own: the announce and its answers, the one open, saves, the GUI
// requests, the client's reports, what it does with messages out of turn
// or not understood, and with those of senders other than the manager.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fake_session_manager.h"
#include "nsm_client.h"

namespace {

using namespace std::chrono_literals;
using Args = std::vector<std::string>;

// Records the session's requests; answers a save as told.
class CRecordingHandler final : public CNsmHandler {
 public:
  explicit CRecordingHandler(CNsmClient& client) : m_client(client) {}
  void OnSave() override {
    log.push_back("save");
    m_client.ReplySave(saveWorks, saveWorks ? "Saved" : "The disk is full");
  }
  void OnShowGui() override { log.push_back("show"); }
  void OnHideGui() override { log.push_back("hide"); }
  void OnSessionLoaded() override { log.push_back("loaded"); }
  std::vector<std::string> log;
  bool saveWorks = true;

 private:
  CNsmClient& m_client;
};

class NsmClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_manager.Running()); }

  // Connects, announces as KORU does and waits for the open.
  bool Join(std::string& error) {
    if (!m_client.Connect(m_manager.Url(), error)) return false;
    m_client.Announce("KORU", ":dirty:", "/usr/bin/koru", getpid());
    return m_client.WaitForOpen(30s, error);
  }
  // Lets the client handle what arrives until 'done' holds (the limit is
  // only a safety net).
  bool ReceiveUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < end) m_client.Receive(50);
    return done();
  }

  CFakeSessionManager m_manager;
  CNsmClient m_client;
  CRecordingHandler m_handler{m_client};
};

TEST_F(NsmClientTest, AnnouncesItselfAndIsOpenedInTheSession) {
  m_manager.OpenOnAnnounce("/sessions/song/KORU.nABCD", "KORU", "KORU.nABCD");
  std::string error;
  ASSERT_TRUE(Join(error)) << error;
  const auto announces = m_manager.Received("/nsm/server/announce");
  ASSERT_EQ(announces.size(), 1u);
  EXPECT_EQ(announces[0].types, "sssiii");
  EXPECT_EQ(announces[0].arguments, (Args{"KORU", ":dirty:", "/usr/bin/koru", std::to_string(kNsmApiMajor),
                                          std::to_string(kNsmApiMinor), std::to_string(getpid())}));
  EXPECT_EQ(m_client.GetState(), CNsmClient::State::kActive);
  EXPECT_EQ(m_client.ManagerName(), "Fake Session Manager");
  EXPECT_EQ(m_client.ManagerCapabilities(), ":server-control:optional-gui:");
  ASSERT_TRUE(m_client.Opened());
  EXPECT_EQ(m_client.Opened()->path, "/sessions/song/KORU.nABCD");
  EXPECT_EQ(m_client.Opened()->displayName, "KORU");
  EXPECT_EQ(m_client.Opened()->clientId, "KORU.nABCD");
  EXPECT_EQ(m_client.Ignored(), 0u);

  m_client.ReplyOpen(true, "Patchbank opened");
  ASSERT_TRUE(m_manager.WaitForReplies("/nsm/client/open"));
  EXPECT_EQ(m_manager.RepliesTo("/nsm/client/open")[0].path, "/reply");
  EXPECT_EQ(m_manager.RepliesTo("/nsm/client/open")[0].arguments,
            (Args{"/nsm/client/open", "Patchbank opened"}));
}

TEST_F(NsmClientTest, AnOpenThatFailedIsAnsweredWithItsError) {
  m_manager.OpenOnAnnounce("/read-only/KORU.nX", "KORU", "KORU.nX");
  std::string error;
  ASSERT_TRUE(Join(error)) << error;
  m_client.ReplyOpen(false, "cannot create the folder", kNsmErrCreateFailed);
  ASSERT_TRUE(m_manager.WaitForReplies("/nsm/client/open"));
  const auto reply = m_manager.RepliesTo("/nsm/client/open")[0];
  EXPECT_EQ(reply.path, "/error");
  EXPECT_EQ(reply.types, "sis");
  EXPECT_EQ(reply.arguments, (Args{"/nsm/client/open", "-10", "cannot create the folder"}));
}

TEST_F(NsmClientTest, ARefusalEndsTheJoinWithTheManagersMessage) {
  m_manager.RefuseAnnounce(-3, "KORU is blacklisted here");
  std::string error;
  EXPECT_FALSE(Join(error));
  EXPECT_EQ(m_client.GetState(), CNsmClient::State::kRefused);
  EXPECT_EQ(error, "the session manager refused KORU: KORU is blacklisted here");
  EXPECT_FALSE(m_client.Opened());
}

// Without an open in the time allowed the program goes on outside the
// session; the outcome does not depend on how long that is.
TEST_F(NsmClientTest, AWelcomeWithoutAnOpenEndsTheWaitAtItsLimit) {
  m_manager.WelcomeWithoutOpen();
  std::string error;
  ASSERT_TRUE(m_client.Connect(m_manager.Url(), error)) << error;
  m_client.Announce("KORU", ":dirty:", "koru", getpid());
  EXPECT_FALSE(m_client.WaitForOpen(200ms, error));
  EXPECT_EQ(m_client.GetState(), CNsmClient::State::kActive);
  EXPECT_EQ(error, "the session manager Fake Session Manager did not open KORU");
}

TEST_F(NsmClientTest, AddressesThatCannotBeUsedOrReachedAreSaidSo) {
  CNsmClient bad;
  std::string error;
  for (const char* url : {"", "not a url", "http://example.org/"}) {
    CNsmClient client;
    EXPECT_FALSE(client.Connect(url, error)) << url;
    EXPECT_NE(error.find("is not one KORU understands"), std::string::npos) << error;
    EXPECT_EQ(client.Fd(), -1);
  }
  // A port that nobody answers on: a socket this test holds (so no other
  // test's manager can take the port) but never reads.
  const int silent = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string url = "osc.udp://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
  ASSERT_TRUE(bad.Connect(url, error)) << error;
  bad.Announce("KORU", ":dirty:", "koru", getpid());
  EXPECT_FALSE(bad.WaitForOpen(100ms, error));
  EXPECT_EQ(error, "no session manager answered");
  EXPECT_EQ(bad.GetState(), CNsmClient::State::kAnnounced);
  ::close(silent);
}

TEST_F(NsmClientTest, SavesAreHandedToTheHandlerAndAnswered) {
  m_manager.OpenOnAnnounce("/s/KORU.n1", "KORU", "KORU.n1");
  std::string error;
  ASSERT_TRUE(Join(error)) << error;

  // Before the program is ready (no handler) a save is answered "not now".
  m_manager.SendSave();
  ASSERT_TRUE(ReceiveUntil([&] { return m_client.Ignored() == 1; }));
  ASSERT_TRUE(m_manager.WaitForReplies("/nsm/client/save"));
  EXPECT_EQ(m_manager.RepliesTo("/nsm/client/save")[0].arguments,
            (Args{"/nsm/client/save", std::to_string(kNsmErrNotNow), "KORU is not ready to save yet"}));

  m_client.SetHandler(&m_handler);
  m_manager.SendSave();
  ASSERT_TRUE(ReceiveUntil([&] { return m_handler.log.size() == 1; }));
  m_handler.saveWorks = false;
  m_manager.SendSave();
  ASSERT_TRUE(ReceiveUntil([&] { return m_handler.log.size() == 2; }));
  ASSERT_TRUE(m_manager.WaitForReplies("/nsm/client/save", 3));
  const auto replies = m_manager.RepliesTo("/nsm/client/save");
  EXPECT_EQ(replies[1].path, "/reply");
  EXPECT_EQ(replies[1].arguments, (Args{"/nsm/client/save", "Saved"}));
  EXPECT_EQ(replies[2].path, "/error");
  EXPECT_EQ(replies[2].arguments,
            (Args{"/nsm/client/save", std::to_string(kNsmErrSaveFailed), "The disk is full"}));
}

TEST_F(NsmClientTest, ReportsGoToTheManagerAndGuiRequestsToTheHandler) {
  m_manager.OpenOnAnnounce("/s/KORU.n2", "KORU", "KORU.n2");
  std::string error;
  ASSERT_TRUE(Join(error)) << error;
  m_client.SetHandler(&m_handler);
  m_client.SendDirty(true);
  m_client.SendDirty(false);
  m_client.SendGuiShown(true);
  m_client.SendGuiShown(false);
  ASSERT_TRUE(m_manager.WaitFor("/nsm/client/gui_is_hidden"));
  std::vector<std::string> paths;
  for (const auto& message : m_manager.Received()) paths.push_back(message.path);
  EXPECT_EQ(paths, (Args{"/nsm/server/announce", "/nsm/client/is_dirty", "/nsm/client/is_clean",
                         "/nsm/client/gui_is_shown", "/nsm/client/gui_is_hidden"}));

  m_manager.SendShowGui();
  m_manager.SendHideGui();
  m_manager.SendPlain("/nsm/client/session_is_loaded");
  ASSERT_TRUE(ReceiveUntil([&] { return m_handler.log.size() == 3; }));
  EXPECT_EQ(m_handler.log, (Args{"show", "hide", "loaded"}));
}

// A second open (KORU cannot switch sessions) and messages it does not
// know are counted; the open is also refused for now, as the manager waits
// for an answer.
TEST_F(NsmClientTest, MessagesOutOfTurnOrNotUnderstoodAreCounted) {
  m_manager.OpenOnAnnounce("/s/KORU.n3", "KORU", "KORU.n3");
  std::string error;
  ASSERT_TRUE(Join(error)) << error;
  m_client.SetHandler(&m_handler);
  m_manager.SendOpen("/other/KORU.n9", "KORU", "KORU.n9");
  m_manager.SendPlain("/nsm/client/frobnicate");
  m_manager.SendPlain("/nsm/client/open");  // without its three strings
  m_manager.SendPlain("/reply");
  ASSERT_TRUE(ReceiveUntil([&] { return m_client.Ignored() == 4; }));
  EXPECT_EQ(m_client.Opened()->clientId, "KORU.n3");
  ASSERT_TRUE(m_manager.WaitForReplies("/nsm/client/open"));
  EXPECT_EQ(m_manager.RepliesTo("/nsm/client/open")[0].arguments,
            (Args{"/nsm/client/open", std::to_string(kNsmErrNotNow),
                  "KORU cannot switch to another session while it runs"}));
  EXPECT_TRUE(m_handler.log.empty());
}

// OSC lets a sender stamp a bundle for later. liblo would keep such a
// request unhandled until then, and any sender could pile them up without
// bound; the client handles it when it arrives.
TEST_F(NsmClientTest, RequestsStampedForLaterAreHandledWhenTheyArrive) {
  m_manager.OpenOnAnnounce("/s/KORU.n4", "KORU", "KORU.n4");
  std::string error;
  ASSERT_TRUE(Join(error)) << error;
  m_client.SetHandler(&m_handler);
  m_manager.SendPlainLater("/nsm/client/save", 3600);
  m_manager.SendPlainLater("/nsm/client/frobnicate", 3600);
  ASSERT_TRUE(ReceiveUntil([&] { return m_handler.log.size() == 1 && m_client.Ignored() == 1; }));
  EXPECT_EQ(m_handler.log, Args{"save"});
}

// A sender that floods the socket cannot hold the owner's thread in
// Receive: each call handles one batch at most and the rest stay waiting.
// The sends are on this machine, so all of them wait before the first call.
TEST_F(NsmClientTest, AFloodIsHandledABatchPerReceive) {
  m_manager.OpenOnAnnounce("/s/KORU.n5", "KORU", "KORU.n5");
  std::string error;
  ASSERT_TRUE(Join(error)) << error;
  constexpr int kSent = 2 * kNsmReceiveBatch + 1;
  for (int i = 0; i < kSent; ++i) m_manager.SendPlain("/nsm/client/frobnicate");
  int most = 0;
  for (int call = 0; call < 600 && m_client.Ignored() < uint64_t(kSent); ++call)  // a safety net
    most = std::max(most, m_client.Receive(50));
  EXPECT_EQ(m_client.Ignored(), uint64_t(kSent));
  EXPECT_LE(most, kNsmReceiveBatch);
}

// Anybody who finds the client's socket (it listens on every interface)
// can send it the session's requests. A second manager of the test, on a
// port of its own, plays that sender: its open and save are neither
// handled nor answered, only counted; the session's own still work.
TEST_F(NsmClientTest, AStrangersOpenAndSaveAreNeitherHandledNorAnswered) {
  m_manager.OpenOnAnnounce("/s/KORU.n6", "KORU", "KORU.n6");
  std::string error;
  ASSERT_TRUE(Join(error)) << error;
  m_client.SetHandler(&m_handler);
  CFakeSessionManager stranger;
  ASSERT_TRUE(stranger.Running());
  stranger.Impersonate(m_manager);
  stranger.SendOpen("/elsewhere/KORU.n6", "KORU", "KORU.n6");
  stranger.SendSave();
  ASSERT_TRUE(ReceiveUntil([&] { return m_client.Strangers() == 2; }));
  EXPECT_EQ(m_client.Opened()->path, "/s/KORU.n6");
  EXPECT_TRUE(m_handler.log.empty());
  EXPECT_EQ(m_client.Ignored(), 0u);

  m_manager.SendSave();
  m_manager.SendOpen("/other/KORU.n6", "KORU", "KORU.n6");
  ASSERT_TRUE(ReceiveUntil([&] { return m_handler.log.size() == 1 && m_client.Ignored() == 1; }));
  EXPECT_EQ(m_handler.log, Args{"save"});
  ASSERT_TRUE(m_manager.WaitForReplies("/nsm/client/save"));
  ASSERT_TRUE(m_manager.WaitForReplies("/nsm/client/open"));
  // One answer each, to the session's own requests.
  EXPECT_EQ(m_manager.RepliesTo("/nsm/client/save").size(), 1u);
  EXPECT_EQ(m_manager.RepliesTo("/nsm/client/open").size(), 1u);
  EXPECT_EQ(m_manager.RepliesTo("/nsm/client/open")[0].arguments[1], std::to_string(kNsmErrNotNow));
  EXPECT_TRUE(stranger.Received().empty());
  EXPECT_EQ(m_client.Opened()->path, "/s/KORU.n6");
  EXPECT_EQ(m_client.Strangers(), 2u);
}

// However a stranger sends (the GUI requests, a path pattern that liblo
// offers to every method it matches, a path asking liblo to list methods,
// a bundle stamped for later), its message reaches no request and is
// counted once.
TEST_F(NsmClientTest, AStrangerReachesNoRequestHoweverItSends) {
  m_manager.OpenOnAnnounce("/s/KORU.n7", "KORU", "KORU.n7");
  std::string error;
  ASSERT_TRUE(Join(error)) << error;
  m_client.SetHandler(&m_handler);
  CFakeSessionManager stranger;
  ASSERT_TRUE(stranger.Running());
  stranger.Impersonate(m_manager);
  const std::vector<std::string> paths{"/nsm/client/show_optional_gui",
                                       "/nsm/client/hide_optional_gui",
                                       "/nsm/client/session_is_loaded",
                                       "/nsm/client/*",
                                       "/nsm/client/sav?",
                                       "/nsm/client/",
                                       "/nsm/client/frobnicate"};
  for (const std::string& path : paths) stranger.SendPlain(path);
  stranger.SendPlainLater("/nsm/client/save", 3600);
  const uint64_t sent = paths.size() + 1;
  ASSERT_TRUE(ReceiveUntil([&] { return m_client.Strangers() >= sent; }));
  // What the session sends after is handled, and nothing of the stranger's
  // came before it.
  m_manager.SendPlain("/nsm/client/session_is_loaded");
  ASSERT_TRUE(ReceiveUntil([&] { return !m_handler.log.empty(); }));
  EXPECT_EQ(m_handler.log, Args{"loaded"});
  EXPECT_EQ(m_client.Strangers(), sent);
  EXPECT_EQ(m_client.Ignored(), 0u);
  EXPECT_TRUE(stranger.Received().empty());
  EXPECT_TRUE(m_manager.RepliesTo("/nsm/client/save").empty());
}

// Before the session answers, a stranger can neither refuse KORU, welcome
// it, nor open it at a path of its own; the session's answers still do.
TEST_F(NsmClientTest, AStrangerCannotAnswerTheAnnounceOrOpenFirst) {
  m_manager.AnswerNothing();
  std::string error;
  ASSERT_TRUE(m_client.Connect(m_manager.Url(), error)) << error;
  m_client.Announce("KORU", ":dirty:", "koru", getpid());
  ASSERT_TRUE(m_manager.WaitFor("/nsm/server/announce"));
  CFakeSessionManager stranger;
  ASSERT_TRUE(stranger.Running());
  stranger.Impersonate(m_manager);
  stranger.SendRefusal(-3, "go away");
  stranger.SendWelcome();
  stranger.SendOpen("/elsewhere/KORU.n8", "KORU", "KORU.n8");
  ASSERT_TRUE(ReceiveUntil([&] { return m_client.Strangers() == 3; }));
  EXPECT_EQ(m_client.GetState(), CNsmClient::State::kAnnounced);
  EXPECT_FALSE(m_client.Opened());

  m_manager.SendWelcome();
  m_manager.SendOpen("/s/KORU.n8", "KORU", "KORU.n8");
  ASSERT_TRUE(m_client.WaitForOpen(30s, error)) << error;
  EXPECT_EQ(m_client.GetState(), CNsmClient::State::kActive);
  EXPECT_EQ(m_client.Opened()->path, "/s/KORU.n8");
  EXPECT_EQ(m_client.Ignored(), 0u);
  EXPECT_EQ(m_client.Strangers(), 3u);
}

}  // namespace
