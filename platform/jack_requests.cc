// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack_requests.h"

#include <atomic>

// Shared by the asking thread and the request thread, under the lock.
struct CJackRequests::Result {
  bool done = false;
  bool abandoned = false;  // the asking thread stopped waiting
  int value = -1;
};

namespace {
std::atomic<CJackRequests::Hook> g_testHook{nullptr};
std::atomic<void*> g_testHookContext{nullptr};
}  // namespace

void CJackRequests::SetTestHook(Hook hook, void* context) {
  // The context goes first, so a request thread that loads the new hook finds its context already
  // stored.
  g_testHookContext.store(context);
  g_testHook.store(hook);
}

CJackRequests::CJackRequests(std::function<void()> onLateReturn)
    : m_onLateReturn(std::move(onLateReturn)), m_thread([this] { Loop(); }) {}

CJackRequests::~CJackRequests() { Stop(); }

void CJackRequests::Stop() {
  std::call_once(m_stopped, [this] {
    {
      const std::lock_guard lock(m_lock);
      m_stopping = true;
      m_changed.notify_all();
    }
    // Joined without the lock, which Loop needs to run the remaining entries; a second join would
    // throw, hence the call_once.
    m_thread.join();
  });
}

std::optional<int> CJackRequests::Run(std::function<int()> request, std::chrono::milliseconds limit) {
  // Shared with the queue entry, so a request that returns after Run gave up can still write its
  // result.
  auto result = std::make_shared<Result>();
  std::unique_lock lock(m_lock);
  if (m_stopping) return std::nullopt;
  m_queue.push_back({std::move(request), result});
  m_changed.notify_all();
  if (m_changed.wait_for(lock, limit, [&] { return result->done; })) return result->value;
  // Set under the lock that guards done, so a request is either answered here or counted overdue,
  // never both.
  result->abandoned = true;
  ++m_overdue;
  return std::nullopt;
}

bool CJackRequests::Overdue() const {
  const std::lock_guard lock(m_lock);
  return m_overdue > 0;
}

void CJackRequests::Loop() {
  std::unique_lock lock(m_lock);
  for (;;) {
    m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    // Empty here means m_stopping; entries queued before Stop run first.
    if (m_queue.empty()) return;
    Entry entry = std::move(m_queue.front());
    m_queue.pop_front();
    // Unlocked while the request runs, or Run could not time out during a hang.
    lock.unlock();
    if (const Hook hook = g_testHook.load()) hook(g_testHookContext.load());
    const int value = entry.request();
    lock.lock();
    entry.result->value = value;
    entry.result->done = true;
    m_changed.notify_all();
    if (entry.result->abandoned) {
      --m_overdue;
      // Unlocked so that the callback can call Overdue, which takes m_lock.
      lock.unlock();
      if (m_onLateReturn) m_onLateReturn();
      lock.lock();
    }
  }
}
