// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen_input.h"

#include <chrono>
#include <thread>

#include "live_load_gate.h"

namespace {
constexpr auto kDeliveryWaitLimit = std::chrono::seconds(2);
// Made when the library loads, not at its first use: that may be on the
// JACK process thread, which must not allocate or wait for a guard.
CScreenInput g_screenInput;
}  // namespace

CScreenInput& ScreenInput() { return g_screenInput; }

// Sequentially consistent on both sides, as the load gate: either the input
// thread sees the new target, or this sees its delivery running.
void CScreenInput::SetTarget(MidiInProc callback, uintptr_t instance) {
  m_callback.store(nullptr, std::memory_order_seq_cst);
  const auto deadline = std::chrono::steady_clock::now() + kDeliveryWaitLimit;
  while (m_delivering.load(std::memory_order_seq_cst) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  m_instance.store(instance, std::memory_order_relaxed);
  m_callback.store(callback, std::memory_order_seq_cst);
}

bool CScreenInput::Queue(uint32_t message) {
  if (HasTarget() && m_ring.Push(message)) return true;
  m_losses.fetch_add(1, std::memory_order_relaxed);
  return false;
}

bool CScreenInput::DeliverOne() {
  uint32_t message = 0;
  if (!m_ring.Pop(message)) return false;
  m_delivering.store(true, std::memory_order_seq_cst);
  if (const MidiInProc callback = m_callback.load(std::memory_order_seq_cst))
    callback(kScreenInputHandle, MIM_DATA, m_instance.load(std::memory_order_relaxed), message, 0);
  else
    m_losses.fetch_add(1, std::memory_order_relaxed);
  m_delivering.store(false, std::memory_order_release);
  return true;
}

// The loopback (and any backend without an input thread of its own): here,
// as the loopback's Inject does, waiting while a patch load runs.
void CMidiSystem::ScreenInputQueued() {
  const CLiveLoadGate::CReadScope reading(LiveLoadGate());
  while (ScreenInput().DeliverOne()) {
  }
}
