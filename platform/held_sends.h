// SPDX-License-Identifier: GPL-3.0-or-later
// Sends that an output cannot take yet, held on the non-real-time side in
// order per output, and the feeder thread that passes them on as room
// comes. The backend says what "passing on" is and when there is room: the
// JACK backend moves them into an output's ring, which its process cycle
// drains (and wakes the feeder after each cycle); the ALSA backend sends
// them as fast as the receiver takes them (alsa_pace.h), looking again
// every tick. A send offered while others of its output are held waits
// behind them, so the order stays.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CHeldSends {
 public:
  struct Send {
    uint32_t handle;
    uint32_t message;
  };
  enum class Pass { kDone, kWait };
  // Hands one send on (or drops and counts it itself), else says its output
  // has no room yet. Called under the lock, by the offering thread or the
  // feeder, never by two at once.
  using PassOn = std::function<Pass(size_t output, const Send& send)>;

  // 'capacity': held sends of all outputs together; 'recheck': how long the
  // feeder waits for a wake before it looks again.
  CHeldSends(size_t outputs, size_t capacity, std::chrono::nanoseconds recheck, PassOn passOn);
  ~CHeldSends();
  CHeldSends(const CHeldSends&) = delete;
  CHeldSends& operator=(const CHeldSends&) = delete;

  // Passes the send on at once when none of its output are held and it has
  // room; else holds it behind the others. False when 'capacity' sends are
  // held already: the send is dropped, and the caller counts it. Any thread
  // but the real-time one; takes the lock.
  bool Offer(size_t output, const Send& send);
  // Drops an output's held sends (its port closed); how many. Takes the lock.
  size_t Drop(size_t output);
  // Runs 'work' under the lock, so the feeder keeps away meanwhile; inside,
  // DropLocked drops an output's held sends.
  template <typename Work>
  void Exclusive(Work&& work) {
    const std::lock_guard lock(m_lock);
    work();
  }
  size_t DropLocked(size_t output);
  // Held now, all outputs. Takes the lock.
  size_t Count();
  // Any thread, also the real-time one: wait-free, neither locks nor waits.
  // Wakes the feeder when sends are held (room may have come), once until
  // it has woken: nothing outside the real-time thread wakes per cycle while
  // nothing is held.
  void Wake() {
    if (m_wanted.load(std::memory_order_relaxed) && !m_posted.exchange(true, std::memory_order_acq_rel)) {
      m_posts.fetch_add(1, std::memory_order_relaxed);
      sem_post(&m_signal);
    }
  }
  // How often Wake posted, and how often the feeder woke. Any thread.
  uint64_t Posts() const { return m_posts.load(std::memory_order_relaxed); }
  uint64_t Wakes() const { return m_wakes.load(std::memory_order_relaxed); }
  // Ends the feeder; what is held stays held. Takes the lock.
  void Stop();

 private:
  void Run();
  bool Feed();

  PassOn m_passOn;
  const size_t m_capacity;
  const std::chrono::nanoseconds m_recheck;
  std::mutex m_lock;
  std::vector<std::deque<Send>> m_held;  // under m_lock
  size_t m_count = 0;                    // under m_lock
  bool m_stop = false;                   // under m_lock
  std::atomic<bool> m_wanted{false};
  std::atomic<bool> m_posted{false};
  std::atomic<uint64_t> m_posts{0};
  std::atomic<uint64_t> m_wakes{0};
  sem_t m_signal{};
  std::thread m_feeder;
};
