// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi_traffic.h"

#include <atomic>
#include <chrono>

#include "window_messages.h"

namespace {

// Bounded multi-producer queue with a sequence number per cell (after
// D. Vyukov), as the window messages': a producer claims a cell with a
// compare-exchange, never waits and gives up after a bounded number of lost
// races, counting the record as dropped.
class CTrafficRing {
 public:
  CTrafficRing() {
    for (size_t i = 0; i < kTrafficCapacity; ++i) m_cells[i].sequence.store(i, std::memory_order_relaxed);
  }

  void Push(const TrafficRecord& record) {
    size_t pos = m_tail.load(std::memory_order_relaxed);
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
      Cell& cell = m_cells[pos & kMask];
      const size_t sequence = cell.sequence.load(std::memory_order_acquire);
      const auto diff = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(pos);
      if (diff < 0) break;  // the consumer has not taken this cell's last record: full
      if (diff > 0) {
        pos = m_tail.load(std::memory_order_relaxed);
      } else if (m_tail.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
        cell.record = record;
        cell.sequence.store(pos + 1, std::memory_order_release);
        Wake();
        return;
      }
    }
    m_dropped.fetch_add(1, std::memory_order_relaxed);
  }

  bool Pop(TrafficRecord& record) {
    Cell& cell = m_cells[m_head & kMask];
    if (cell.sequence.load(std::memory_order_acquire) != m_head + 1) return false;
    record = cell.record;
    cell.sequence.store(m_head + kTrafficCapacity, std::memory_order_release);
    ++m_head;
    return true;
  }

  uint64_t Dropped() const { return m_dropped.load(std::memory_order_relaxed); }

  void SetWindow(uint32_t window) {
    m_window.store(window, std::memory_order_relaxed);
    Arm();
  }
  // The fences pair the record's publication with the arming: either the
  // producer sees the consumer armed and posts, or the consumer's drain
  // after arming sees the record.
  void Arm() {
    m_armed.store(m_window.load(std::memory_order_relaxed) != 0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
  uint64_t Posts() const { return m_posts.load(std::memory_order_relaxed); }

 private:
  static constexpr size_t kMask = kTrafficCapacity - 1;
  static_assert((kTrafficCapacity & kMask) == 0, "capacity must be a power of two");
  static constexpr int kClaimAttempts = 64;

  struct Cell {
    std::atomic<size_t> sequence{0};
    TrafficRecord record;
  };
  std::array<Cell, kTrafficCapacity> m_cells;
  alignas(64) std::atomic<size_t> m_tail{0};
  alignas(64) size_t m_head = 0;  // the consumer's only
  std::atomic<uint64_t> m_dropped{0};
  std::atomic<uint32_t> m_window{0};
  std::atomic<bool> m_armed{false};
  std::atomic<uint64_t> m_posts{0};

  // Once per look: a full window-message queue leaves it armed for the
  // next record.
  void Wake() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!m_armed.load(std::memory_order_relaxed) || !m_armed.exchange(false, std::memory_order_relaxed))
      return;
    if (PostMessage(m_window.load(std::memory_order_relaxed), WM_MIDI_TRAFFIC, 0, 0))
      m_posts.fetch_add(1, std::memory_order_relaxed);
    else
      m_armed.store(true, std::memory_order_relaxed);
  }
};

// Built when the platform library loads, before any thread can record.
CTrafficRing g_ring;

}  // namespace

std::atomic<uint32_t> g_midiTrafficWanted{0};

void SetMidiTrafficWanted(uint32_t bits, bool on) {
  if (on)
    g_midiTrafficWanted.fetch_or(bits, std::memory_order_acq_rel);
  else
    g_midiTrafficWanted.fetch_and(~bits, std::memory_order_acq_rel);
}

uint64_t MidiTrafficNow() {
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

CTrafficBatch::CTrafficBatch() : m_on(MidiTrafficRecording()) {
  if (!m_on) return;
  m_record.time = MidiTrafficNow();
  m_record.inHandle = 0;
  m_record.inMessage = 0;
  m_record.outCount = 0;
}

CTrafficBatch::CTrafficBatch(uint32_t inHandle, uint32_t inMessage) : m_on(MidiTrafficRecording()) {
  if (!m_on) return;
  m_record.time = MidiTrafficNow();
  m_record.inHandle = inHandle;
  m_record.inMessage = inMessage;
  m_record.outCount = 0;
  m_pending = true;
}

void CTrafficBatch::Flush() {
  if (!m_on || !m_pending) return;
  g_ring.Push(m_record);
  m_pending = false;
  m_record.inHandle = 0;
  m_record.inMessage = 0;
  m_record.outCount = 0;
}

bool TakeMidiTraffic(TrafficRecord& record) { return g_ring.Pop(record); }

void SetMidiTrafficWindow(uint32_t window) { g_ring.SetWindow(window); }

void ArmMidiTrafficWake() { g_ring.Arm(); }

uint64_t MidiTrafficPosts() { return g_ring.Posts(); }

uint64_t MidiTrafficOverflows() { return g_ring.Dropped(); }
