// SPDX-License-Identifier: GPL-3.0-or-later
// The private JACK server of a test run: `koru_jack_fixture start NAME` and
// `koru_jack_fixture stop NAME`, run by CTest as the fixture's setup and
// cleanup tests. A run is recorded under the process id of its ctest; a
// second run of the same tree waits at its start until the first has
// stopped, because two runs' clients in one process graph stall each other.
// The server is ended with SIGTERM and a wait when the run stops. A server
// left behind by an interrupted run (its ctest gone) is taken over by the
// next run.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "jack_server.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kOtherRunLimit = std::chrono::minutes(30);

fs::path StateFolder(const std::string& name) {
  return fs::temp_directory_path() / ("koru-jack-" + name + "-" + std::to_string(::getuid()));
}

// Holds an exclusive lock on the state folder while the fixture works.
class CStateLock {
 public:
  explicit CStateLock(const fs::path& folder) {
    std::error_code ignored;
    fs::create_directories(folder / "runs", ignored);
    m_fd = ::open((folder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
  }
  ~CStateLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CStateLock(const CStateLock&) = delete;
  CStateLock& operator=(const CStateLock&) = delete;
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

pid_t ReadPid(const fs::path& file) {
  std::ifstream in(file);
  long pid = 0;
  return in >> pid ? pid_t(pid) : 0;
}

bool IsAlive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// Forgets the runs whose ctest has ended; returns how many remain.
int LivingRuns(const fs::path& folder) {
  int living = 0;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder / "runs", ignored)) {
    const std::string file = entry.path().filename().string();
    long run = 0;
    std::from_chars(file.data(), file.data() + file.size(), run);
    if (IsAlive(pid_t(run))) {
      ++living;
    } else {
      fs::remove(entry.path(), ignored);
    }
  }
  return living;
}

fs::path RunFile(const fs::path& folder) { return folder / "runs" / std::to_string(::getppid()); }

// The server this fixture started, when it still runs.
pid_t OwnServer(const fs::path& folder, const std::string& name) {
  const pid_t pid = ReadPid(folder / "jackd.pid");
  return IsJackServerProcess(pid, name) ? pid : 0;
}

bool EndOwnServer(const fs::path& folder, pid_t server) {
  std::string error;
  const bool ended = EndJackServer(server, error);
  if (!ended) std::fprintf(stderr, "%s\n", error.c_str());
  std::error_code ignored;
  if (ended) fs::remove(folder / "jackd.pid", ignored);
  return ended;
}

int Start(const std::string& name, const JackServerSettings& settings, const fs::path& folder) {
  const pid_t server = OwnServer(folder, name);
  if (server != 0 && !IsJackServerOf(server, settings)) {
    // Left by an earlier run with other settings; no other run uses it now.
    if (!EndOwnServer(folder, server)) return 1;
    return Start(name, settings, folder);
  }
  if (server == 0 && !JackServerAnswers(name)) {
    std::string error;
    const pid_t started = LaunchJackServer(settings, error);
    if (started == 0) {
      std::fprintf(stderr, "The private JACK server '%s' did not start: %s\n", name.c_str(), error.c_str());
      return 1;
    }
    std::ofstream(folder / "jackd.pid") << started << '\n';
    std::printf("Started the private JACK server '%s' (jackd %d).\n", name.c_str(), started);
  } else if (server != 0 && !JackServerAnswers(name)) {
    // Ours, but hung: end it and start a fresh one.
    if (!EndOwnServer(folder, server)) return 1;
    return Start(name, settings, folder);
  } else {
    std::printf("The private JACK server '%s' is running already; this run shares it.\n", name.c_str());
  }
  std::ofstream(RunFile(folder)) << "ctest\n";
  return 0;
}

int Stop(const std::string& name, const fs::path& folder) {
  std::error_code ignored;
  fs::remove(RunFile(folder), ignored);
  const int others = LivingRuns(folder);
  const pid_t server = OwnServer(folder, name);
  if (others > 0) {
    std::printf("%d other test run(s) still use the private JACK server '%s'.\n", others, name.c_str());
    return 0;
  }
  if (server == 0) return 0;
  if (!EndOwnServer(folder, server)) return 1;
  std::printf("Ended the private JACK server '%s' (jackd %d).\n", name.c_str(), server);
  return 0;
}

// Another living run of the same tree uses the server: this run waits for
// it to stop, so two runs never share one process graph at once.
bool WaitForOtherRuns(const fs::path& folder, const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + kOtherRunLimit;
  bool told = false;
  for (;;) {
    {
      CStateLock lock(folder);
      if (!lock.Held()) return false;
      std::error_code ignored;
      fs::remove(RunFile(folder), ignored);
      if (LivingRuns(folder) == 0) {
        std::ofstream(RunFile(folder)) << "waiting\n";
        return true;
      }
    }
    if (!told) {
      std::printf("Another test run uses the private JACK server '%s'; waiting for it.\n", name.c_str());
      told = true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Polling a condition; the deadline is only a safety net.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::string_view(argv[1]) != "start" && std::string_view(argv[1]) != "stop")) {
    std::fprintf(stderr, "usage: koru_jack_fixture start|stop SERVER-NAME [RATE PERIOD]\n");
    return 2;
  }
  const std::string name = argv[2];
  const fs::path folder = StateFolder(name);
  if (std::string_view(argv[1]) == "start" && !WaitForOtherRuns(folder, name)) {
    std::fprintf(stderr, "Another test run kept the private JACK server '%s' too long.\n", name.c_str());
    return 1;
  }
  CStateLock lock(folder);
  if (!lock.Held()) {
    std::fprintf(stderr, "Cannot lock %s\n", folder.c_str());
    return 1;
  }
  if (std::string_view(argv[1]) == "stop") return Stop(name, folder);
  JackServerSettings settings;
  settings.name = name;
  if (argc >= 5) {
    settings.rate = std::stoi(argv[3]);
    settings.period = std::stoi(argv[4]);
  }
  settings.logPath = (folder / "jackd.log").string();
  return Start(name, settings, folder);
}
