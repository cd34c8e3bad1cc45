// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK backend when its server stops (SIGTERM) and starts again under
// the same name: the stop is seen, nothing crashes, no server is started by
// KORU, and once the server is back the same handles carry messages again
// through ports of the same names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>

#include "backend_harness.h"
#include "device_watch.h"
#include "jack_client_threads.h"
#include "jack_requests.h"
#include "jack_server.h"
#include "window_messages.h"

namespace {

constexpr uint32_t kWatch = 0x7704;

class JackRestartTest : public ::testing::Test {
 protected:
  // The environment is set before the server starts and the backend is created, since libjack
  // reads the server's name and the ban on starting one from it.
  void SetUp() override {
    ::setenv("JACK_DEFAULT_SERVER", m_server.Name().c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    std::string error;
    ASSERT_TRUE(m_server.Start(error)) << error;
    // Messages left by an earlier test would otherwise pass for an announcement in FollowUntil.
    WindowMessage left{};
    while (TakeWindowMessage(left)) {
    }
    SetDeviceWatchWindow(kWatch);
    // The peer's ports exist before the backend does, so the test can look them up without a
    // refresh.
    PlugPeer();
    auto system = CJackMidiSystem::Create(error);
    ASSERT_TRUE(system) << error;
    // Ownership moves on in the next statement; this plain pointer is for use only until TearDown
    // installs another backend.
    m_system = system.get();
    // The pass-through callback sends through the active backend.
    SetMidiSystem(std::move(system));
  }
  void TearDown() override {
    SetDeviceWatchWindow(0);
    SetMidiSystem(CreateLoopbackMidiSystem());
    m_peer.reset();
  }

  void PlugPeer() {
    m_peer = std::make_unique<CJackPeer>(m_peerName, m_server.Name());
    ASSERT_TRUE(m_peer->Open() && m_peer->AddInput("in") == 0 && m_peer->AddOutput("out") == 0 &&
                m_peer->Activate())
        << m_peer->Error();
  }
  int Device(bool input, const std::string& port) {
    const int count = input ? m_system->InDeviceCount() : m_system->OutDeviceCount();
    for (int d = 0; d < count; ++d)
      if ((input ? m_system->InDevicePort(d) : m_system->OutDevicePort(d)) == port) return d;
    return -1;
  }
  bool FollowUntil(const std::function<bool()>& done) {
    while (!done()) {
      if (!WaitFor([] {
            WindowMessage message{};
            bool announced = false;
            while (TakeWindowMessage(message))
              announced = announced || (message.window == kWatch && message.id == WM_MIDI_DEVICES_CHANGED);
            return announced;
          }))
        return false;
      TakeDevicesChanged();
      m_system->RefreshDevices(m_reconnected);
    }
    return true;
  }
  // The peer's output passed through KORU's input to its output and on to
  // the peer's input, started.
  void OpenPassThrough(uint32_t& out, uint32_t& in) {
    out = m_system->OpenOut(Device(false, m_peer->InputName(0)));
    ASSERT_NE(out, 0u);
    m_pass.outHandle = out;
    in = m_system->OpenIn(Device(true, m_peer->OutputName(0)), PassThroughProc, uintptr_t(&m_pass));
    ASSERT_NE(in, 0u);
    ASSERT_TRUE(m_system->StartIn(in));
  }
  void SettleConnections() {
    const uint64_t cycle = m_system->Cycles();
    ASSERT_TRUE(WaitFor([&] { return m_system->Cycles() >= cycle + 2; }));
  }
  // The connections of a port as the server has them, seen by a client of
  // the test's own.
  int ConnectionsOf(const std::string& port) {
    jack_status_t status{};
    jack_client_t* look =
        jack_client_open(UniqueClientName("koru-look").c_str(),
                         JackOptions(JackNoStartServer | JackServerName), &status, m_server.Name().c_str());
    if (!look) return -1;
    jack_port_t* found = jack_port_by_name(look, port.c_str());
    const int count = found ? jack_port_connected(found) : -1;
    jack_client_close(look);
    return count;
  }
  void PlayThrough(uint32_t message) {
    const size_t before = m_peer->ReceivedCount(0);
    ASSERT_TRUE(m_peer->QueueShort(0, 0, message));
    ASSERT_TRUE(m_peer->WaitForReceived(0, before + 1));
    EXPECT_EQ(m_peer->Received(0).back().Packed(), message);
  }

  // Declared before the peer and therefore destroyed after it.
  CRestartableJackServer m_server{KORU_TEST_RESTART_JACK_SERVER};
  std::string m_peerName = UniqueClientName("koru-restart-peer");
  std::unique_ptr<CJackPeer> m_peer;
  CJackMidiSystem* m_system = nullptr;
  std::vector<uint32_t> m_reconnected;
  CPassThrough m_pass;
};

TEST_F(JackRestartTest, TheSameHandlesPlayAgainOnceTheServerIsBack) {
  uint32_t out = 0, in = 0;
  ASSERT_NO_FATAL_FAILURE(OpenPassThrough(out, in));
  const std::string outPort = m_system->PortOfHandle(out);
  const std::string inPort = m_system->PortOfHandle(in);
  SettleConnections();
  PlayThrough(0x403C90);

  std::string error;
  ASSERT_TRUE(m_server.Stop(error)) << error;
  ASSERT_TRUE(FollowUntil([&] { return !m_system->ServerRunning(); }));
  EXPECT_FALSE(m_system->IsConnected(out));
  EXPECT_EQ(m_system->OutDeviceCount(), 0);
  // Without a server everything is harmless, and nothing starts one.
  m_system->SendShort(out, 0x403D90);
  EXPECT_EQ(m_system->OpenOut(0), 0u);
  m_peer.reset();
  for (int attempt = 0; attempt < 3; ++attempt) EXPECT_FALSE(m_system->Reconnect());
  EXPECT_FALSE(JackServerAnswers(m_server.Name()));

  ASSERT_TRUE(m_server.Start(error)) << error;
  ASSERT_TRUE(m_system->Reconnect());
  EXPECT_TRUE(m_system->ServerRunning());
  EXPECT_EQ(m_system->StaleSends(), 1u) << "the send made while the server was away";
  EXPECT_EQ(m_system->LossCounts().serverStopSends, 1u) << "and counted as lost";
  EXPECT_EQ(m_system->PortOfHandle(out), outPort) << "registered again under its name";
  EXPECT_EQ(m_system->PortOfHandle(in), inPort);
  PlugPeer();
  ASSERT_TRUE(FollowUntil([&] {
    return std::count(m_reconnected.begin(), m_reconnected.end(), out) == 1 &&
           std::count(m_reconnected.begin(), m_reconnected.end(), in) == 1;
  }));
  EXPECT_TRUE(m_system->IsConnected(out));
  EXPECT_TRUE(m_system->IsConnected(in));
  SettleConnections();
  PlayThrough(0x403E90);
  EXPECT_EQ(m_pass.Calls().back().handle, in);
}

// A frozen server (SIGSTOP) runs no cycles and answers no request; libjack
// would wait for its answer without a limit. The backend asks it nothing
// meanwhile: every call of the user-interface thread returns, the server
// counts as stopped, and once it runs again a port closed during the
// freeze loses its connection and the others play as before.
TEST_F(JackRestartTest, AFrozenServerIsAskedNothingAndPlaysOnWhenItRunsAgain) {
  uint32_t out = 0, in = 0;
  ASSERT_NO_FATAL_FAILURE(OpenPassThrough(out, in));
  SettleConnections();
  PlayThrough(0x403C90);
  const std::string inPort = m_system->PortOfHandle(in);
  const int device = Device(false, m_peer->InputName(0));

  ASSERT_TRUE(m_server.Freeze());
  ASSERT_TRUE(WaitFor([&] { return !m_system->ServerRunning(); })) << "the silence is seen";
  EXPECT_FALSE(m_system->Reconnect());
  // Each of these would wait in libjack until the server runs again.
  EXPECT_EQ(m_system->OpenOut(device), 0u) << "no port registered";
  EXPECT_TRUE(m_system->CloseIn(in));
  m_system->RefreshDevices(m_reconnected);
  EXPECT_TRUE(m_reconnected.empty());

  ASSERT_TRUE(m_server.Thaw());
  ASSERT_TRUE(WaitFor([&] { return m_system->Reconnect(); })) << "running again";
  EXPECT_TRUE(m_system->ServerRunning());
  m_system->RefreshDevices(m_reconnected);
  EXPECT_TRUE(m_reconnected.empty()) << "the connection of the open output was never lost";
  EXPECT_EQ(ConnectionsOf(inPort), 0) << "disconnected once the server answers";
  EXPECT_EQ(m_system->OpenOut(device), 0u) << "the device is open already under its old handle";
  const size_t before = m_peer->ReceivedCount(0);
  m_system->SendShort(out, 0x403E90);
  ASSERT_TRUE(m_peer->WaitForReceived(0, before + 1));
  EXPECT_EQ(m_peer->Received(0).back().Packed(), 0x403E90u);
}

// The end of the program with a frozen server: the closes return, and the
// client's close is waited for only a bounded time; it goes on by itself
// and takes KORU's ports once the server runs again.
TEST_F(JackRestartTest, AtTheEndAFrozenServerIsNotWaitedFor) {
  const uint32_t out = m_system->OpenOut(Device(false, m_peer->InputName(0)));
  const uint32_t in =
      m_system->OpenIn(Device(true, m_peer->OutputName(0)), PassThroughProc, uintptr_t(&m_pass));
  ASSERT_TRUE(out != 0 && in != 0);
  ASSERT_TRUE(m_system->StartIn(in));
  const std::string outPort = m_system->PortOfHandle(out);
  SettleConnections();

  ASSERT_TRUE(m_server.Freeze());
  m_system->PrepareExit();
  EXPECT_TRUE(m_system->CloseIn(in));
  EXPECT_TRUE(m_system->CloseOut(out));
  const CJackMidiSystem* closing = m_system;
  EXPECT_FALSE(EndMidiSystemAtExit()) << "the close is left to the process's end";
  EXPECT_EQ(MidiSystemClosingAtExit(), closing) << "kept, never destroyed";
  EXPECT_STREQ(MidiSystem().Name(), "loopback");
  m_system = nullptr;

  ASSERT_TRUE(m_server.Thaw());
  EXPECT_TRUE(WaitFor([&] { return ConnectionsOf(outPort) == -1; })) << outPort << " went with the client";
}

// Freezes the test's server on the request thread just before its next
// request goes, once armed: the request is then in flight on a frozen
// server, past every check of the server's silence.
struct CFreezeBeforeRequest {
  explicit CFreezeBeforeRequest(CRestartableJackServer& server) : server(server) {
    CJackRequests::SetTestHook(&CFreezeBeforeRequest::Hook, this);
  }
  ~CFreezeBeforeRequest() { CJackRequests::SetTestHook(nullptr, nullptr); }
  static void Hook(void* self) {
    auto& freeze = *static_cast<CFreezeBeforeRequest*>(self);
    if (freeze.armed.exchange(false)) freeze.frozen.store(freeze.server.Freeze());
  }
  CRestartableJackServer& server;
  std::atomic<bool> armed{false};
  std::atomic<bool> frozen{false};
};

// What the user-interface thread asks of a server that freezes with the
// request sent: each returns, failed as with a silent server.
struct InFlightCase {
  const char* name;
  bool reopen;  // the output was open and closed before: its port is there, a connect is asked
};

class RequestInFlightTest : public JackRestartTest, public ::testing::WithParamInterface<InFlightCase> {};

TEST_P(RequestInFlightTest, TheCallReturnsTheServerCountsAsStoppedAndNotesFlowWhenItRuns) {
  const InFlightCase& test = GetParam();
  const int device = Device(false, m_peer->InputName(0));
  const uint32_t in =
      m_system->OpenIn(Device(true, m_peer->OutputName(0)), PassThroughProc, uintptr_t(&m_pass));
  ASSERT_NE(in, 0u);
  ASSERT_TRUE(m_system->StartIn(in));
  if (test.reopen) {
    const uint32_t before = m_system->OpenOut(device);
    ASSERT_NE(before, 0u);
    ASSERT_TRUE(m_system->CloseOut(before));
  }
  SettleConnections();

  CFreezeBeforeRequest freeze(m_server);
  freeze.armed.store(true);
  // Without a bound this open would wait in libjack until the server runs.
  auto opening = std::async(std::launch::async, [&] { return m_system->OpenOut(device); });
  const bool returned = opening.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  ASSERT_TRUE(freeze.frozen.load()) << "the server froze with the request sent";
  if (!returned) {
    m_server.Thaw();
    opening.wait();
    FAIL() << "the open waited for the frozen server";
  }
  EXPECT_EQ(opening.get(), 0u) << "failed, as with a silent server";
  EXPECT_FALSE(m_system->ServerRunning()) << "reported as a stop";
  EXPECT_FALSE(m_system->Reconnect());
  EXPECT_EQ(m_system->OpenOut(device), 0u) << "nothing more asked meanwhile";
  m_system->RefreshDevices(m_reconnected);
  EXPECT_TRUE(m_reconnected.empty());

  ASSERT_TRUE(m_server.Thaw());
  ASSERT_TRUE(WaitFor([&] { return m_system->Reconnect(); })) << "running again";
  m_system->RefreshDevices(m_reconnected);
  const uint32_t out = m_system->OpenOut(device);
  ASSERT_NE(out, 0u);
  EXPECT_EQ(m_system->PortOfHandle(out), m_system->ClientName() + ":out_1")
      << "the port registered late is the slot's own";
  m_pass.outHandle = out;
  ASSERT_TRUE(WaitFor([&] { return ConnectionsOf(m_system->PortOfHandle(out)) == 1; }))
      << "connected once, as the slot is open";
  SettleConnections();
  PlayThrough(0x403C90);
  EXPECT_EQ(m_pass.Calls().back().handle, in);
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestInFlightTest,
                         ::testing::Values(InFlightCase{"PortRegistration", false},
                                           InFlightCase{"Connect", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Zero tells JACK to keep the client running.
int IdleProcess(jack_nframes_t, void*) { return 0; }

// What closing a stopped server's client relies on: libjack's notification
// thread of the client is known after the activation, and it ends by itself
// once its server has stopped, so the client can then be closed without
// cancelling it.
TEST(JackClientThreadsTest, TheNotificationThreadIsKnownAndEndsWithItsServer) {
  CRestartableJackServer server{KORU_TEST_RESTART_JACK_SERVER};
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  jack_status_t status{};
  // JackServerName makes libjack read the extra last argument as the server to join.
  jack_client_t* client =
      jack_client_open(UniqueClientName("koru-threads").c_str(),
                       JackOptions(JackNoStartServer | JackServerName), &status, server.Name().c_str());
  ASSERT_TRUE(client) << "JACK status " << int(status);
  jack_set_process_callback(client, &IdleProcess, nullptr);
  CJackClientThreads threads;
  threads.Watch(client);
  ASSERT_TRUE(threads.Activate(client));
  const pid_t notifier = threads.NotificationThread();
  ASSERT_NE(notifier, 0);
  EXPECT_NE(notifier, gettid());
  // Linux lists each live thread of the process here under its kernel id, so the entry's presence
  // shows whether the thread still runs.
  const std::string task = "/proc/self/task/" + std::to_string(notifier);
  EXPECT_EQ(::access(task.c_str(), F_OK), 0) << "a thread of this process";

  ASSERT_TRUE(server.Stop(error)) << error;
  threads.WaitUntilNotificationThreadEnds();
  EXPECT_NE(::access(task.c_str(), F_OK), 0) << "ended once the server was gone";
  jack_client_close(client);
}

}  // namespace
