// SPDX-License-Identifier: GPL-3.0-or-later
// KORU's client on the JACK server and its life: the open (asked again when
// a server answers but refuses), the notifications of the server (devices
// that come and go, its stop, its overruns), the requests, and the close.
//
// Beyond a clean stop, a server that runs no cycles (frozen, for instance
// stopped by SIGSTOP) answers no request either, and libjack then waits for
// its answer without any limit. So the user-interface thread makes no
// request while the server is silent (Answers); the requests it makes run
// on the request thread (jack_requests.h), waited for a bounded time, as a
// server may freeze with one already sent; and the open, and the close at
// the program's end, run on a thread of their own, waited for a bounded
// time. No callback of libjack reports a frozen server: the device watcher
// looks at Running() once a second.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "jack_client_threads.h"
#include "jack_requests.h"

class CJackClientLife {
 public:
  // The status of an open that was not waited for to its end (a frozen
  // server); JackClientZombie is never a status of a real open.
  static constexpr jack_status_t kNoAnswer = jack_status_t(JackFailure | JackServerError | JackClientZombie);
  // How long a server may run no cycle before it counts as not answering
  // (above any period and the client timeout of a synchronous server), and
  // how long a request waits for a cycle after a shorter silence.
  static constexpr std::chrono::milliseconds kSilenceLimit{3000};
  static constexpr std::chrono::milliseconds kQuietLimit{250};
  static constexpr std::chrono::milliseconds kAnswerWait{2500};

  // Opens the client MidiClientName() on the default server
  // (JACK_DEFAULT_SERVER), never starting one; null with 'status' set when
  // none answers. UI thread.
  static jack_client_t* Open(jack_status_t& status);
  // What a failed open says: no server, or a server that refused KORU.
  static std::string OpenError(jack_status_t status);
  // The server KORU's client opens on: JACK_DEFAULT_SERVER, or "default".
  static std::string ServerName();

  // Takes over an open client. 'process' runs every cycle with 'owner', on
  // this client and on every one opened again; 'cycles' counts the cycles
  // it has run, which tells a silent server.
  CJackClientLife(jack_client_t* client, JackProcessCallback process, void* owner,
                  const std::atomic<uint64_t>& cycles);
  ~CJackClientLife();  // Close()
  CJackClientLife(const CJackClientLife&) = delete;
  CJackClientLife& operator=(const CJackClientLife&) = delete;

  // Null while the server is away. UI thread (the request thread while it
  // runs a request).
  jack_client_t* Client() const { return m_client; }
  std::string Name() const;
  // The server stopped or dropped KORU, or a new client's activation failed;
  // the ring of the other threads' sends counts what it drops meanwhile as
  // lost to the stop. Any thread.
  bool Gone() const { return m_gone.load(); }
  const std::atomic<bool>& GoneFlag() const { return m_gone; }

  // False too while the server has run no cycle for kSilenceLimit, and
  // while a request it was sent has not returned within kAnswerWait. UI
  // thread; never blocks. A stop counts once the backend has left the client.
  bool Running() const;
  // Whether a request may be made now. After a short silence (a long
  // period, a slow client of a synchronous server) it waits for a cycle, at
  // most kAnswerWait; a server found silent so is not waited for again until
  // it has run a cycle. UI thread.
  bool Answers();
  // A request on the server, on the request thread; none while one sent
  // before has not returned. One not answered within kAnswerWait counts as
  // failed, and the server as silent until it returns. UI thread.
  std::optional<int> Ask(std::function<int()> request);
  // jack_connect's result (0, EEXIST or a failure), by full port names.
  std::optional<int> Connect(const std::string& source, const std::string& destination);
  // False when the server did not answer in time.
  bool DisconnectAll(jack_port_t* port);
  // 'prepare' (the ports registered again, on the request thread) and the
  // activation: 1 when both succeeded. One that fails late counts as a lost
  // server. UI thread.
  std::optional<int> Activate(std::function<bool()> prepare);
  // The end of every cycle: the server answers. Process thread; wait-free
  // (the steady clock is read without a system call).
  void NoteAnswer();

  // After a stop: closes the dead client once libjack's notification thread
  // for it has ended; false while there is none, or a request still holds it
  // (its late return has the devices followed again). UI thread.
  bool Leave();
  // Opens a new client in place of one left, the server still counted as
  // gone. UI thread.
  bool OpenAgain();
  // Activates the client opened again; one that fails is closed, and the
  // server counts as gone. UI thread.
  std::optional<int> ActivateAgain(std::function<bool()> prepare);
  // Closes the client on a thread of its own, waited for at most 'limit';
  // when the wait ends first, the close goes on alone and this object must
  // stay in memory until the process ends. UI thread.
  bool CloseWithin(std::chrono::milliseconds limit);
  // Ends the requests and closes the client. UI thread.
  void Close();

  // Cycles the server reported as overrun. Any thread.
  uint64_t Xruns() const { return m_xruns.load(std::memory_order_relaxed); }

 private:
  // Opening KORU's client: the attempts when a server answers but the open
  // fails.
  static constexpr int kOpenAttempts = 3;
  // How long an open is waited for (a frozen server never answers it).
  static constexpr std::chrono::seconds kOpenLimit{5};
  static jack_client_t* TryOpen(jack_status_t& status);

  void Watch();
  bool ActivateNow();
  std::chrono::nanoseconds Silence() const;
  void NoteGone();
  static void OnPortRegistration(jack_port_id_t port, int registered, void* self);
  static void OnPortRename(jack_port_id_t port, const char* before, const char* after, void* self);
  static void OnClientRegistration(const char* name, int registered, void* self);
  static void OnShutdown(void* self);
  static void OnInfoShutdown(jack_status_t code, const char* reason, void* self);
  static int OnXrun(void* self);

  jack_client_t* m_client;
  JackProcessCallback m_process;
  void* m_owner;
  const std::atomic<uint64_t>& m_cycles;
  CJackClientThreads m_threads;  // the client's libjack threads
  std::atomic<bool> m_gone{false};
  // When the last cycle ran (steady clock), set by the process thread; the
  // cycle count at which the UI thread last found the server silent.
  std::atomic<int64_t> m_lastCycleTime{0};
  std::atomic<uint64_t> m_silentAtCycle{UINT64_MAX};
  std::atomic<uint64_t> m_xruns{0};
  // The requests on the server; its thread ends before the client closes.
  // A request that returns late has the devices followed again.
  CJackRequests m_requests;
};
