// SPDX-License-Identifier: GPL-3.0-or-later
// Announcing device changes: one message for any number of announcements
// until the user-interface thread takes it, from any thread, to the watch
// window only.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "device_watch.h"
#include "loopback_midi.h"
#include "window_messages.h"

namespace {

constexpr uint32_t kWatch = 0x7702;

class DeviceWatchTest : public ::testing::Test {
 protected:
  void SetUp() override { Drain(); }
  void TearDown() override {
    SetDeviceWatchWindow(0);
    Drain();
  }
  static void Drain() {
    WindowMessage left{};
    while (TakeWindowMessage(left)) {
    }
  }
  // The messages queued now, as (window, id).
  static std::vector<std::pair<uint32_t, uint32_t>> Queued() {
    std::vector<std::pair<uint32_t, uint32_t>> queued;
    WindowMessage message{};
    while (TakeWindowMessage(message)) queued.emplace_back(message.window, message.id);
    return queued;
  }
};

using Queue = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(DeviceWatchTest, ManyAnnouncementsPostOneMessageUntilItIsTaken) {
  SetDeviceWatchWindow(kWatch);
  for (int i = 0; i < 5; ++i) AnnounceDevicesChanged();
  EXPECT_EQ(Queued(), (Queue{{kWatch, WM_MIDI_DEVICES_CHANGED}}));
  AnnounceDevicesChanged();
  EXPECT_TRUE(Queued().empty()) << "not taken yet: the refresh still to come covers it";
  TakeDevicesChanged();
  AnnounceDevicesChanged();
  AnnounceDevicesChanged();
  EXPECT_EQ(Queued(), (Queue{{kWatch, WM_MIDI_DEVICES_CHANGED}}));
}

TEST_F(DeviceWatchTest, WithoutAWatchWindowNothingIsPosted) {
  SetDeviceWatchWindow(0);
  AnnounceDevicesChanged();
  EXPECT_TRUE(Queued().empty());
  // A window set later is told of what comes from then on.
  SetDeviceWatchWindow(kWatch);
  EXPECT_EQ(DeviceWatchWindow(), kWatch);
  AnnounceDevicesChanged();
  EXPECT_EQ(Queued(), (Queue{{kWatch, WM_MIDI_DEVICES_CHANGED}}));
}

TEST_F(DeviceWatchTest, AnnouncementsFromManyThreadsAtOncePostOneMessage) {
  SetDeviceWatchWindow(kWatch);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 1000; ++i) AnnounceDevicesChanged();
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Queued(), (Queue{{kWatch, WM_MIDI_DEVICES_CHANGED}}));
}

// The loopback devices announce what a test adds and removes while ports
// are open; sends to a port whose device is gone reach nothing and are
// counted.
TEST_F(DeviceWatchTest, LoopbackDevicesAnnounceAndCountSendsWhileAbsent) {
  CLoopbackMidiSystem loop;
  loop.AddOutput("A");
  loop.AddOutput("B");
  const uint32_t b = loop.OpenOut(1);
  ASSERT_NE(b, 0u);
  SetDeviceWatchWindow(kWatch);
  ASSERT_TRUE(loop.RemoveOutput("A"));
  EXPECT_EQ(Queued(), (Queue{{kWatch, WM_MIDI_DEVICES_CHANGED}}));
  TakeDevicesChanged();
  EXPECT_EQ(loop.OutDeviceCount(), 1);
  std::string name;
  ASSERT_TRUE(loop.OutDeviceName(0, name));
  EXPECT_EQ(name, "B") << "the ids after a removed device move up";
  EXPECT_EQ(loop.OutHandleOf(0), b);

  ASSERT_TRUE(loop.RemoveOutput("B"));
  EXPECT_FALSE(loop.IsConnected(b));
  loop.SendShort(b, 0x403C90);
  EXPECT_TRUE(loop.TakeSent().empty());
  EXPECT_EQ(loop.DisconnectedSends(), 1u);
  EXPECT_FALSE(loop.RemoveOutput("B")) << "gone already";

  EXPECT_EQ(loop.AddOutput("B"), 0) << "back in its old place";
  std::vector<uint32_t> reconnected;
  loop.RefreshDevices(reconnected);
  EXPECT_EQ(reconnected, std::vector<uint32_t>{b});
  loop.SendShort(b, 0x403C90);
  const auto sent = loop.TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].handle, b);
  EXPECT_EQ(loop.AddOutput("A"), 0) << "A comes back before B";
  EXPECT_EQ(loop.OutHandleOf(1), b);
}

}  // namespace
