// SPDX-License-Identifier: GPL-3.0-or-later
// The wake-up of the window-message queue, with a consumer that waits on the
// eventfd with poll() and drains, as the UI thread does: a burst from several
// threads writes the fd once, a post made during a drain is taken by that
// drain without a new write, and with producers and the consumer running
// together every accepted message arrives, in order per producer, with at
// most one write per drain.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "window_messages.h"

namespace {

constexpr uint32_t UM_WAKE = WM_USER + 0x60;
constexpr int kProducers = 4;

// Checks order per producer (lParam) by index (wParam) as messages arrive.
class CCountingTarget final : public CMessageTarget {
 public:
  CCountingTarget() : m_window(RegisterWindow(this)) {}
  ~CCountingTarget() override { UnregisterWindow(m_window); }

  void OnWindowMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) override {
    ASSERT_EQ(id, UM_WAKE);
    ASSERT_GE(lParam, 0);
    ASSERT_LT(lParam, kProducers);
    ASSERT_EQ(wParam, m_next[lParam].load()) << "producer " << lParam << " out of order";
    m_next[lParam].store(wParam + 1);
    m_received.fetch_add(1);
    if (m_onMessage) m_onMessage();
  }

  uint32_t Window() const { return m_window; }
  size_t Received() const { return m_received.load(); }
  uintptr_t NextFrom(int producer) const { return m_next[producer].load(); }
  void OnEachMessage(std::function<void()> handler) { m_onMessage = std::move(handler); }

 private:
  uint32_t m_window;
  std::array<std::atomic<uintptr_t>, kProducers> m_next{};  // read by producers
  std::atomic<size_t> m_received{0};
  std::function<void()> m_onMessage;
};

bool FdReadable(int timeoutMs) {
  pollfd p{WindowMessageFd(), POLLIN, 0};
  return poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN) != 0;
}

// Takes the eventfd's counter: the number of writes since it was last read.
uint64_t TakeFdWrites() {
  uint64_t count = 0;
  return read(WindowMessageFd(), &count, sizeof count) == sizeof count ? count : 0;
}

// Posts until the queue accepts, unless 'giveUp' is set: a refused message
// is counted as dropped, and the producer's index moves on only when the
// message was accepted.
bool PostAccepted(uint32_t window, uintptr_t index, int producer, const std::atomic<bool>& giveUp) {
  while (!PostMessage(window, UM_WAKE, index, producer))
    if (giveUp.load())
      return false;
    else
      std::this_thread::yield();
  return true;
}

class WindowWakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    while (DispatchWindowMessages() > 0) {
    }
    ASSERT_FALSE(FdReadable(0)) << "a drain that found the queue empty leaves the fd clear";
  }
  CCountingTarget m_target;
};

TEST_F(WindowWakeTest, BurstFromSeveralThreadsWritesTheFdOnce) {
  constexpr uintptr_t kEach = kWindowMessageCapacity / kProducers / 2;
  for (int burst = 0; burst < 3; ++burst) {
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
      producers.emplace_back([&, p] {
        for (uintptr_t i = 0; i < kEach; ++i)
          ASSERT_TRUE(PostMessage(m_target.Window(), UM_WAKE, burst * kEach + i, p));
      });
    for (std::thread& t : producers) t.join();
    ASSERT_TRUE(FdReadable(0));
    EXPECT_EQ(TakeFdWrites(), 1u) << "burst " << burst << " of " << kProducers * kEach << " messages";
    EXPECT_EQ(DispatchWindowMessages(), kProducers * kEach);
    EXPECT_FALSE(FdReadable(0));
  }
  for (int p = 0; p < kProducers; ++p) EXPECT_EQ(m_target.NextFrom(p), 3 * kEach);
}

// A handler that makes another thread post: the message joins the running
// drain, and nothing is written for it.
TEST_F(WindowWakeTest, PostDuringADrainIsTakenByItWithoutAWrite) {
  const uint32_t window = m_target.Window();
  uintptr_t posted = 1;
  m_target.OnEachMessage([&] {
    if (posted == 3) return;
    const uintptr_t next = posted++;
    std::thread([&] { ASSERT_TRUE(PostMessage(window, UM_WAKE, next, 0)); }).join();
  });
  ASSERT_TRUE(PostMessage(window, UM_WAKE, 0, 0));
  EXPECT_EQ(TakeFdWrites(), 1u);
  EXPECT_EQ(DispatchWindowMessages(), 3u);
  EXPECT_FALSE(FdReadable(0));
  EXPECT_EQ(m_target.NextFrom(0), 3u);
}

// Rounds in which every producer posts a burst while the consumer drains;
// then each waits until all of the round has arrived. The end of a round is
// where a lost wake-up would leave a message behind with no later post to
// rescue it: poll() would wait with messages in the queue, and its safety
// limit turns that into a failure instead of a hang.
TEST_F(WindowWakeTest, EveryAcceptedMessageArrivesWhileTheConsumerDrains) {
  constexpr int kRounds = 3000;
  auto burstSize = [](int round, int producer) { return uintptr_t((round * 7 + producer * 3) % 13 + 1); };
  size_t total = 0;
  for (int r = 0; r < kRounds; ++r)
    for (int p = 0; p < kProducers; ++p) total += burstSize(r, p);
  std::atomic<bool> giveUp{false};
  std::atomic<size_t> accepted{0};
  std::barrier roundEnd(kProducers);
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&, p] {
      uintptr_t index = 0;
      for (int round = 0; round < kRounds; ++round) {
        for (uintptr_t i = 0; i < burstSize(round, p); ++i, ++index) {
          if (!PostAccepted(m_target.Window(), index, p, giveUp)) return roundEnd.arrive_and_drop();
          accepted.fetch_add(1);
        }
        roundEnd.arrive_and_wait();
        const size_t posted = accepted.load();
        while (m_target.Received() < posted)
          if (giveUp.load())
            return roundEnd.arrive_and_drop();
          else
            std::this_thread::yield();
      }
    });
  uint64_t writes = 0;
  size_t drains = 0;
  while (m_target.Received() < total) {
    if (!FdReadable(30000)) break;
    writes += TakeFdWrites();
    ++drains;
    DispatchWindowMessages();
  }
  giveUp = true;
  for (std::thread& t : producers) t.join();
  EXPECT_EQ(m_target.Received(), total) << "no wake-up after " << drains << " drains";
  // One write at most per drain (and one for the drain of SetUp), however
  // many messages each drain takes.
  writes += TakeFdWrites();
  EXPECT_LE(writes, drains + 1);
  RecordProperty("fd_writes", std::to_string(writes));
  RecordProperty("drains", std::to_string(drains));
  RecordProperty("messages", std::to_string(total));
}

}  // namespace
