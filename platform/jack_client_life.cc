// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK client's life beyond a clean stop: a server that runs no cycles
// (frozen, for instance stopped by SIGSTOP) answers no request either, and
// libjack then waits for its answer without any limit. So the
// user-interface thread makes no request while the server is silent; the
// requests it makes run on the request thread (jack_requests.h), waited for
// a bounded time, as a server may freeze with one already sent; and the
// close at the program's end runs on a thread of its own, waited for a
// bounded time. No callback of libjack reports a frozen server: the device
// watcher looks at ServerRunning() once a second.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "jack_midi.h"

namespace {

int64_t SteadyNow() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

// What the closing thread and the waiting one share; it outlives either.
struct CCloseDone {
  std::mutex lock;
  std::condition_variable changed;
  bool done = false;
};

// The same for an open: its result, or that nobody waits for it any more.
struct COpening {
  std::mutex lock;
  std::condition_variable changed;
  bool done = false;
  bool abandoned = false;
  jack_client_t* client = nullptr;
  jack_status_t status{};
};

// An open that was not waited for to its end runs on; no other starts
// meanwhile, so a long freeze piles up no threads.
std::atomic<bool> g_openPending{false};

}  // namespace

// The process thread, at the end of every cycle; wait-free (the steady
// clock is read without a system call). Also when the client activates.
void CJackMidiSystem::NoteAnswer() { m_lastCycleTime.store(SteadyNow(), std::memory_order_relaxed); }

// Any thread; wait-free.
std::chrono::nanoseconds CJackMidiSystem::Silence() const {
  return std::chrono::nanoseconds(SteadyNow() - m_lastCycleTime.load(std::memory_order_relaxed));
}

// UI thread; never blocks. A stop counts once RefreshDevices has seen it.
bool CJackMidiSystem::ServerRunning() const {
  if (!m_client || m_requests.Overdue()) return false;
  if (m_silentAtCycle.load() == m_cycles.load()) return false;
  return Silence() < kSilenceLimit;
}

// Whether a request may be made now. After a short silence (a long period,
// a slow client of a synchronous server) it waits for a cycle, at most
// kAnswerWait; a server found silent so is not waited for again until it
// has run a cycle. UI thread.
bool CJackMidiSystem::ServerAnswers() {
  if (!m_client || m_serverGone.load() || m_requests.Overdue()) return false;
  const uint64_t cycle = m_cycles.load();
  if (Silence() < kQuietLimit) return true;
  if (m_silentAtCycle.load() == cycle) return false;
  const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
  while (m_cycles.load() == cycle && !m_serverGone.load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (m_cycles.load() != cycle && !m_serverGone.load()) return true;
  m_silentAtCycle.store(cycle);
  return false;
}

// A request on the server, on the request thread; none while one sent
// before has not returned. One not answered within kAnswerWait counts as
// failed, and the server as silent until it returns (and has run a cycle).
// UI thread.
std::optional<int> CJackMidiSystem::Ask(std::function<int()> request) {
  if (m_requests.Overdue()) return std::nullopt;
  const std::optional<int> result = m_requests.Run(std::move(request), kAnswerWait);
  if (!result) m_silentAtCycle.store(m_cycles.load());
  return result;
}

// jack_connect's result (0, EEXIST or a failure), by full port names.
std::optional<int> CJackMidiSystem::Connect(const std::string& source, const std::string& destination) {
  jack_client_t* client = m_client;
  return Ask(
      [client, source, destination] { return jack_connect(client, source.c_str(), destination.c_str()); });
}

// False when the server did not answer in time.
bool CJackMidiSystem::DisconnectAll(jack_port_t* port) {
  jack_client_t* client = m_client;
  return Ask([client, port] { return jack_port_disconnect(client, port); }).has_value();
}

// The ports registered again (after a server's return) and the client
// activated: 1 when both succeeded. One that fails late counts as a lost
// server, and its client is left and opened again as after a stop.
std::optional<int> CJackMidiSystem::ActivateAsked() {
  return Ask([this] {
    if (RegisterPortsAgain() && Activate()) return 1;
    NoteServerGone();
    return 0;
  });
}

// The open runs on a thread of its own and is waited for at most
// kOpenLimit; one that does not return in time closes what it opened itself
// once the server answers. At start and in Reconnect (UI thread).
jack_client_t* CJackMidiSystem::OpenClient(jack_status_t& status) {
  status = kNoAnswer;
  if (g_openPending.load()) return nullptr;
  auto opening = std::make_shared<COpening>();
  std::thread([opening] {
    jack_status_t result{};
    jack_client_t* client = TryOpenClient(result);
    std::unique_lock lock(opening->lock);
    if (opening->abandoned) {
      lock.unlock();
      if (client) jack_client_close(client);
      g_openPending.store(false);
      return;
    }
    opening->client = client;
    opening->status = result;
    opening->done = true;
    opening->changed.notify_all();
  }).detach();
  std::unique_lock lock(opening->lock);
  if (opening->changed.wait_for(lock, kOpenLimit, [&] { return opening->done; })) {
    status = opening->status;
    return opening->client;
  }
  g_openPending.store(true);
  opening->abandoned = true;
  return nullptr;
}

// The client's close closes its ports and their connections. Its thread
// keeps what it needs; when the wait ends first, the close goes on alone
// and this backend stays in memory until the process ends.
bool CJackMidiSystem::CloseWithin(std::chrono::milliseconds limit) {
  m_queued.Stop();
  // Kept until the close has returned: a cycle may still run meanwhile.
  jack_client_t* client = m_client;
  if (!client) return true;
  const bool gone = m_serverGone.load();
  auto done = std::make_shared<CCloseDone>();
  std::thread([this, client, gone, done] {
    m_requests.Stop();  // after a request still under way
    if (gone) m_clientThreads.WaitUntilNotificationThreadEnds();
    jack_client_close(client);
    const std::lock_guard lock(done->lock);
    done->done = true;
    done->changed.notify_all();
  }).detach();
  std::unique_lock lock(done->lock);
  if (!done->changed.wait_for(lock, limit, [&] { return done->done; })) return false;
  m_client = nullptr;
  return true;
}
