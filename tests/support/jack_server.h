// SPDX-License-Identifier: GPL-3.0-or-later
// Starting and ending a private JACK server with the dummy driver, for the
// test run and the benchmarks. The server is ended with SIGTERM and a wait,
// never killed: a killed server leaves its entry in JACK's registry of at
// most 8 servers per machine behind.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct JackServerSettings {
  std::string name;     // private server name (jackd -n)
  int rate = 48000;     // frames per second
  int period = 128;     // frames per cycle
  std::string logPath;  // where jackd's output goes; empty: /dev/null
  // Synchronous mode: each cycle waits until every client has run (up to
  // the client timeout). A server that is not realtime misses cycles on a
  // loaded machine; asynchronously it then skips graph changes and passes
  // data late, synchronously a cycle only takes longer.
  bool synchronous = true;
  int clientTimeoutMs = 2000;
};

// True when a client can connect to the named server now. Never starts one.
bool JackServerAnswers(const std::string& name);

// Starts jackd in a session of its own (so a Ctrl-C of the test run does
// not reach it) and waits until it answers; 0 with 'error' set when it
// exits or does not answer within the safety timeout.
pid_t LaunchJackServer(const JackServerSettings& settings, std::string& error);

// The benchmarks' server: starts a private server of the given name with the
// default settings unless one answers already. The pid of the server it
// started, 0 when one was running, -1 with 'error' set when none could start.
pid_t StartJackServerUnlessRunning(const std::string& name, std::string& error);

// True when 'pid' is a living jackd started with the given server name.
bool IsJackServerProcess(pid_t pid, const std::string& name);
// The process id of a living jackd started with the given server name, or 0.
pid_t FindJackServer(const std::string& name);
// True when 'pid' is a living jackd started exactly with 'settings'.
bool IsJackServerOf(pid_t pid, const JackServerSettings& settings);

// The names of the JACK servers (jackd -n; "default" without) running on
// this machine, as far as this process can see them.
std::vector<std::string> RunningJackServers();
// For a failure message: what JACK servers of other runs on the machine can
// do to this run's tests, naming them; "" when 'others' is empty.
std::string OtherJackServersNote(const std::vector<std::string>& others);

// Sends SIGTERM and waits until the process has ended (safety timeout of a
// minute); false with 'error' set when it did not end.
bool EndJackServer(pid_t pid, std::string& error);

// A private server that a test stops and starts again under the same name
// (the server-restart tests). Start ends a server of that name left behind
// by an interrupted run first; the destructor stops it. Never killed.
class CRestartableJackServer {
 public:
  // 'synchronous': as the run's server; the fault tests run an asynchronous
  // one, which does not wait a client timeout in every cycle for a client
  // whose process ended while the server was frozen.
  explicit CRestartableJackServer(std::string name, bool synchronous = true);
  ~CRestartableJackServer();
  CRestartableJackServer(const CRestartableJackServer&) = delete;
  CRestartableJackServer& operator=(const CRestartableJackServer&) = delete;

  const std::string& Name() const { return m_settings.name; }
  pid_t Pid() const { return m_pid; }  // 0 while not running
  bool Start(std::string& error);
  bool Stop(std::string& error);
  // Faults beyond a clean stop. Kill ends the server with SIGKILL, waits for
  // it and removes what it left in /dev/shm under its own name (its clients'
  // semaphores and its socket; the registry entry is reclaimed by the next
  // Start of the same name). Freeze and Thaw send SIGSTOP and SIGCONT; Stop
  // and the destructor thaw a frozen server first.
  bool Kill(std::string& error);
  bool Freeze();
  bool Thaw();

 private:
  JackServerSettings m_settings;
  pid_t m_pid = 0;
  bool m_frozen = false;
};
