// SPDX-License-Identifier: GPL-3.0-or-later
// The queue of messages played on the screen: what it refuses is counted
// (nobody takes them, or the ring is full), what it takes reaches the
// target in order under the screen's handle, and a target cleared takes
// nothing more.
#include <gtest/gtest.h>

#include <vector>

#include "screen_input.h"

namespace {

struct CSeen {
  std::vector<uint32_t> messages;
  std::vector<uint32_t> handles;
};

void Record(uint32_t handle, uint32_t code, uintptr_t instance, uintptr_t message, uintptr_t) {
  auto* seen = reinterpret_cast<CSeen*>(instance);
  EXPECT_EQ(code, MIM_DATA);
  seen->messages.push_back(uint32_t(message));
  seen->handles.push_back(handle);
}

TEST(ScreenInputTest, WithoutATargetEveryMessageIsRefusedAndCounted) {
  CScreenInput input;
  EXPECT_FALSE(input.Queue(0x403C90));
  EXPECT_FALSE(input.Pending());
  EXPECT_EQ(input.Losses(), 1u);
}

TEST(ScreenInputTest, AFullRingRefusesAndCountsAndTakesAgainOnceDrained) {
  CScreenInput input;
  CSeen seen;
  input.SetTarget(Record, uintptr_t(&seen));
  for (size_t i = 0; i < CScreenInput::kCapacity; ++i)
    ASSERT_TRUE(input.Queue(0x90 | uint32_t(i % 128) << 8));
  EXPECT_FALSE(input.Queue(0x403C80));
  EXPECT_EQ(input.Losses(), 1u);
  while (input.DeliverOne()) {
  }
  ASSERT_EQ(seen.messages.size(), CScreenInput::kCapacity);
  for (size_t i = 0; i < seen.messages.size(); ++i) {
    ASSERT_EQ(seen.messages[i], 0x90 | uint32_t(i % 128) << 8);
    ASSERT_EQ(seen.handles[i], kScreenInputHandle);
  }
  EXPECT_TRUE(input.Queue(0x403C80));
  EXPECT_TRUE(input.DeliverOne());
  EXPECT_EQ(seen.messages.back(), 0x403C80u);
  EXPECT_EQ(input.Losses(), 1u);
}

// A message queued for an engine that has gone since reaches nobody and
// is counted.
TEST(ScreenInputTest, AMessageLeftForACclearedTargetIsCounted) {
  CScreenInput input;
  CSeen seen;
  input.SetTarget(Record, uintptr_t(&seen));
  ASSERT_TRUE(input.Queue(0x403C90));
  input.SetTarget(nullptr, 0);
  EXPECT_TRUE(input.DeliverOne());
  EXPECT_TRUE(seen.messages.empty());
  EXPECT_EQ(input.Losses(), 1u);
}

}  // namespace
