// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_messages.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

namespace {

// Bounded multi-producer queue with a sequence number per cell (after
// D. Vyukov): producers claim a cell with a compare-exchange, never wait
// for each other and never allocate. The single consumer is the UI thread.
class CMessageQueue {
 public:
  CMessageQueue() {
    for (size_t i = 0; i < m_cells.size(); ++i) m_cells[i].sequence.store(i, std::memory_order_relaxed);
    m_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  }
  ~CMessageQueue() {
    if (m_fd >= 0) close(m_fd);
  }

  // Bounded, so a real-time thread never spins here: a failed claim means
  // another producer took the cell meanwhile (the queue as a whole moves
  // on), and a producer that loses kClaimAttempts races in a row drops its
  // message, counted, as if the queue were full.
  bool Push(const WindowMessage& message) {
    size_t pos = m_tail.load(std::memory_order_relaxed);
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
      Cell& cell = m_cells[pos & kMask];
      const size_t sequence = cell.sequence.load(std::memory_order_acquire);
      const auto diff = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(pos);
      if (diff < 0) break;  // the cell still holds a message of the last lap: full
      if (diff > 0) {
        pos = m_tail.load(std::memory_order_relaxed);
      } else if (m_tail.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
        cell.message = message;
        cell.sequence.store(pos + 1, std::memory_order_release);
        Wake();
        return true;
      }
    }
    m_dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }

  bool Pop(WindowMessage& message) {
    Cell& cell = m_cells[m_head & kMask];
    if (cell.sequence.load(std::memory_order_acquire) != m_head + 1) return false;
    message = cell.message;
    cell.sequence.store(m_head + kCapacity, std::memory_order_release);
    ++m_head;
    return true;
  }

  // One drain of the consumer: BeginDrain, then DrainPop until it fails.
  void BeginDrain(bool& disarmed) {
    uint64_t count = 0;
    if (m_fd >= 0) (void)!read(m_fd, &count, sizeof count);
    disarmed = false;
  }
  // The first time the queue looks empty, disarms the wake-up and looks once
  // more; at most one disarm per drain, so at most one write per drain.
  bool DrainPop(WindowMessage& message, bool& disarmed) {
    if (Pop(message)) return true;
    if (disarmed) return false;
    disarmed = true;
    m_armed.exchange(false, std::memory_order_acq_rel);
    return Pop(message);
  }

  int Fd() const { return m_fd; }
  uint64_t Dropped() const { return m_dropped.load(std::memory_order_relaxed); }

 private:
  static constexpr size_t kCapacity = kWindowMessageCapacity;
  static constexpr size_t kMask = kCapacity - 1;
  static_assert((kCapacity & kMask) == 0, "capacity must be a power of two");
  static constexpr int kClaimAttempts = 64;

  // The fd is written only by the first post after a drain found the queue
  // empty, so a burst costs one write. Every post sets m_armed; the drain
  // clears it when the queue looks empty and then looks once more. A post
  // that finds it set skips the write: its exchange comes before the
  // drain's, which reads it, so that last look sees the message. A post
  // that finds it clear writes, after the drain read the fd at its start,
  // so the fd stays readable for the next drain: no wake-up is lost.
  void Wake() {
    if (m_armed.exchange(true, std::memory_order_acq_rel)) return;
    const uint64_t one = 1;
    if (m_fd >= 0) (void)!write(m_fd, &one, sizeof one);
  }

  struct Cell {
    std::atomic<size_t> sequence{0};
    WindowMessage message{};
  };
  std::array<Cell, kCapacity> m_cells;
  alignas(64) std::atomic<size_t> m_tail{0};
  alignas(64) size_t m_head = 0;
  alignas(64) std::atomic<bool> m_armed{false};
  std::atomic<uint64_t> m_dropped{0};
  int m_fd = -1;
};

// Built when the platform library loads, before any thread can post.
CMessageQueue g_messageQueue;

struct Registration {
  uint32_t window;
  CMessageTarget* target;
};
std::vector<Registration> g_windows;  // UI thread only
uint32_t g_lastWindow = 0;
bool g_dispatching = false;

CMessageTarget* FindTarget(uint32_t window) {
  for (const Registration& r : g_windows)
    if (r.window == window) return r.target;
  return nullptr;
}

}  // namespace

bool PostMessage(uint32_t window, uint32_t id, uintptr_t wParam, intptr_t lParam) {
  if (window == 0) return false;
  return g_messageQueue.Push(WindowMessage{window, id, wParam, lParam});
}

uint32_t RegisterWindow(CMessageTarget* target) {
  g_windows.push_back(Registration{++g_lastWindow, target});
  return g_lastWindow;
}

void UnregisterWindow(uint32_t window) {
  std::erase_if(g_windows, [window](const Registration& r) { return r.window == window; });
}

bool TakeWindowMessage(WindowMessage& message) { return g_messageQueue.Pop(message); }

size_t DispatchWindowMessages() {
  // A handler that runs a nested event loop must not see the next message
  // before it returns: messages are handled one at a time, in order.
  if (g_dispatching) return 0;
  g_dispatching = true;
  bool disarmed = false;
  g_messageQueue.BeginDrain(disarmed);
  size_t taken = 0;
  WindowMessage message;
  while (g_messageQueue.DrainPop(message, disarmed)) {
    ++taken;
    if (CMessageTarget* target = FindTarget(message.window))
      target->OnWindowMessage(message.id, message.wParam, message.lParam);
  }
  g_dispatching = false;
  return taken;
}

int WindowMessageFd() { return g_messageQueue.Fd(); }

uint64_t DroppedWindowMessages() { return g_messageQueue.Dropped(); }
