// SPDX-License-Identifier: GPL-3.0-or-later
#include "koru_child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <thread>

// Starts a program with posix_spawn in a chosen folder and environment, and polls for its end or
// for text in its error file. Start fills m_pid and the two output paths; the other methods work
// from these. Wait reaps the child and resets m_pid, so a caller needs to take the status from
// that one call. RunKoru chains the steps for a run that ends by itself.
extern char** environ;

namespace {

using namespace std::chrono_literals;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace

CKoruChild::~CKoruChild() {
  if (Running()) {
    Terminate();
    Wait();
  }
}

bool CKoruChild::IsDropped(const std::string& entry) {
  // These are prefixes: the '=' limits an entry to one exact name, while "KORU_" without it covers
  // a whole family such as KORU_INI and KORU_MIDI.
  static constexpr std::array<const char*, 5> kDropped{
      "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "NSM_URL=", "KORU_"};
  for (const char* prefix : kDropped) {
    if (entry.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

bool CKoruChild::Start(const Setup& setup) {
  std::vector<std::string> env = setup.environment;
  const auto given = [&](const std::string& name) {
    return std::any_of(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; });
  };
  // The user's folders are the test's unless it names others: nothing the
  // child writes lands outside the test's folder.
  if (!given("HOME=")) env.push_back("HOME=" + setup.folder.string());
  if (!given("XDG_CONFIG_HOME=")) env.push_back("XDG_CONFIG_HOME=" + (setup.folder / ".config").string());
  // The test's entries and the two folders are already in env, so an inherited HOME is skipped
  // here. The compared name keeps its '=', so "HOME=" does not match "HOMEPAGE=x". IsDropped
  // applies to inherited entries only; a test can still set KORU_INI itself.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!IsDropped(entry) && !given(entry.substr(0, entry.find('=') + 1))) env.push_back(entry);
  }
  // envp points into the strings of env, so env must not grow or change from here until the spawn.
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::string program = setup.program.empty() ? std::string(KORU_BINARY) : setup.program;
  std::vector<std::string> arguments{program};
  arguments.insert(arguments.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  m_out = setup.folder / (setup.outputName + ".out");
  m_err = setup.folder / (setup.outputName + ".err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, setup.folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) m_pid = -1;
  return spawned == 0;
}

bool CKoruChild::Terminate() { return Running() && kill(m_pid, SIGTERM) == 0; }

int CKoruChild::Wait(std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (Running()) {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // Once reaped, the pid may be reused by the system; -1 keeps Terminate from signalling a
      // stranger and makes a second Wait return -1.
      m_pid = -1;
      return status;
    }
    if (std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

bool CKoruChild::WaitForError(const std::string& text, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (Error().find(text) == std::string::npos) {
    // WNOWAIT leaves an ended child unreaped, so Wait can still fetch its status. si_pid stays 0
    // while the child runs. After its end the file is read once more, for text written since the
    // loop's check.
    siginfo_t info{};
    if (!Running() || waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
      return Error().find(text) != std::string::npos;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::string CKoruChild::Output() const { return ReadAll(m_out); }

std::string CKoruChild::Error() const { return ReadAll(m_err); }

CKoruRun RunKoru(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                 const std::vector<std::string>& environment) {
  CKoruChild child;
  CKoruRun run;
  CKoruChild::Setup setup;
  setup.arguments = arguments;
  setup.folder = folder;
  setup.environment = environment;
  if (!child.Start(setup)) return run;
  const int status = child.Wait();
  // Wait gives the raw status: exit code 3 arrives as 768 and is unpacked here. A timeout's -1
  // does not count as a normal exit and stays -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = child.Output();
  run.error = child.Error();
  return run;
}
