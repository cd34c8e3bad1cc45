// SPDX-License-Identifier: GPL-3.0-or-later
// The callback's sends into the cycle's buffers: a buffer stands in for a
// port's, with room for a given number of events; every reservation is
// recorded.
#include "cycle_outputs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Event {
  uint32_t frame;
  std::vector<uint8_t> bytes;
};

struct FakeBuffer {
  size_t room = 0;  // events that still fit
  int asked = 0;    // reservations asked for
  std::vector<Event> events;
  std::array<uint8_t, 8> data{};  // the bytes of the last reservation
  size_t size = 0;
};

uint8_t* Reserve(void* buffer, uint32_t frame, size_t size) {
  auto& b = *static_cast<FakeBuffer*>(buffer);
  ++b.asked;
  if (b.room == 0) return nullptr;
  --b.room;
  b.events.push_back({frame, {}});
  b.data.fill(0xEE);
  b.size = size;
  return b.data.data();
}

// The bytes written into the last reservation, as many as were reserved.
void Commit(FakeBuffer& b) { b.events.back().bytes.assign(b.data.begin(), b.data.begin() + b.size); }

constexpr uint32_t kHandle = 0x0105u | kOutputHandleBit;  // serial 1, slot 5
constexpr size_t kIndex = kHandle & kHandleSlotMask;

TEST(CycleOutputsTest, ASendLandsAtTheFrameWithItsOwnLength) {
  std::atomic<uint64_t> lost{0};
  CCycleOutputs cycle(&Reserve, lost);
  FakeBuffer buffer;
  buffer.room = 4;
  cycle.Set(kIndex, &buffer, kHandle, false);
  cycle.SetFrame(17);
  ASSERT_TRUE(cycle.Write(kHandle, 0x00643C90u));
  Commit(buffer);
  cycle.SetFrame(40);
  ASSERT_TRUE(cycle.Write(kHandle, 0x000005C3u));  // program change: two bytes
  Commit(buffer);
  ASSERT_EQ(buffer.events.size(), 2u);
  EXPECT_EQ(buffer.events[0].frame, 17u);
  EXPECT_EQ(buffer.events[0].bytes, (std::vector<uint8_t>{0x90, 0x3C, 0x64}));
  EXPECT_EQ(buffer.events[1].frame, 40u);
  EXPECT_EQ(buffer.events[1].bytes, (std::vector<uint8_t>{0xC3, 0x05}));
  EXPECT_EQ(buffer.data[2], 0xEE) << "a two-byte event got a third byte";
  EXPECT_EQ(lost.load(), 0u);
}

// What the cycle does not own goes the backend's way (false), untouched.
TEST(CycleOutputsTest, OtherHandlesAndIncompleteMessagesAreLeftToTheBackend) {
  std::atomic<uint64_t> lost{0};
  CCycleOutputs cycle(&Reserve, lost);
  FakeBuffer buffer;
  buffer.room = 4;
  cycle.Set(kIndex, &buffer, kHandle, false);
  cycle.Set(0, &buffer, 0, false);  // a port whose output is closed
  const struct {
    uint32_t handle, message;
  } cases[] = {
      {0, 0x00643C90u},                            // no handle, also at a closed index
      {kHandle + 0x100, 0x00643C90u},              // a stale handle of the same slot
      {kHandle & ~kOutputHandleBit, 0x00643C90u},  // an input's handle
      {kHandle + 1, 0x00643C90u},                  // an index without a buffer
      {kHandle, 0x00803C90u},                      // a data byte above 127
      {kHandle, 0x000000F8u},                      // one byte
      {kHandle, 0x00003C40u},                      // no status
  };
  for (const auto& c : cases)
    EXPECT_FALSE(cycle.Write(c.handle, c.message)) << std::hex << c.handle << " " << c.message;
  EXPECT_EQ(buffer.asked, 0);
  EXPECT_EQ(lost.load(), 0u);
  cycle.Clear();
  EXPECT_FALSE(cycle.Write(kHandle, 0x00643C90u));
}

// Once a buffer refuses, the rest of the cycle's sends to it are counted
// without asking again; a buffer full from the cycle's start likewise.
TEST(CycleOutputsTest, AFullBufferCountsEverySendAndIsAskedOnce) {
  std::atomic<uint64_t> lost{0};
  CCycleOutputs cycle(&Reserve, lost);
  FakeBuffer buffer, full;
  buffer.room = 2;
  full.room = 5;
  constexpr uint32_t kOther = 0x0203u | kOutputHandleBit;
  cycle.Set(kIndex, &buffer, kHandle, false);
  cycle.Set(kOther & kHandleSlotMask, &full, kOther, true);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(cycle.Write(kHandle, 0x00643C90u));
  EXPECT_EQ(buffer.events.size(), 2u);
  EXPECT_EQ(buffer.asked, 3);
  EXPECT_EQ(lost.load(), 8u);
  EXPECT_TRUE(cycle.Write(kOther, 0x00643C90u));
  EXPECT_EQ(full.asked, 0);
  EXPECT_EQ(lost.load(), 9u);
}

}  // namespace
