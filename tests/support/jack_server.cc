// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Starts, recognises and ends jackd processes for the tests. A launch forks, executes jackd and
// polls with a short-lived probe client until the server answers or the child has ended. Servers
// are found again through their command lines in /proc, so one left by another process can be
// identified without a stored pid. Ending sends SIGTERM and waits on a pidfd, which also works for
// a process that is not our child. CRestartableJackServer builds on these for one named server,
// with a pid of 0 meaning that none is running.
constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr int kEndTimeoutMs = 60000;

void Silent(const char*) {}

// A pidfd stays tied to one process, so a signal sent through it cannot hit another that got the
// same number later. Negative when the process does not exist.
int OpenPidFd(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }

// Read with read(2): a process that ends meanwhile makes the read fail
// (ESRCH), which a stream reports by throwing.
std::vector<std::string> CommandLineOf(pid_t pid) {
  std::string all;
  const int file = ::open(("/proc/" + std::to_string(pid) + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
  // A process that is gone leaves the text empty, and the result is then an empty list, which the
  // callers test before they use the first word.
  if (file >= 0) {
    std::array<char, 4096> buffer{};
    for (ssize_t got = 0; (got = ::read(file, buffer.data(), buffer.size())) > 0;)
      all.append(buffer.data(), size_t(got));
    ::close(file);
  }
  std::vector<std::string> words;
  // Each argument ends in a zero byte: "jackd", "-n", "kft" arrive as three terminated pieces.
  // After the last one start equals the size, so no empty word is added at the end.
  size_t start = 0;
  while (start < all.size()) {
    const size_t end = all.find('\0', start);
    words.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return words;
}

// IsJackServerOf compares a running process with exactly this list, so a change in words or order
// makes servers started before it unrecognisable. The -r before -d is jackd's own option for
// running without real-time scheduling; the one after it is the dummy driver's sample rate.
std::vector<std::string> Arguments(const JackServerSettings& settings) {
  std::vector<std::string> args = {"jackd",       "-r", "-n",
                                   settings.name, "-t", std::to_string(settings.clientTimeoutMs)};
  if (settings.synchronous) args.emplace_back("-S");
  for (const std::string& arg :
       {std::string("-d"), std::string("dummy"), std::string("-r"), std::to_string(settings.rate),
        std::string("-p"), std::to_string(settings.period)})
    args.push_back(arg);
  return args;
}

// Runs in the forked child and never returns: it either becomes jackd or leaves with _exit, which
// skips the exit handlers and buffers copied from the test process. The new session keeps terminal
// signals such as Ctrl-C, meant for the tests, away from the server.
[[noreturn]] void ExecServer(const JackServerSettings& settings) {
  ::setsid();
  // The close-on-exec flag is not inherited by the dup2 copies, so jackd gets only the standard
  // descriptors from here.
  const int log = ::open(settings.logPath.empty() ? "/dev/null" : settings.logPath.c_str(),
                         O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (log >= 0) {
    ::dup2(log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
  }
  if (null >= 0) ::dup2(null, STDIN_FILENO);
  ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
  // Owns the text the argument pointers refer to, so it has to live until execvp.
  const std::vector<std::string> words = Arguments(settings);
  std::vector<const char*> args;
  for (const std::string& word : words) args.push_back(word.c_str());
  args.push_back(nullptr);
  ::execvp("jackd", const_cast<char* const*>(args.data()));
  ::_exit(127);
}

// JACK's registry of servers has room for this many on one machine.
constexpr size_t kServersPerMachine = 8;

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Why a server may not have started, when the registry is full.
std::string RegistryNote() {
  const std::vector<std::string> running = RunningJackServers();
  if (running.size() < kServersPerMachine) return "";
  return "\nJACK allows at most " + std::to_string(kServersPerMachine) + " servers per machine, and " +
         std::to_string(running.size()) + " run now (" + Joined(running) +
         "): start the tests again when some have ended.";
}

// What a killed server of this name left in /dev/shm: its socket
// (jack_<name>_<uid>_0) and its clients' semaphores (jack_sem.<uid>_<name>_<client>).
// Only entries that carry this server's name between separators.
void RemoveLeftovers(const std::string& name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
    const std::string file = entry.path().filename().string();
    // For a server "kft" the socket jack_kft_1000_0 matches, because only digits and underscores
    // follow the prefix. jack_kft_b_1000_0 belongs to a server "kft_b" and stays.
    const std::string prefix = "jack_" + name + "_";
    const bool socket = file.rfind(prefix, 0) == 0 &&
                        file.find_first_not_of("0123456789_", prefix.size()) == std::string::npos;
    // 9 is the length of "jack_sem.". In jack_sem.1000_kft_client the search passes over the user
    // id and finds the underscore at 13, so the comparison starts at 14 with "kft_".
    const size_t underscore = file.find('_', 9);
    const bool semaphore = file.rfind("jack_sem.", 0) == 0 && underscore != std::string::npos &&
                           file.compare(underscore + 1, name.size() + 1, name + "_") == 0;
    if (socket || semaphore) std::filesystem::remove(entry.path(), error);
  }
}

std::string LogText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

bool JackServerAnswers(const std::string& name) {
  jack_set_error_function(Silent);
  jack_set_info_function(Silent);
  jack_status_t status{};
  // A name of this process's own: libjack names a client's notification
  // socket after the client alone, whatever its server, and two processes
  // probing under one name at the same moment would take each other's.
  const std::string probe = "koru-probe-" + std::to_string(::getpid());
  // With JackNoStartServer a missing server makes the open fail; otherwise the probe could start
  // one itself.
  jack_client_t* client =
      jack_client_open(probe.c_str(), JackOptions(JackNoStartServer | JackServerName), &status, name.c_str());
  if (!client) return false;
  jack_client_close(client);
  return true;
}

pid_t LaunchJackServer(const JackServerSettings& settings, std::string& error) {
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = "cannot start jackd";
    return 0;
  }
  if (pid == 0) ExecServer(settings);
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // Notices a jackd that ended early at once instead of at the deadline, and reaps it. The
    // status is the raw wait status: a failed exec, exit code 127, shows as 32512.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      error = "jackd ended at start (status " + std::to_string(status) + ")\n" + LogText(settings.logPath) +
              RegistryNote();
      return 0;
    }
    if (JackServerAnswers(settings.name)) return pid;
    // Polling a condition; the deadline is only a safety net.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  error = "jackd did not answer within a minute\n" + LogText(settings.logPath);
  std::string ignored;
  // A server that runs but never answers is ended here, since the caller gets no pid to end it
  // with.
  EndJackServer(pid, ignored);
  return 0;
}

// Three results: 0 when a server of this name already answers, which the caller did not start; -1
// on failure with the error set; otherwise the pid of the new server, which is the caller's to
// end.
pid_t StartJackServerUnlessRunning(const std::string& name, std::string& error) {
  if (JackServerAnswers(name)) return 0;
  JackServerSettings settings;
  settings.name = name;
  const pid_t server = LaunchJackServer(settings, error);
  return server == 0 ? -1 : server;
}

// Checks the command line because a remembered pid may belong to a different process by now. Only
// the separate words "-n" and the name are recognised, as Arguments writes them.
bool IsJackServerProcess(pid_t pid, const std::string& name) {
  if (pid <= 0) return false;
  const std::vector<std::string> words = CommandLineOf(pid);
  if (words.empty() || words[0].find("jackd") == std::string::npos) return false;
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == "-n" && words[i + 1] == name) return true;
  return false;
}

pid_t FindJackServer(const std::string& name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string file = entry.path().filename().string();
    // Only entries made of digits are processes. The test also keeps std::stol from throwing on
    // names such as "self".
    if (file.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = pid_t(std::stol(file));
    if (IsJackServerProcess(pid, name)) return pid;
  }
  return 0;
}

std::vector<std::string> RunningJackServers() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string file = entry.path().filename().string();
    if (file.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::vector<std::string> words = CommandLineOf(pid_t(std::stol(file)));
    // The file name must match exactly, so /usr/bin/jackd counts and jackdbus does not.
    if (words.empty() || std::filesystem::path(words[0]).filename() != "jackd") continue;
    // The name jackd takes when its command line gives none.
    std::string name = "default";
    for (size_t i = 0; i + 1 < words.size(); ++i)
      if (words[i] == "-n" || words[i] == "--name") name = words[i + 1];
    names.push_back(name);
  }
  return names;
}

std::string OtherJackServersNote(const std::vector<std::string>& others) {
  if (others.empty()) return "";
  return "Note: JACK servers of other runs were up on this machine meanwhile (" + Joined(others) +
         "). libjack names a client's notification socket after the client alone, whatever "
         "its server, so a client named KORU that another run opens at the same moment can "
         "make an open of this run fail (KORU asks again up to 3 times); and JACK allows at "
         "most " +
         std::to_string(kServersPerMachine) +
         " servers per machine. If this failure is one of those, run the JACK tests again "
         "when the other runs have ended.";
}

// Stricter than IsJackServerProcess: a server of the same name but with another rate, period or
// timeout does not match.
bool IsJackServerOf(pid_t pid, const JackServerSettings& settings) {
  return pid > 0 && CommandLineOf(pid) == Arguments(settings);
}

bool EndJackServer(pid_t pid, std::string& error) {
  const int pidfd = OpenPidFd(pid);
  if (pidfd < 0) return true;  // gone already
  if (::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0) != 0) {
    ::close(pidfd);
    return true;
  }
  // A pidfd becomes readable when its process ends, whoever its parent is; waitpid would work only
  // for our own child.
  pollfd wait{pidfd, POLLIN, 0};
  int ready = 0;
  do {
    // A signal that interrupts the wait starts it again with the full time.
    ready = ::poll(&wait, 1, kEndTimeoutMs);
  } while (ready < 0 && errno == EINTR);
  ::close(pidfd);
  // Our own child is reaped here; an orphan is reaped by its new parent.
  ::waitpid(pid, nullptr, WNOHANG);
  if (ready == 1) return true;
  error = "jackd " + std::to_string(pid) + " did not end within a minute after SIGTERM";
  return false;
}

CRestartableJackServer::CRestartableJackServer(std::string name, bool synchronous) {
  m_settings.name = std::move(name);
  m_settings.synchronous = synchronous;
}

CRestartableJackServer::~CRestartableJackServer() {
  std::string ignored;
  Stop(ignored);
}

bool CRestartableJackServer::Start(std::string& error) {
  if (m_pid != 0) return true;
  // A server of this name may be left from an earlier run. It has to go first, as the new one
  // needs the name for itself.
  if (const pid_t left = FindJackServer(m_settings.name); left != 0 && !EndJackServer(left, error))
    return false;
  m_pid = LaunchJackServer(m_settings, error);
  return m_pid != 0;
}

bool CRestartableJackServer::Stop(std::string& error) {
  if (m_pid == 0) return true;
  // A stopped process does not act on SIGTERM until it is continued, so a frozen server would use
  // up the whole end timeout.
  Thaw();
  const bool ended = EndJackServer(m_pid, error);
  // Forgotten even when the server did not end in time; a later Start then looks for it by name.
  m_pid = 0;
  return ended;
}

bool CRestartableJackServer::Kill(std::string& error) {
  if (m_pid == 0) return true;
  // The pid is cleared before anything can fail, so Start can be called after either result.
  // SIGKILL also ends a stopped process, hence no Thaw here.
  const pid_t pid = std::exchange(m_pid, 0);
  m_frozen = false;
  ::kill(pid, SIGKILL);
  // Reaped before the next start: a zombie's entry in the registry still
  // counts as a running server of that name.
  if (::waitpid(pid, nullptr, 0) != pid) {
    error = "jackd " + std::to_string(pid) + " was not this process's child";
    return false;
  }
  // SIGKILL leaves jackd no chance to remove its own files. This comes after the reaping, when the
  // process no longer uses them.
  RemoveLeftovers(m_settings.name);
  return true;
}

bool CRestartableJackServer::Freeze() {
  // The test for 0 matters: kill with pid 0 signals the caller's whole process group and would
  // stop the tests themselves.
  m_frozen = m_pid != 0 && ::kill(m_pid, SIGSTOP) == 0;
  return m_frozen;
}

bool CRestartableJackServer::Thaw() {
  // m_frozen is set only with a nonzero pid, and Stop and Kill clear it along with the pid, so
  // SIGCONT goes to the server that was frozen.
  if (!m_frozen) return true;
  m_frozen = false;
  return ::kill(m_pid, SIGCONT) == 0;
}
