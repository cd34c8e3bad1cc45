// SPDX-License-Identifier: GPL-3.0-or-later
// The requests the user-interface thread makes on the JACK server (port
// registration, connect, disconnect, activation), run in order on one
// thread of their own. libjack waits for a server's answer without any
// limit, and a server may freeze with a request already sent; the asking
// thread waits only a bounded time. A request not waited for to its end
// runs on, and until it has returned the server counts as not answering:
// no request is queued behind it meanwhile.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class CJackRequests {
 public:
  // What a request that returned late calls (on the request thread), so
  // its late result is looked at; and a test's hook, run on the request
  // thread just before each request (to freeze the server then).
  explicit CJackRequests(std::function<void()> onLateReturn);
  ~CJackRequests();  // after the requests queued so far
  CJackRequests(const CJackRequests&) = delete;
  CJackRequests& operator=(const CJackRequests&) = delete;

  // Runs 'request' after those before it and waits for its result at most
  // 'limit'; none when it did not return in time (or the thread has
  // stopped). What the request touches must outlive the request thread.
  std::optional<int> Run(std::function<int()> request, std::chrono::milliseconds limit);
  // A request not waited for to its end has not returned yet. Any thread.
  bool Overdue() const;
  // Ends the thread once the queued requests have run; further ones fail.
  void Stop();

  using Hook = void (*)(void* context);
  static void SetTestHook(Hook hook, void* context);

 private:
  struct Result;
  struct Entry {
    std::function<int()> request;
    std::shared_ptr<Result> result;
  };
  void Loop();

  std::function<void()> m_onLateReturn;
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<Entry> m_queue;
  int m_overdue = 0;  // requests given up on that have not returned
  bool m_stopping = false;
  std::thread m_thread;
  std::once_flag m_stopped;
};
