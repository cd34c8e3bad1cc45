// SPDX-License-Identifier: GPL-3.0-or-later
// What every MIDI backend promises, run against the loopback backend, the
// JACK backend on the private server of the test run, and the ALSA backend
// where the machine has a sequencer (skipped, saying so, where it has none).
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "backend_harness.h"
#include "device_watch.h"
#include "live_load_gate.h"
#include "screen_input.h"
#include "window_messages.h"

static const char* BackendName(BackendKind kind) {
  switch (kind) {
    case BackendKind::kJack:
      return "Jack";
    case BackendKind::kAlsa:
      return "Alsa";
    case BackendKind::kLoopback:
      break;
  }
  return "Loopback";
}
// Found by the test framework beside the type, for readable test names.
void PrintTo(BackendKind kind, std::ostream* os) { *os << BackendName(kind); }

namespace {

class MidiContractTest : public ::testing::TestWithParam<BackendKind> {
 protected:
  void SetUp() override {
    std::string reason;
    if (GetParam() == BackendKind::kAlsa && !CAlsaPeer::SequencerPresent(reason)) GTEST_SKIP() << reason;
    m_harness = CBackendHarness::Make(GetParam());
    ASSERT_GE(m_harness->InDevice(), 0);
    ASSERT_GE(m_harness->OutDevice(), 0);
  }
  CMidiSystem& System() { return m_harness->System(); }

  // Opens the test's devices: the input with the pass-through callback.
  void OpenBoth(bool start = true) {
    m_out = System().OpenOut(m_harness->OutDevice());
    ASSERT_NE(m_out, 0u);
    m_pass.outHandle = m_out;
    m_in = System().OpenIn(m_harness->InDevice(), PassThroughProc, uintptr_t(&m_pass));
    ASSERT_NE(m_in, 0u);
    if (start) {
      ASSERT_TRUE(System().StartIn(m_in));
    }
    m_harness->AfterOpen();
  }

  std::unique_ptr<CBackendHarness> m_harness;
  CPassThrough m_pass;
  uint32_t m_in = 0;
  uint32_t m_out = 0;
};

// A marker that no test sends otherwise: once it has arrived, anything sent
// before it would have arrived too.
constexpr uint32_t kMarker = 0x7F7F9F;

TEST_P(MidiContractTest, DeviceNamesFitTheProductNameField) {
  for (int d = 0; d < System().InDeviceCount(); ++d) {
    std::string name;
    ASSERT_TRUE(System().InDeviceName(d, name));
    EXPECT_LE(name.size(), size_t(kMaxPortName));
    EXPECT_FALSE(name.empty());
  }
  std::string name;
  EXPECT_FALSE(System().InDeviceName(-1, name));
  EXPECT_FALSE(System().InDeviceName(System().InDeviceCount(), name));
  EXPECT_FALSE(System().OutDeviceName(System().OutDeviceCount(), name));
}

TEST_P(MidiContractTest, MessagesPassThroughTheCallbackInOrder) {
  OpenBoth();
  const std::vector<uint32_t> messages = {0x403C90, 0x003C90, 0x403C80, 0x7F40A3, 0x7F07B4,
                                          0x0005C5, 0x0040D6, 0x7F00E7, 0x0000E7, 0x00F8};
  m_harness->Inject(messages);
  EXPECT_EQ(m_harness->Collect(messages.size()), messages);
  EXPECT_EQ(m_harness->LostSends(), 0u);
  ASSERT_EQ(m_pass.Calls().size(), messages.size());
  for (const auto& call : m_pass.Calls()) {
    EXPECT_EQ(call.handle, m_in);
    EXPECT_EQ(call.code, MIM_DATA);
  }
}

TEST_P(MidiContractTest, SendFromTheUserInterfaceThreadArrives) {
  OpenBoth();
  MidiOutShortMsg(m_out, 0x64409B);
  System().SendShort(m_out, 0x003C8B);
  EXPECT_EQ(m_harness->Collect(2), (std::vector<uint32_t>{0x64409B, 0x003C8B}));
  EXPECT_EQ(m_harness->LostSends(), 0u);
}

// Nothing is lost silently: a send that is no complete message goes
// nowhere and is counted.
TEST_P(MidiContractTest, SendsThatAreNoMessageAreCountedAndNotSent) {
  if (GetParam() == BackendKind::kLoopback)
    GTEST_SKIP() << "the loopback backend records every send as it is, for the tests to see";
  OpenBoth();
  const uint64_t before = System().LossCounts().invalidSends;
  MidiOutShortMsg(m_out, 0x00F0);  // system exclusive start
  MidiOutShortMsg(m_out, 0x403C);  // no status
  MidiOutShortMsg(m_out, kMarker);
  EXPECT_EQ(m_harness->Collect(1), std::vector<uint32_t>{kMarker});
  EXPECT_EQ(System().LossCounts().invalidSends - before, 2u);
}

TEST_P(MidiContractTest, HandlesAreNonzeroAndDistinct) {
  OpenBoth();
  EXPECT_NE(m_in, m_out);
  ASSERT_TRUE(System().CloseOut(m_out));
  const uint32_t again = System().OpenOut(m_harness->OutDevice());
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, m_out) << "a closed handle is not given out again at once";
  EXPECT_TRUE(System().CloseOut(again));
}

TEST_P(MidiContractTest, OpeningAnOpenDeviceFails) {
  OpenBoth();
  EXPECT_EQ(System().OpenOut(m_harness->OutDevice()), 0u);
  EXPECT_EQ(System().OpenIn(m_harness->InDevice(), PassThroughProc, uintptr_t(&m_pass)), 0u);
  // The first opens still work.
  m_harness->Inject({0x403C90});
  EXPECT_EQ(m_harness->Collect(1), std::vector<uint32_t>{0x403C90});
}

TEST_P(MidiContractTest, OpeningADeviceOutOfRangeFails) {
  EXPECT_EQ(System().OpenOut(-1), 0u);
  EXPECT_EQ(System().OpenOut(System().OutDeviceCount()), 0u);
  EXPECT_EQ(System().OpenIn(System().InDeviceCount(), PassThroughProc, 0), 0u);
}

TEST_P(MidiContractTest, OperationsOnBadHandlesAreHarmless) {
  OpenBoth();
  const uint32_t bad[] = {0u, m_out, m_in ^ 0x100u, 0xFFFFFFFFu};
  for (const uint32_t handle : bad) {
    if (handle != m_out) {
      EXPECT_FALSE(System().StartIn(handle));
      EXPECT_FALSE(System().StopIn(handle));
      EXPECT_FALSE(System().ResetIn(handle));
      EXPECT_FALSE(System().CloseIn(handle));
    }
  }
  EXPECT_FALSE(System().CloseOut(0));
  EXPECT_FALSE(System().CloseOut(m_in));
  // Sends to 0, to an input handle and to a closed output do nothing.
  MidiOutShortMsg(0, 0x403C90);
  MidiOutShortMsg(m_in, 0x403C91);
  const uint32_t closed = System().OpenOut(m_harness->OutDevice() == 0 ? 1 : 0);
  if (closed != 0) {
    ASSERT_TRUE(System().CloseOut(closed));
    MidiOutShortMsg(closed, 0x403C92);
    EXPECT_FALSE(System().CloseOut(closed)) << "closing twice";
  }
  MidiOutShortMsg(m_out, kMarker);
  EXPECT_EQ(m_harness->Collect(1), std::vector<uint32_t>{kMarker});
}

TEST_P(MidiContractTest, SendAfterCloseDoesNothing) {
  OpenBoth();
  ASSERT_TRUE(System().CloseOut(m_out));
  MidiOutShortMsg(m_out, 0x403C90);
  const uint32_t reopened = System().OpenOut(m_harness->OutDevice());
  ASSERT_NE(reopened, 0u);
  m_harness->AfterOpen();
  MidiOutShortMsg(m_out, 0x403C91);  // the old handle still does nothing
  MidiOutShortMsg(reopened, kMarker);
  EXPECT_EQ(m_harness->Collect(1), std::vector<uint32_t>{kMarker});
}

TEST_P(MidiContractTest, NoCallbackBeforeStartOrAfterStop) {
  OpenBoth(/*start=*/false);
  m_harness->Inject({0x403C90});
  m_harness->Settle();
  EXPECT_EQ(m_pass.count.load(), 0u);
  ASSERT_TRUE(System().StartIn(m_in));
  m_harness->Inject({0x403D90});
  EXPECT_EQ(m_harness->Collect(1), std::vector<uint32_t>{0x403D90});
  ASSERT_TRUE(System().StopIn(m_in));
  m_harness->Inject({0x403E90});
  m_harness->Settle();
  EXPECT_EQ(m_pass.Messages(), std::vector<uint32_t>{0x403D90});
  // Start again after a stop.
  ASSERT_TRUE(System().StartIn(m_in));
  m_harness->Inject({0x403F90});
  EXPECT_EQ(m_harness->Collect(1), std::vector<uint32_t>{0x403F90});
}

TEST_P(MidiContractTest, ResetStopsTheInput) {
  OpenBoth();
  ASSERT_TRUE(System().ResetIn(m_in));
  m_harness->Inject({0x403C90});
  m_harness->Settle();
  EXPECT_EQ(m_pass.count.load(), 0u);
  ASSERT_TRUE(System().StartIn(m_in));
  m_harness->Inject({0x403D90});
  EXPECT_EQ(m_harness->Collect(1), std::vector<uint32_t>{0x403D90});
}

TEST_P(MidiContractTest, ResetAndCloseEndTheCallbacks) {
  OpenBoth();
  ASSERT_TRUE(System().StopIn(m_in));
  ASSERT_TRUE(System().ResetIn(m_in));
  ASSERT_TRUE(System().CloseIn(m_in));
  EXPECT_FALSE(System().StartIn(m_in)) << "a closed handle";
  m_harness->Inject({0x403C90});
  m_harness->Settle();
  EXPECT_EQ(m_pass.count.load(), 0u);
  // The device can be opened again.
  const uint32_t again = System().OpenIn(m_harness->InDevice(), PassThroughProc, uintptr_t(&m_pass));
  ASSERT_NE(again, 0u);
  ASSERT_TRUE(System().StartIn(again));
  m_harness->AfterOpen();
  m_harness->Inject({0x403D90});
  EXPECT_EQ(m_harness->Collect(1), std::vector<uint32_t>{0x403D90});
  ASSERT_FALSE(m_pass.Calls().empty());
  EXPECT_EQ(m_pass.Calls().back().handle, again);
}

// While a patch load runs, no message reaches the callback; once it has
// ended, every one does, in order. JACK keeps them for its next cycle; the
// other backends' input threads wait.
TEST_P(MidiContractTest, NothingIsFilteredDuringAPatchLoadAndNothingIsLost) {
  OpenBoth();
  const std::vector<uint32_t> messages = {0x403C90, 0x403E90, 0x003C80, 0x7F07B0, 0x003E80};
  std::thread player;
  {
    const CLiveLoadGate::CLoadScope load(LiveLoadGate());
    if (m_harness->WaitsDuringLoads()) {
      player = std::thread([&] { m_harness->Inject(messages); });
    } else {
      m_harness->Inject(messages);
      m_harness->Settle();
    }
    EXPECT_EQ(m_pass.count.load(), 0u) << "filtered during the load";
  }
  if (player.joinable()) player.join();
  EXPECT_EQ(m_harness->Collect(messages.size()), messages);
  EXPECT_EQ(m_pass.Messages(), messages);
  EXPECT_EQ(m_harness->LostSends(), 0u);
}

// Notes played on the screen reach the callback on the backend's input
// thread, in order, under the screen's own handle, also while the
// keyboard's input is stopped; what the callback sends for them arrives.
// While a patch load runs they wait (JACK keeps them in their queue).
TEST_P(MidiContractTest, MessagesFromTheScreenReachTheCallbackAsInput) {
  OpenBoth(/*start=*/false);
  ScreenInput().SetTarget(PassThroughProc, uintptr_t(&m_pass));
  const uint64_t lost = ScreenInput().Losses();
  const std::vector<uint32_t> messages = {0x403C90, 0x003C80, 0x7F4091};
  const auto play = [&](uint32_t message) {
    EXPECT_TRUE(ScreenInput().Queue(message));
    System().ScreenInputQueued();
  };
  play(messages[0]);
  play(messages[1]);
  if (!m_harness->WaitsDuringLoads()) {
    EXPECT_EQ(m_harness->Collect(2), (std::vector<uint32_t>{messages[0], messages[1]}));
    {
      const CLiveLoadGate::CLoadScope load(LiveLoadGate());
      play(messages[2]);
      m_harness->Settle();
      EXPECT_EQ(m_pass.count.load(), 2u) << "filtered during the load";
    }
    EXPECT_EQ(m_harness->Collect(1), std::vector<uint32_t>{messages[2]});
  } else {
    play(messages[2]);
    EXPECT_EQ(m_harness->Collect(3), messages);
  }
  ScreenInput().SetTarget(nullptr, 0);
  EXPECT_EQ(m_pass.Messages(), messages);
  for (const auto& call : m_pass.Calls()) EXPECT_EQ(call.handle, kScreenInputHandle);
  EXPECT_EQ(ScreenInput().Losses(), lost);
  EXPECT_EQ(m_harness->LostSends(), 0u);
}

// Devices that come and go: the test takes the device announcements as the
// user-interface thread does.
class MidiDevicesContractTest : public MidiContractTest {
 protected:
  static constexpr uint32_t kWatchWindow = 0x7701;

  void SetUp() override {
    WindowMessage left{};
    while (TakeWindowMessage(left)) {
    }
    SetDeviceWatchWindow(kWatchWindow);
    MidiContractTest::SetUp();
  }
  void TearDown() override { SetDeviceWatchWindow(0); }

  // Waits for the next announcement, takes it and lists the devices again,
  // until 'done' holds; handles reconnected so far are collected in
  // m_reconnected. False when no announcement came (safety limit).
  bool FollowUntil(const std::function<bool()>& done) {
    while (!done()) {
      bool announced = false;
      if (!WaitFor([&] {
            WindowMessage message{};
            while (TakeWindowMessage(message))
              announced =
                  announced || (message.window == kWatchWindow && message.id == WM_MIDI_DEVICES_CHANGED);
            return announced;
          }))
        return false;
      TakeDevicesChanged();
      System().RefreshDevices(m_reconnected);
    }
    return true;
  }
  bool Reconnected(uint32_t handle) const {
    return std::count(m_reconnected.begin(), m_reconnected.end(), handle) > 0;
  }
  bool Listed(bool input, const std::string& name) {
    const int count = input ? System().InDeviceCount() : System().OutDeviceCount();
    for (int d = 0; d < count; ++d) {
      std::string listed;
      if ((input ? System().InDeviceName(d, listed) : System().OutDeviceName(d, listed)) && listed == name)
        return true;
    }
    return false;
  }
  std::string DeviceName(bool input) {
    std::string name;
    if (input)
      System().InDeviceName(m_harness->InDevice(), name);
    else
      System().OutDeviceName(m_harness->OutDevice(), name);
    return name;
  }

  std::vector<uint32_t> m_reconnected;
};

TEST_P(MidiDevicesContractTest, AnOutputWhoseDeviceReturnsIsConnectedAgainUnderItsHandle) {
  OpenBoth();
  const std::string name = DeviceName(false);
  m_harness->RemoveDestination();
  ASSERT_TRUE(FollowUntil([&] { return !Listed(false, name); }));
  EXPECT_FALSE(System().IsConnected(m_out));
  EXPECT_TRUE(System().IsConnected(m_in));
  EXPECT_TRUE(m_reconnected.empty());
  MidiOutShortMsg(m_out, 0x403C90);  // reaches nothing, harms nothing

  m_harness->RestoreDestination();
  ASSERT_TRUE(FollowUntil([&] { return Reconnected(m_out); }));
  EXPECT_TRUE(System().IsConnected(m_out));
  EXPECT_EQ(m_reconnected, std::vector<uint32_t>{m_out}) << "only the output came back";
  m_harness->AfterOpen();
  m_harness->Inject({0x403D90});
  EXPECT_EQ(m_harness->Collect(1), std::vector<uint32_t>{0x403D90});
}

TEST_P(MidiDevicesContractTest, AnInputWhoseDeviceReturnsDeliversAgainUnderItsHandle) {
  OpenBoth();
  const std::string name = DeviceName(true);
  m_harness->RemoveSource();
  ASSERT_TRUE(FollowUntil([&] { return !Listed(true, name); }));
  EXPECT_FALSE(System().IsConnected(m_in));
  m_harness->RestoreSource();
  ASSERT_TRUE(FollowUntil([&] { return Reconnected(m_in); }));
  EXPECT_EQ(m_reconnected, std::vector<uint32_t>{m_in});
  m_harness->AfterOpen();
  m_harness->Inject({0x403E90});
  EXPECT_EQ(m_harness->Collect(1), std::vector<uint32_t>{0x403E90});
  ASSERT_FALSE(m_pass.Calls().empty());
  EXPECT_EQ(m_pass.Calls().back().handle, m_in);
}

// Another listing with nothing changed reconnects nothing: a port whose
// connection was never lost does not count as connected again.
TEST_P(MidiDevicesContractTest, ListingAgainWithoutAChangeReconnectsNothing) {
  OpenBoth();
  System().RefreshDevices(m_reconnected);
  System().RefreshDevices(m_reconnected);
  EXPECT_TRUE(m_reconnected.empty());
  EXPECT_TRUE(System().IsConnected(m_in));
  EXPECT_TRUE(System().IsConnected(m_out));
  EXPECT_TRUE(Listed(false, DeviceName(false)));
  m_harness->Inject({0x403F90});
  EXPECT_EQ(m_harness->Collect(1), std::vector<uint32_t>{0x403F90});
}

// A device that appears while the backend runs is listed after the
// announcement, and can be opened.
TEST_P(MidiDevicesContractTest, ADeviceThatAppearsLaterIsListedAndOpens) {
  OpenBoth();
  const std::string name = DeviceName(false);
  System().CloseOut(m_out);
  m_harness->RemoveDestination();
  ASSERT_TRUE(FollowUntil([&] { return !Listed(false, name); }));
  m_harness->RestoreDestination();
  ASSERT_TRUE(FollowUntil([&] { return Listed(false, name); }));
  EXPECT_TRUE(m_reconnected.empty()) << "a closed port is not connected again";
  int device = -1;
  for (int d = 0; d < System().OutDeviceCount(); ++d) {
    std::string listed;
    if (System().OutDeviceName(d, listed) && listed == name) device = d;
  }
  ASSERT_GE(device, 0);
  const uint32_t out = System().OpenOut(device);
  ASSERT_NE(out, 0u);
  m_pass.outHandle = out;
  m_harness->AfterOpen();
  m_harness->Inject({0x404090});
  EXPECT_EQ(m_harness->Collect(1), std::vector<uint32_t>{0x404090});
}

INSTANTIATE_TEST_SUITE_P(Backends, MidiDevicesContractTest,
                         ::testing::Values(BackendKind::kLoopback, BackendKind::kJack, BackendKind::kAlsa),
                         [](const auto& info) { return std::string(BackendName(info.param)); });

INSTANTIATE_TEST_SUITE_P(Backends, MidiContractTest,
                         ::testing::Values(BackendKind::kLoopback, BackendKind::kJack, BackendKind::kAlsa),
                         [](const auto& info) { return std::string(BackendName(info.param)); });

}  // namespace
