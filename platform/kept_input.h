// SPDX-License-Identifier: GPL-3.0-or-later
// Input kept while a patch load runs, for a real-time backend whose input
// thread must never wait at the load gate (live_load_gate.h). The thread
// enters the gate once per cycle (Begin), hands each message over or keeps
// it (HandOver), and leaves at the cycle's end (End). Once it sees a load,
// it leaves the gate at once (the load waits for that) and keeps the rest
// of the cycle's messages, in order, in a fixed buffer; the first cycle that
// finds no load hands them over first (Release). A message that does not
// fit, or whose input was stopped or closed in between, is dropped and
// counted (Lost). Every member but Lost runs on the one real-time thread and
// is wait-free: it never allocates, locks or waits.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "live_load_gate.h"

template <size_t kCapacity>
class CKeptInput {
 public:
  struct Message {
    uint32_t handle;
    uint32_t message;
    uint32_t milliseconds;
  };

  explicit CKeptInput(CLiveLoadGate& gate) : m_gate(gate) {}

  // The cycle's start: enters the gate unless a load runs.
  void Begin() { m_reading = m_gate.TryEnter(); }
  // Hands one message to 'deliver' (called with the Message), or keeps it
  // while a load runs.
  template <typename Deliver>
  void HandOver(const Message& message, Deliver&& deliver) {
    // Reading implies nothing is kept: Release emptied the buffer or stopped reading.
    if (m_reading) [[likely]] {
      if (!m_gate.LoadRunning()) [[likely]]
        return deliver(message);
      End();
    }
    Keep(message);
  }
  // Hands the kept messages over, in order, while no load runs; 'deliver'
  // is called with each and returns false when its input was stopped or
  // closed since (the message is counted as lost).
  template <typename Deliver>
  void Release(Deliver&& deliver) {
    while (m_count > 0) {
      if (m_reading && m_gate.LoadRunning()) End();
      if (!m_reading) return;
      const Message kept = m_kept[m_first];
      m_first = (m_first + 1) % kCapacity;
      --m_count;
      if (!deliver(kept)) m_lost.fetch_add(1, std::memory_order_relaxed);
    }
  }
  // Whether messages may still be handed over this cycle; a load seen
  // leaves the gate.
  bool StillReading() {
    if (m_reading && m_gate.LoadRunning()) End();
    return m_reading;
  }
  // The cycle's end (or a load seen): leaves the gate.
  void End() {
    if (!m_reading) return;
    m_gate.Leave();
    m_reading = false;
  }
  // Messages dropped so far. Any thread.
  uint64_t Lost() const { return m_lost.load(std::memory_order_relaxed); }

 private:
  void Keep(const Message& message) {
    if (m_count == kCapacity) {
      m_lost.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    m_kept[(m_first + m_count) % kCapacity] = message;
    ++m_count;
  }

  CLiveLoadGate& m_gate;
  bool m_reading = false;
  std::array<Message, kCapacity> m_kept{};  // a ring
  size_t m_first = 0;
  size_t m_count = 0;
  std::atomic<uint64_t> m_lost{0};
};
