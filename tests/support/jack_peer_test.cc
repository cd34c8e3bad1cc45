// SPDX-License-Identifier: GPL-3.0-or-later
// The outside client itself, against the private server of the test run:
// what one peer sends in a cycle the other receives complete, in order, at
// the same frames and in the same server cycle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "jack_peer.h"

namespace {

// The process id keeps two test processes that run at the same time from asking for the same
// client name.
std::string UniqueName(const char* base) { return std::string(base) + "-" + std::to_string(getpid()); }

class JackPeerTest : public ::testing::Test {
 protected:
  // The order matters: ports are registered before Activate, and JACK connects only ports whose
  // clients are active, so Connect comes last. Each step is an ASSERT, because the tests rely on
  // port 0 at both ends.
  void SetUp() override {
    ASSERT_TRUE(m_sender.Open()) << m_sender.Error();
    ASSERT_TRUE(m_receiver.Open()) << m_receiver.Error();
    ASSERT_EQ(m_sender.AddOutput("out"), 0);
    ASSERT_EQ(m_receiver.AddInput("in"), 0);
    ASSERT_TRUE(m_sender.Activate());
    ASSERT_TRUE(m_receiver.Activate());
    ASSERT_TRUE(m_sender.Connect(m_sender.OutputName(0), m_receiver.InputName(0)));
    // A connection takes effect at a cycle boundary; two full cycles later
    // it surely carries data.
    ASSERT_TRUE(m_sender.WaitForCycle(m_sender.Cycle() + 2));
  }

  CJackPeer m_sender{UniqueName("peer-sender")};
  CJackPeer m_receiver{UniqueName("peer-receiver")};
};

TEST_F(JackPeerTest, RunsAtTheServersRateAndPeriod) {
  EXPECT_EQ(m_sender.SampleRate(), 48000u);
  EXPECT_EQ(m_sender.Period(), 128u);
}

TEST_F(JackPeerTest, MessagesArriveAtTheirFramesInOrder) {
  // Packed with the status byte lowest, so 0x403C90 travels as 90 3C 40. The list mixes lengths:
  // 0x05C0 is the two bytes C0 05, and 0xF8 stands alone.
  const uint32_t messages[] = {0x403C90, 0x00407B0, 0x05C0, 0x2000E0, 0xF8, 0x003C80};
  uint32_t frame = 0;
  // The increment happens before the call, so the frames are 10, 20 and so on up to 60: rising, as
  // Queue demands, and inside a period of 128.
  for (const uint32_t m : messages) ASSERT_TRUE(m_sender.QueueShort(0, frame += 10, m));
  ASSERT_TRUE(m_receiver.WaitForReceived(0, std::size(messages)));
  const auto received = m_receiver.Received(0);
  ASSERT_EQ(received.size(), std::size(messages));
  for (size_t i = 0; i < received.size(); ++i) {
    EXPECT_EQ(received[i].Packed(), messages[i]) << i;
    EXPECT_EQ(received[i].frame, 10 * (i + 1)) << i;
    EXPECT_EQ(received[i].cycle, received[0].cycle) << "one cycle";
  }
  // Packed() can't show the length, since bytes that were not received stay zero, so the sizes are
  // checked separately.
  EXPECT_EQ(received[4].size, 1u);
  EXPECT_EQ(received[2].size, 2u);
}

TEST_F(JackPeerTest, BurstOfFiveHundredInOneCycleArrivesComplete) {
  constexpr uint32_t kCount = 500;
  // Spreads 500 messages over the 128 frames: i = 0 to 3 give frame 0, i = 4 gives 1, and i = 499
  // gives 127, the last valid frame. Several messages share a frame, so order within a frame is
  // tested too. The two data bytes repeat with periods 128 and 127, which makes all 500 messages
  // distinct and a swap or loss visible.
  for (uint32_t i = 0; i < kCount; ++i)
    ASSERT_TRUE(m_sender.QueueShort(0, i * 128 / kCount, 0x90 | (i % 128) << 8 | (i % 127 + 1) << 16));
  ASSERT_TRUE(m_receiver.WaitForReceived(0, kCount));
  const auto received = m_receiver.Received(0);
  ASSERT_EQ(received.size(), kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(received[i].Packed(), 0x90 | (i % 128) << 8 | (i % 127 + 1) << 16) << i;
    EXPECT_EQ(received[i].cycle, received[0].cycle) << i;
  }
  EXPECT_EQ(m_sender.LostSends(), 0u);
  EXPECT_EQ(m_sender.LateSends(), 0u);
}

TEST_F(JackPeerTest, MessagesForLaterCyclesWaitForThem) {
  ASSERT_TRUE(m_sender.QueueShort(0, 0, 0x403C90, 0));
  ASSERT_TRUE(m_sender.QueueShort(0, 0, 0x403D90, 3));
  ASSERT_TRUE(m_receiver.WaitForReceived(0, 2));
  const auto received = m_receiver.Received(0);
  // Only the distance is compared, because the cycle numbers are the receiver's own count.
  EXPECT_EQ(received[1].cycle - received[0].cycle, 3u);
}

}  // namespace
