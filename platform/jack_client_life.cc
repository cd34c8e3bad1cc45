// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack_client_life.h"

#include <array>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "device_watch.h"
#include "midi_system.h"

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

std::string Hex(unsigned value) {
  std::array<char, 8> digits{};
  const auto end = std::to_chars(digits.begin(), digits.end(), value, 16).ptr;
  return "0x" + std::string(digits.begin(), end);
}

}  // namespace

std::string CJackClientLife::ServerName() {
  const char* name = std::getenv("JACK_DEFAULT_SERVER");
  return name && *name ? name : "default";
}

std::string CJackClientLife::OpenError(jack_status_t status) {
  if (status & JackServerFailed)
    return "No JACK server \"" + ServerName() + "\" is running; KORU does not start one.";
  if (status == kNoAnswer) return "The JACK server \"" + ServerName() + "\" does not answer.";
  return "The JACK server \"" + ServerName() + "\" did not let KORU in (JACK status " +
         Hex(unsigned(status)) + ").";
}

// A server that answers but fails the open is asked again: libjack names a
// client's notification socket after the client alone, whatever its server,
// so a client of the same name that another program opens on another
// server at the same moment can take the socket over, and the open fails.
// Where no server answers (JackServerFailed), asking again changes nothing.
jack_client_t* CJackClientLife::TryOpen(jack_status_t& status) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    status = {};
    if (jack_client_t* client = jack_client_open(MidiClientName().c_str(), JackNoStartServer, &status))
      return client;
    if (status & JackServerFailed) break;
  }
  return nullptr;
}

// The open runs on a thread of its own and is waited for at most
// kOpenLimit; one that does not return in time closes what it opened itself
// once the server answers.
jack_client_t* CJackClientLife::Open(jack_status_t& status) {
  status = kNoAnswer;
  if (g_openPending.load()) return nullptr;
  auto opening = std::make_shared<COpening>();
  std::thread([opening] {
    jack_status_t result{};
    jack_client_t* client = TryOpen(result);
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

CJackClientLife::CJackClientLife(jack_client_t* client, JackProcessCallback process, void* owner,
                                 const std::atomic<uint64_t>& cycles)
    : m_client(client), m_process(process), m_owner(owner), m_cycles(cycles), m_requests([] {
        AnnounceDevicesChanged();
      }) {
  Watch();
}

CJackClientLife::~CJackClientLife() { Close(); }

std::string CJackClientLife::Name() const { return m_client ? jack_get_client_name(m_client) : ""; }

// Before the client is activated.
void CJackClientLife::Watch() {
  jack_set_process_callback(m_client, m_process, m_owner);
  jack_set_port_registration_callback(m_client, &CJackClientLife::OnPortRegistration, this);
  jack_set_port_rename_callback(m_client, &CJackClientLife::OnPortRename, this);
  jack_set_client_registration_callback(m_client, &CJackClientLife::OnClientRegistration, this);
  // jackd calls the one with the reason, PipeWire's libjack only the plain
  // one: both are registered, and a loss is handled once.
  jack_on_shutdown(m_client, &CJackClientLife::OnShutdown, this);
  jack_on_info_shutdown(m_client, &CJackClientLife::OnInfoShutdown, this);
  jack_set_xrun_callback(m_client, &CJackClientLife::OnXrun, this);
  m_threads.Watch(m_client);
}

// JACK notification thread; wait-free.
void CJackClientLife::OnPortRegistration(jack_port_id_t, int, void*) { AnnounceDevicesChanged(); }

// JACK notification thread; wait-free.
void CJackClientLife::OnPortRename(jack_port_id_t, const char*, const char*, void*) {
  AnnounceDevicesChanged();
}

// JACK notification thread; wait-free.
void CJackClientLife::OnClientRegistration(const char*, int, void*) { AnnounceDevicesChanged(); }

// The server stopped or dropped KORU. A thread of libjack's; wait-free: no
// call into libjack is allowed here.
void CJackClientLife::OnShutdown(void* self) { static_cast<CJackClientLife*>(self)->NoteGone(); }

void CJackClientLife::OnInfoShutdown(jack_status_t, const char*, void* self) {
  static_cast<CJackClientLife*>(self)->NoteGone();
}

// JACK notification thread; wait-free.
int CJackClientLife::OnXrun(void* self) {
  static_cast<CJackClientLife*>(self)->m_xruns.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

// Either callback, or both, once per lost client: one announcement.
void CJackClientLife::NoteGone() {
  if (!m_gone.exchange(true)) AnnounceDevicesChanged();
}

// Also when the client activates.
void CJackClientLife::NoteAnswer() { m_lastCycleTime.store(SteadyNow(), std::memory_order_relaxed); }

// Any thread; wait-free.
std::chrono::nanoseconds CJackClientLife::Silence() const {
  return std::chrono::nanoseconds(SteadyNow() - m_lastCycleTime.load(std::memory_order_relaxed));
}

bool CJackClientLife::Running() const {
  if (!m_client || m_requests.Overdue()) return false;
  if (m_silentAtCycle.load() == m_cycles.load()) return false;
  return Silence() < kSilenceLimit;
}

bool CJackClientLife::Answers() {
  if (!m_client || m_gone.load() || m_requests.Overdue()) return false;
  const uint64_t cycle = m_cycles.load();
  if (Silence() < kQuietLimit) return true;
  if (m_silentAtCycle.load() == cycle) return false;
  const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
  while (m_cycles.load() == cycle && !m_gone.load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (m_cycles.load() != cycle && !m_gone.load()) return true;
  m_silentAtCycle.store(cycle);
  return false;
}

std::optional<int> CJackClientLife::Ask(std::function<int()> request) {
  if (m_requests.Overdue()) return std::nullopt;
  const std::optional<int> result = m_requests.Run(std::move(request), kAnswerWait);
  if (!result) m_silentAtCycle.store(m_cycles.load());
  return result;
}

std::optional<int> CJackClientLife::Connect(const std::string& source, const std::string& destination) {
  jack_client_t* client = m_client;
  return Ask(
      [client, source, destination] { return jack_connect(client, source.c_str(), destination.c_str()); });
}

bool CJackClientLife::DisconnectAll(jack_port_t* port) {
  jack_client_t* client = m_client;
  return Ask([client, port] { return jack_port_disconnect(client, port); }).has_value();
}

// Activates the client, noting the threads libjack runs for it. The client
// counts as answering from its activation on. Request thread.
bool CJackClientLife::ActivateNow() {
  m_silentAtCycle.store(UINT64_MAX);
  NoteAnswer();
  return m_threads.Activate(m_client);
}

std::optional<int> CJackClientLife::Activate(std::function<bool()> prepare) {
  return Ask([this, prepare = std::move(prepare)] {
    if (prepare() && ActivateNow()) return 1;
    NoteGone();
    return 0;
  });
}

// The client is dead once the server stopped: no process cycle runs until
// a new client is opened. It is closed once libjack's notification thread
// for it has ended (jack_client_threads.h).
bool CJackClientLife::Leave() {
  if (!m_client || m_requests.Overdue()) return false;
  m_threads.WaitUntilNotificationThreadEnds();
  jack_client_close(m_client);
  m_client = nullptr;
  return true;
}

bool CJackClientLife::OpenAgain() {
  jack_status_t status{};
  jack_client_t* client = Open(status);
  if (!client) return false;
  m_client = client;
  Watch();
  return true;
}

std::optional<int> CJackClientLife::ActivateAgain(std::function<bool()> prepare) {
  // Cleared before the activation, so a loss of the new client is noted.
  m_gone.store(false);
  // Not answered in time: the client is kept, as a silent server's.
  const std::optional<int> activated = Activate(std::move(prepare));
  if (activated && *activated == 0) {
    jack_client_close(m_client);
    m_client = nullptr;
    m_gone.store(true);
  }
  return activated;
}

// The client's close closes its ports and their connections. Its thread
// keeps what it needs; when the wait ends first, the close goes on alone.
bool CJackClientLife::CloseWithin(std::chrono::milliseconds limit) {
  // Kept until the close has returned: a cycle may still run meanwhile.
  jack_client_t* client = m_client;
  if (!client) return true;
  const bool gone = m_gone.load();
  auto done = std::make_shared<CCloseDone>();
  std::thread([this, client, gone, done] {
    m_requests.Stop();  // after a request still under way
    if (gone) m_threads.WaitUntilNotificationThreadEnds();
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

void CJackClientLife::Close() {
  m_requests.Stop();
  if (m_gone.load()) Leave();
  if (m_client) {
    jack_deactivate(m_client);
    jack_client_close(m_client);
    m_client = nullptr;
  }
}
