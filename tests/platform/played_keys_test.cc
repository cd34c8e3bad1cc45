// SPDX-License-Identifier: GPL-3.0-or-later
// The zone map's played keys: changes inside a backend's cycle post only
// at its end, and only when the keys then differ from what the window last
// took; outside a cycle the first change after a look posts at once.
#include "played_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "window_messages.h"

namespace {

constexpr uint32_t NoteOn(int key) { return 0x90u | uint32_t(key) << 8 | 100u << 16; }
constexpr uint32_t NoteOff(int key) { return 0x80u | uint32_t(key) << 8; }

class CCountingWindow final : public CMessageTarget {
 public:
  void OnWindowMessage(uint32_t id, uintptr_t, intptr_t) override { m_played += id == WM_PLAYED_KEYS; }
  int m_played = 0;
};

class PlayedKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    while (DispatchWindowMessages() > 0) {
    }
    m_window = RegisterWindow(&m_target);
    SetPlayedKeysWindow(m_window);
    WatchPlayedKeys(true);
    for (int key = 0; key < 128; ++key) NotePlayedKey(NoteOff(key));
    Look();
  }
  void TearDown() override {
    for (int key = 0; key < 128; ++key) NotePlayedKey(NoteOff(key));
    SetPlayedKeysWindow(0);
    while (DispatchWindowMessages() > 0) {
    }
    UnregisterWindow(m_window);
  }
  // What the window does when told: takes the keys.
  std::bitset<128> Look() {
    while (DispatchWindowMessages() > 0) {
    }
    return TakePlayedKeys();
  }
  static void Cycle(const std::vector<uint32_t>& messages, uint64_t& postsInside) {
    const uint64_t before = PlayedKeysPosts();
    {
      const CPlayedKeysCycle cycle;
      for (uint32_t message : messages) NotePlayedKey(message);
      postsInside = PlayedKeysPosts() - before;
    }
  }

  CCountingWindow m_target;
  uint32_t m_window = 0;
};

struct CycleCase {
  const char* what;
  std::vector<uint32_t> messages;
  int posts;  // at the cycle's end
  std::vector<int> held;
};

TEST_F(PlayedKeysTest, ACyclePostsOnlyWhatDiffersAtItsEnd) {
  const CycleCase cases[] = {
      {"short notes, all up by the end", {NoteOn(60), NoteOff(60), NoteOn(61), NoteOff(61)}, 0, {}},
      {"a key held past the end", {NoteOn(60), NoteOff(60), NoteOn(64)}, 1, {64}},
      {"the held key let go and pressed again", {NoteOff(64), NoteOn(64)}, 0, {64}},
      {"the held key let go", {NoteOff(64), NoteOn(70), NoteOff(70)}, 1, {}},
      {"nothing", {}, 0, {}},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t before = PlayedKeysPosts();
    uint64_t inside = 0;
    Cycle(c.messages, inside);
    EXPECT_EQ(inside, 0u);
    EXPECT_EQ(PlayedKeysPosts() - before, uint64_t(c.posts));
    const std::bitset<128> keys = Look();
    std::bitset<128> expected;
    for (int key : c.held) expected.set(size_t(key));
    EXPECT_EQ(keys, expected);
  }
}

// A difference the window has not been told of posts at the next cycle's
// end, even without a change in that cycle, but once per look.
TEST_F(PlayedKeysTest, ADifferenceLeftOverPostsAtTheNextCycle) {
  NotePlayedKey(NoteOn(30));  // outside a cycle: posts at once
  EXPECT_EQ(m_target.m_played, 0);
  while (DispatchWindowMessages() > 0) {
  }
  EXPECT_EQ(m_target.m_played, 1);
  // The window did not look yet: not armed, nothing more posts.
  uint64_t inside = 0;
  const uint64_t before = PlayedKeysPosts();
  Cycle({NoteOn(31)}, inside);
  EXPECT_EQ(PlayedKeysPosts(), before);
  // It looks, and the keys change right after (as a racing cycle would):
  // the next cycle, though it changes nothing, tells it.
  EXPECT_TRUE(Look().test(31));
  NotePlayedKey(NoteOff(31));  // outside a cycle: posts at once
  EXPECT_EQ(PlayedKeysPosts(), before + 1);
  TakePlayedKeys();
  {
    const CPlayedKeysCycle cycle;
    NotePlayedKey(NoteOn(32));
  }
  EXPECT_EQ(PlayedKeysPosts(), before + 2);
  // Not looked at since: further cycles post nothing.
  Cycle({}, inside);
  Cycle({NoteOff(32)}, inside);
  EXPECT_EQ(PlayedKeysPosts(), before + 2);
}

// Not watched (the zone map hidden), no cycle posts.
TEST_F(PlayedKeysTest, UnwatchedNothingPosts) {
  WatchPlayedKeys(false);
  const uint64_t before = PlayedKeysPosts();
  uint64_t inside = 0;
  Cycle({NoteOn(50)}, inside);
  NotePlayedKey(NoteOn(51));
  EXPECT_EQ(PlayedKeysPosts(), before);
  EXPECT_TRUE(TakePlayedKeys().test(50));
}

}  // namespace
