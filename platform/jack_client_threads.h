// SPDX-License-Identifier: GPL-3.0-or-later
// The threads libjack runs for one client, so that a client whose server
// stopped is closed only once its notification thread has ended.
//
// libjack ends a closed client's notification thread by asynchronous
// cancellation. Caught while it handles a client that came or went (as a
// stopping server announces its own), the thread dies holding a lock that
// every client of the process takes, and the close, and every later open in
// the process, hang. After a server stop the thread ends by itself once the
// server has closed its socket. The thread is known from the thread-init
// callback, which libjack's process thread and its notification thread each
// run once while the client activates (libjack's message thread of the
// whole process runs it too, when the callback is set: before activation).
// Header only: the test's own JACK client uses it as well.
#pragma once

#include <jack/jack.h>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class CJackClientThreads {
 public:
  // How long a stopped server's client may take to end its notification
  // thread; only a safety net (a JACK whose threads end otherwise).
  static constexpr auto kEndLimit = std::chrono::seconds(5);

  // Before activation; takes the client's thread-init callback.
  void Watch(jack_client_t* client) {
    jack_set_thread_init_callback(client, &CJackClientThreads::OnThreadInit, this);
  }

  // Activates the client, noting the threads libjack starts for it.
  bool Activate(jack_client_t* client) {
    m_count.store(0);
    m_activating.store(true);
    const bool active = jack_activate(client) == 0;
    m_activating.store(false);
    if (active) m_processThread = jack_client_thread_id(client);
    return active;
  }

  // The notification thread: the one of the client's threads that is not
  // its process thread. 0 when none is known (another JACK, such as
  // PipeWire's, may run its threads otherwise).
  pid_t NotificationThread() const {
    const size_t count = std::min(m_count.load(), m_threads.size());
    for (size_t i = 0; i < count; ++i) {
      if (!pthread_equal(m_threads[i].thread.load(), m_processThread)) return m_threads[i].tid.load();
    }
    return 0;
  }

  // After the client's server stopped: returns once its notification thread
  // has ended, so the client can be closed.
  void WaitUntilNotificationThreadEnds() const {
    const pid_t notifier = NotificationThread();
    if (notifier == 0) return;
    const std::string task = "/proc/self/task/" + std::to_string(notifier);
    const auto deadline = std::chrono::steady_clock::now() + kEndLimit;
    while (::access(task.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  struct Thread {
    std::atomic<pthread_t> thread{};
    std::atomic<pid_t> tid{0};
  };

  // A thread of libjack's; wait-free.
  static void OnThreadInit(void* self) {
    auto& threads = *static_cast<CJackClientThreads*>(self);
    if (!threads.m_activating.load()) return;
    const size_t n = threads.m_count.fetch_add(1);
    if (n >= threads.m_threads.size()) return;
    threads.m_threads[n].thread.store(pthread_self());
    threads.m_threads[n].tid.store(gettid());
  }

  std::array<Thread, 4> m_threads;
  std::atomic<size_t> m_count{0};
  std::atomic<bool> m_activating{false};
  pthread_t m_processThread{};  // the activating thread's, after activation
};
