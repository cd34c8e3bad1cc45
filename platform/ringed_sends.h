// SPDX-License-Identifier: GPL-3.0-or-later
// The sends of the other threads to a real-time backend's outputs: one
// lock-free ring per output that the real-time thread drains at its cycle's
// start (Drain), and behind a full ring the held sends (held_sends.h) with
// their feeder thread, which moves them into the ring after each cycle
// (Wake: the real-time thread's post neither locks nor waits). A send made
// while others of its output are held waits behind them, so the order
// stays. Beyond 'heldCapacity' held sends a send is dropped and counted
// (FullSends); while the backend's server is stopped ('stopped'), what is
// offered or held is dropped and counted as lost to the stop (StaleSends).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "held_sends.h"
#include "spsc_ring.h"

template <size_t kOutputs, size_t kRingCapacity>
class CRingedSends {
 public:
  using Send = CHeldSends::Send;

  CRingedSends(size_t heldCapacity, std::chrono::nanoseconds recheck, const std::atomic<bool>& stopped)
      : m_stopped(stopped), m_held(kOutputs, heldCapacity, recheck, [this](size_t output, const Send& send) {
          return PassOn(output, send);
        }) {}
  CRingedSends(const CRingedSends&) = delete;
  CRingedSends& operator=(const CRingedSends&) = delete;

  // Into the output's ring, unless sends are held already or it is full:
  // then held behind them. A send that cannot be held is counted. Any
  // thread but the real-time one (only one at a time: the UI thread); takes
  // the held sends' lock.
  void Offer(size_t output, const Send& send) {
    if (m_held.Offer(output, send)) return;
    (m_stopped.load() ? m_staleSends : m_fullSends).fetch_add(1, std::memory_order_relaxed);
  }
  // Writes the output's queued sends with 'write' (called with a Send whose
  // handle is 'handle'; false: no room, the send stays first for the next
  // cycle), dropping those to a handle closed since. Real-time thread;
  // wait-free.
  template <typename Write>
  void Drain(size_t output, uint32_t handle, Write&& write) {
    Ring& ring = m_rings[output];
    while (const Send* send = ring.Front()) {
      if (send->handle == handle && !write(*send)) break;
      ring.DropFront();  // written, or sent to a port closed since
    }
  }
  // After a cycle: wakes the feeder while sends are held. Real-time
  // thread; wait-free.
  void Wake() { m_held.Wake(); }
  // Drops an output's held sends (its port closed). Takes the lock.
  void Drop(size_t output) { m_held.Drop(output); }
  // Drops and counts as stale everything queued or held: the server came
  // back and they are late. Only while no real-time cycle runs.
  void DropStale() {
    m_held.Exclusive([this] {
      for (size_t i = 0; i < kOutputs; ++i) {
        uint64_t dropped = m_held.DropLocked(i);
        for (Ring& ring = m_rings[i]; ring.Front(); ring.DropFront()) ++dropped;
        m_staleSends.fetch_add(dropped, std::memory_order_relaxed);
      }
    });
  }
  // Ends the feeder; what is held stays held.
  void Stop() { m_held.Stop(); }

  // Any thread.
  size_t Held() { return m_held.Count(); }
  uint64_t FeederPosts() const { return m_held.Posts(); }
  uint64_t FeederWakes() const { return m_held.Wakes(); }
  uint64_t FullSends() const { return m_fullSends.load(std::memory_order_relaxed); }
  uint64_t StaleSends() const { return m_staleSends.load(std::memory_order_relaxed); }

 private:
  struct Ring : CSpscRing<Send> {
    Ring() : CSpscRing<Send>(kRingCapacity) {}
  };

  // Into the ring while it has room. With the server stopped no cycle will
  // take a send: it is counted as lost. The offering or the feeder thread,
  // under the held sends' lock (the ring's one producer at a time).
  CHeldSends::Pass PassOn(size_t output, const Send& send) {
    if (m_stopped.load()) {
      m_staleSends.fetch_add(1, std::memory_order_relaxed);
      return CHeldSends::Pass::kDone;
    }
    return m_rings[output].Push(send) ? CHeldSends::Pass::kDone : CHeldSends::Pass::kWait;
  }

  const std::atomic<bool>& m_stopped;
  // Filled by the offering thread and the feeder, one at a time under the
  // held sends' lock; emptied by the real-time thread.
  std::array<Ring, kOutputs> m_rings;
  std::atomic<uint64_t> m_fullSends{0};
  std::atomic<uint64_t> m_staleSends{0};
  CHeldSends m_held;  // last: its feeder stops before the rings go
};
