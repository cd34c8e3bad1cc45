// SPDX-License-Identifier: GPL-3.0-or-later
// The real koru program ended from outside (the desktop session ends,
// Ctrl+C, the terminal closes) in a folder where koru.cfg can or cannot be
// written, with a profile that can or cannot be written: it writes the
// recent-file list, reports a koru.cfg or a list it could not write on
// standard error, since no window is left, and ends with status 0 only when
// everything was saved.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bank_fixture.h"
#include "command_line.h"
#include "config.h"
#include "recent_files.h"
#include "file_bytes.h"
#include "temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path.string());
  return std::string(bytes.begin(), bytes.end());
}

void WriteBank(const fs::path& path) {
  CTestBank bank;
  bank.InitAll();
  WriteBytes(path.string(), bank.Bytes());
}

// True once the process catches 'signal' (its handler is installed).
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  }
  return false;
}

struct ExitCase {
  const char* name;
  int signal;
  bool configWritable;
  bool profileWritable = true;
};

void PrintTo(const ExitCase& c, std::ostream* out) { *out << c.name; }

class KoruExitTest : public ::testing::TestWithParam<ExitCase> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_root.Path().empty());
    m_work = fs::path(m_root.File("stage"));  // where koru starts
    m_home = fs::path(m_root.File("home"));   // the profile and the patchbank
    fs::create_directories(m_work);
    fs::create_directories(m_home);
    m_profile = m_home / "KORU.INI";
  }

  void TearDown() override {
    if (m_pid > 0) {  // only after a failure: koru did not end
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    // The folder goes with the fixture; it must be writable again for that.
    fs::permissions(m_work, fs::perms::owner_all, fs::perm_options::add);
  }

  // The folder koru starts in cannot be written; for a user who may write
  // anywhere, a folder also stands where koru.cfg would go.
  void MakeConfigUnwritable() {
    fs::create_directory(m_work / "koru.cfg");
    fs::permissions(m_work, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }

  // The profile names the patchbank as the most recent file only; the
  // program writes all four keys of the list at exit.
  void WriteProfile(const fs::path& bank) {
    std::ofstream ini(m_home / "KORU.INI");
    ini << "[Recent File List]\nFile1=" << bank.string() << "\n";
  }

  // The profile's path runs through a file, so it can be neither read nor
  // written.
  void MakeProfileUnwritable() {
    WriteBytes((m_home / "not-a-folder").string(), {1});
    m_profile = m_home / "not-a-folder" / "KORU.INI";
  }

  void StartKoru() {
    std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "KORU_MIDI=loopback",
                                 "KORU_INI=" + m_profile.string()};
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const bool ours = entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || entry.rfind("KORU_", 0) == 0;
      if (!ours) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = KORU_BINARY;
    std::array<char*, 2> argv{program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, m_work.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, (m_home / "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_EQ(posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // Waits for the program to end; the timeout is only a safety net.
  int WaitForExit(std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return status;
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

  CTempFolder m_root{"koru-exit"};
  fs::path m_work, m_home, m_profile;
  pid_t m_pid = -1;
};

TEST_P(KoruExitTest, LeavesItsFilesOrSaysWhichNotAndEndsWithItsStatus) {
  const ExitCase& c = GetParam();
  const fs::path bank = m_home / "show.pbk";
  WriteBank(bank);
  WriteProfile(bank);
  if (!c.configWritable) MakeConfigUnwritable();
  if (!c.profileWritable) MakeProfileUnwritable();
  StartKoru();
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (!Catches(m_pid, c.signal) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(Catches(m_pid, c.signal)) << "koru does not take the signal";
  ASSERT_EQ(kill(m_pid, c.signal), 0);

  const int status = WaitForExit(60s);
  const std::string errors = ReadAll(m_home / "stderr.txt");
  ASSERT_NE(status, -1) << "koru did not end";
  ASSERT_TRUE(WIFEXITED(status)) << "koru ended by signal " << WTERMSIG(status) << "\n" << errors;
  EXPECT_EQ(WEXITSTATUS(status), c.configWritable && c.profileWritable ? 0 : kFailureStatus) << errors;
  const bool listReported = errors.find(RecentFilesNotSavedText(m_profile.string())) != std::string::npos;
  if (c.profileWritable) {
    const std::string profile = ReadAll(m_profile);
    EXPECT_NE(profile.find("File1=" + bank.string() + "\n"), std::string::npos) << profile;
    EXPECT_NE(profile.find("File4=\n"), std::string::npos) << profile;
    EXPECT_FALSE(listReported) << errors;
  } else {
    EXPECT_TRUE(listReported) << errors;
  }
  const bool reported = errors.find(kConfigWriteFailedText) != std::string::npos;
  if (c.configWritable) {
    EXPECT_EQ(fs::file_size(m_work / "koru.cfg"), 2070u);
    EXPECT_FALSE(reported) << errors;
  } else {
    EXPECT_TRUE(fs::is_directory(m_work / "koru.cfg"));
    EXPECT_TRUE(reported) << errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Quits, KoruExitTest,
                         ::testing::Values(ExitCase{"SigtermUnwritable", SIGTERM, false},
                                           ExitCase{"SigintUnwritable", SIGINT, false},
                                           ExitCase{"SighupUnwritable", SIGHUP, false},
                                           ExitCase{"SigtermWritable", SIGTERM, true},
                                           ExitCase{"SigtermProfileUnwritable", SIGTERM, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
