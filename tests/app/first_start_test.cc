// SPDX-License-Identifier: GPL-3.0-or-later
// The real koru started the way `make run` starts it (scripts/run.sh), on a
// fresh profile and the loopback MIDI system, which has no devices: the start
// shows the missing-ports warning and no other box, because the working
// folder holds the starter bank and the start-up opens it. A bank saved
// under another case of its name comes back at the next start. Message
// boxes are written to a log instead of being shown (KORU_MESSAGE_LOG).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "patchbank_file.h"
#include "temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The warning of the MIDI engine, as the log writes it.
const std::string kPortWarningLine =
    "At least one MIDI-In and one\\nMIDI-Out port must be opend !\\nTo do so: \"Setup -> MIDI Ports\" !";

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class FirstStartTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_dir.Path().empty()); }
  void TearDown() override {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      WaitForExit();
    }
  }

  std::string RunFolder() const { return m_dir.File("run"); }
  std::string Log() const { return m_dir.File("boxes.txt"); }
  std::string Profile() const { return m_dir.File("KORU.INI"); }

  // scripts/run.sh BUILD, as `make run` calls it, with the run folder, the
  // profile and the message log in the test's folder.
  void StartAsMakeRunDoes() {
    std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "KORU_MIDI=loopback", "KORU_INI=" + Profile(),
                                 "KORU_RUN_FOLDER=" + RunFolder(), "KORU_MESSAGE_LOG=" + Log()};
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("KORU_", 0) != 0) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string script = KORU_RUN_SCRIPT;
    std::string build = KORU_BUILD_DIR;
    std::array<char*, 3> argv{script.data(), build.data(), nullptr};
    ASSERT_EQ(posix_spawn(&m_pid, script.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
  }

  // Waits until the start has shown its boxes, then asks koru to quit as the
  // desktop would; the quit is handled once the start-up has run to its end,
  // so every box of the start is in the log. The time limit is only a
  // safety net.
  void QuitAfterTheFirstBox() {
    const auto end = std::chrono::steady_clock::now() + 120s;
    while (Lines(Log()).empty() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(Lines(Log()).empty()) << "koru showed no box";
    ASSERT_EQ(kill(m_pid, SIGTERM), 0);
    const int status = WaitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << "koru did not end";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  int WaitForExit() {
    const auto end = std::chrono::steady_clock::now() + 120s;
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

  CTempFolder m_dir;
  pid_t m_pid = -1;
};

TEST_F(FirstStartTest, OpensTheStarterBankAndShowsOnlyThePortWarning) {
  StartAsMakeRunDoes();
  QuitAfterTheFirstBox();
  EXPECT_EQ(Lines(Log()), std::vector<std::string>{kPortWarningLine});

  // The starter bank was made in the working folder and opened: it is the
  // recent file, and patch 1 plays the whole keyboard.
  const std::string bank = fs::canonical(RunFolder()).string() + "/KORU.PBK";
  const std::vector<uint8_t> bytes = ReadBytes(bank);
  ASSERT_EQ(bytes.size(), kPatchbankFileSize);
  PatchRecord first{};
  std::memcpy(&first, bytes.data(), sizeof first);
  EXPECT_STREQ(first.name, "Full keyboard");
  EXPECT_EQ(int32_t{first.filterOn[0]}, 1);
  EXPECT_NE(Text(Profile()).find("File1=" + bank + "\n"), std::string::npos) << Text(Profile());
  EXPECT_EQ(fs::file_size(RunFolder() + "/koru.cfg"), 2070u);
}

TEST_F(FirstStartTest, ABankSavedAsKoruDotPbkComesBackAtTheNextStart) {
  // A bank saved under the name Save As used to propose, and a profile that
  // names no recent file.
  fs::create_directories(RunFolder());
  std::vector<uint8_t> saved(kPatchbankFileSize);
  std::vector<PatchRecord> records(kPatches);
  for (int i = 0; i < kPatches; ++i) InitPatch(records[size_t(i)], i);
  std::strcpy(records[0].name, "My own bank");
  std::memcpy(saved.data(), records.data(), saved.size());
  WriteBytes(RunFolder() + "/KORU.pbk", saved);
  WriteBytes(Profile(), {});

  StartAsMakeRunDoes();
  QuitAfterTheFirstBox();
  EXPECT_EQ(Lines(Log()), std::vector<std::string>{kPortWarningLine});
  const std::string bank = fs::canonical(RunFolder()).string() + "/KORU.pbk";
  EXPECT_NE(Text(Profile()).find("File1=" + bank + "\n"), std::string::npos) << Text(Profile());
  // No starter bank was put beside it, and the user's bank is unchanged.
  EXPECT_FALSE(fs::exists(RunFolder() + "/KORU.PBK"));
  EXPECT_EQ(ReadBytes(RunFolder() + "/KORU.pbk"), saved);
}

}  // namespace
