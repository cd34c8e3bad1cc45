// SPDX-License-Identifier: GPL-3.0-or-later
#include "live_load_gate.h"

#include <chrono>
#include <thread>

namespace {

// A reader stays inside for one message; one that has not left after this
// long is taken to have died with its thread (a JACK server that went away
// in the middle of a cycle), and the load goes on.
constexpr auto kReaderWaitLimit = std::chrono::seconds(2);

CLiveLoadGate g_liveLoadGate;

}  // namespace

CLiveLoadGate& LiveLoadGate() { return g_liveLoadGate; }

void CLiveLoadGate::BeginLoad() {
  if (m_depth++ > 0) return;
  m_counter.fetch_add(1, std::memory_order_seq_cst);
  if (m_readers.load(std::memory_order_seq_cst) == 0) return;
  const auto deadline = std::chrono::steady_clock::now() + kReaderWaitLimit;
  while (m_readers.load(std::memory_order_seq_cst) != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
}

void CLiveLoadGate::EndLoad() {
  if (m_depth == 0 || --m_depth > 0) return;
  m_counter.fetch_add(1, std::memory_order_seq_cst);
}

void CLiveLoadGate::EnterWhenFree() {
  while (!TryEnter()) {
    while (LoadRunning()) std::this_thread::yield();
  }
}
