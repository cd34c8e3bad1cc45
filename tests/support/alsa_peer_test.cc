// SPDX-License-Identifier: GPL-3.0-or-later
// The outside ALSA client itself: what one peer sends from a source reaches
// the other's destination complete and in order. Skipped where the machine
// has no sequencer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "alsa_peer.h"

namespace {

// The process id keeps client names apart when several test processes share the machine's
// sequencer.
std::string UniqueName(const char* base) { return std::string(base) + "-" + std::to_string(getpid()); }

class AlsaPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    // The skip returns from SetUp, and GoogleTest then does not run the test body.
    if (!CAlsaPeer::SequencerPresent(reason)) GTEST_SKIP() << reason;
    ASSERT_TRUE(m_sender.Open()) << m_sender.Error();
    ASSERT_TRUE(m_receiver.Open()) << m_receiver.Error();
    m_source = m_sender.AddSource("out");
    m_destination = m_receiver.AddDestination("in");
    ASSERT_GE(m_source, 0) << m_sender.Error();
    ASSERT_GE(m_destination, 0) << m_receiver.Error();
    // Comes last because it needs both port numbers and the receiver's client id, which exist only
    // after Open().
    ASSERT_TRUE(m_sender.Connect(m_source, m_receiver.ClientId(), m_destination)) << m_sender.Error();
  }

  CAlsaPeer m_sender{UniqueName("alsa-peer-sender")};
  CAlsaPeer m_receiver{UniqueName("alsa-peer-receiver")};
  int m_source = -1;
  int m_destination = -1;
};

TEST_F(AlsaPeerTest, ConnectionShowsAsOneSubscriberOfTheReceiver) {
  EXPECT_EQ(m_sender.SubscriberCount(m_source, m_receiver.ClientId()), 1);
  EXPECT_EQ(m_sender.SubscriberCount(m_source, m_sender.ClientId()), 0);
}

TEST_F(AlsaPeerTest, MessagesArriveCompleteAndInOrder) {
  // Status lowest: 0x403C90 is 90 3C 40. The list mixes three-byte, two-byte (C5, D6) and one-byte
  // (F8, FE) messages; 0x003C90, a note-on with velocity 0, must not come back as a note-off.
  const std::vector<uint32_t> messages = {0x403C90, 0x003C90, 0x403C80, 0x7F40A3, 0x7F07B4,
                                          0x0005C5, 0x0040D6, 0x2000E0, 0x00F8,   0x00FE};
  for (const uint32_t message : messages) ASSERT_TRUE(m_sender.SendShort(m_source, message));
  ASSERT_TRUE(m_receiver.WaitForReceived(m_destination, messages.size()));
  EXPECT_EQ(m_receiver.Received(m_destination), messages);
  EXPECT_EQ(m_receiver.InputOverflows(), 0u);
}

TEST_F(AlsaPeerTest, BytesThatAreNoShortMessageAreNotSent) {
  // 3C is a data byte without a status, F0 opens a system exclusive message and F7 ends one, so
  // none is complete.
  for (const uint32_t bytes : {0x00003Cu, 0x0000F0u, 0x0000F7u})
    EXPECT_FALSE(m_sender.SendShort(m_source, bytes)) << std::hex << bytes;
  // Sent last on the same connection: bytes that had slipped through would stand before it in the
  // record, so no timeout is needed to prove that nothing came.
  const uint32_t marker = 0x7F7F9F;
  ASSERT_TRUE(m_sender.SendShort(m_source, marker));
  ASSERT_TRUE(m_receiver.WaitForReceived(m_destination, 1));
  EXPECT_EQ(m_receiver.Received(m_destination), std::vector<uint32_t>{marker});
}

}  // namespace
