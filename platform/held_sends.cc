// SPDX-License-Identifier: GPL-3.0-or-later
#include "held_sends.h"

#include <cerrno>
#include <ctime>
#include <utility>

CHeldSends::CHeldSends(size_t outputs, size_t capacity, std::chrono::nanoseconds recheck, PassOn passOn)
    : m_passOn(std::move(passOn)), m_capacity(capacity), m_recheck(recheck), m_held(outputs) {
  sem_init(&m_signal, 0, 0);
  m_feeder = std::thread(&CHeldSends::Run, this);
}

CHeldSends::~CHeldSends() {
  Stop();
  sem_destroy(&m_signal);
}

bool CHeldSends::Offer(size_t output, const Send& send) {
  const std::lock_guard lock(m_lock);
  std::deque<Send>& held = m_held[output];
  if (held.empty() && m_passOn(output, send) == Pass::kDone) return true;
  if (m_count >= m_capacity) return false;
  held.push_back(send);
  if (m_count++ == 0) {
    m_wanted.store(true, std::memory_order_relaxed);
    sem_post(&m_signal);
  }
  return true;
}

size_t CHeldSends::DropLocked(size_t output) {
  const size_t dropped = m_held[output].size();
  m_count -= dropped;
  m_held[output].clear();
  return dropped;
}

size_t CHeldSends::Drop(size_t output) {
  const std::lock_guard lock(m_lock);
  return DropLocked(output);
}

size_t CHeldSends::Count() {
  const std::lock_guard lock(m_lock);
  return m_count;
}

// Passes held sends on while their outputs take them, each output in its
// order. Under m_lock; true while some are still held.
bool CHeldSends::Feed() {
  for (size_t output = 0; output < m_held.size(); ++output) {
    std::deque<Send>& held = m_held[output];
    while (!held.empty() && m_passOn(output, held.front()) == Pass::kDone) {
      held.pop_front();
      --m_count;
    }
  }
  return m_count > 0;
}

// The feeder: sleeps while nothing is held; otherwise passes sends on after
// every wake, and at least every m_recheck.
void CHeldSends::Run() {
  for (;;) {
    bool waiting = false;
    {
      const std::lock_guard lock(m_lock);
      if (m_stop) return;
      waiting = Feed();
      m_wanted.store(waiting, std::memory_order_relaxed);
    }
    if (!waiting) {
      while (sem_wait(&m_signal) != 0 && errno == EINTR) {
      }
    } else {
      timespec until{};
      clock_gettime(CLOCK_MONOTONIC, &until);
      const auto limit = m_recheck.count();
      until.tv_nsec += long(limit % 1000000000);
      until.tv_sec += time_t(limit / 1000000000) + until.tv_nsec / 1000000000;
      until.tv_nsec %= 1000000000;
      sem_clockwait(&m_signal, CLOCK_MONOTONIC, &until);
    }
    m_wakes.fetch_add(1, std::memory_order_relaxed);
    // The next wake may post again.
    m_posted.store(false, std::memory_order_release);
  }
}

void CHeldSends::Stop() {
  {
    const std::lock_guard lock(m_lock);
    m_stop = true;
  }
  sem_post(&m_signal);
  if (m_feeder.joinable()) m_feeder.join();
  m_wanted.store(false);
}
