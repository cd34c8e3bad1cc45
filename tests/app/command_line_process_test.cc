// SPDX-License-Identifier: GPL-3.0-or-later
// The real koru's command line: --help and --version answer on standard
// output and end with 0 without starting anything; a command line koru
// cannot run says why on standard error and ends with 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "koru_child.h"

namespace {

namespace fs = std::filesystem;

class CommandLineProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "koru-cli-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
  }
  void TearDown() override { fs::remove_all(m_folder); }
  // Nothing but koru's two output files: no koru.cfg, no profile.
  bool NothingWritten() const {
    for (const auto& entry : fs::recursive_directory_iterator(m_folder)) {
      const std::string name = entry.path().filename().string();
      if (name != "koru.out" && name != "koru.err") return false;
    }
    return true;
  }
  fs::path m_folder;
};

TEST_F(CommandLineProcessTest, HelpAndVersionAnswerAndEndWithoutStarting) {
  const CKoruRun help = RunKoru({"--help"}, m_folder, {"KORU_MIDI=loopback"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: koru [OPTION]... [PATCHBANK]\n", 0), 0u) << help.output;
  EXPECT_EQ(help.error, "");
  const CKoruRun version = RunKoru({"--version"}, m_folder, {"KORU_MIDI=loopback"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("koru " KORU_VERSION "\nLicence GPL-3.0-or-later: ", 0), 0u)
      << version.output;
  EXPECT_TRUE(NothingWritten());
}

TEST_F(CommandLineProcessTest, ACommandLineThatCannotRunEndsWithStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::vector<Case> cases{
      {{"--bogus"}, "koru: unknown option '--bogus'\n"},
      {{"--headless", "--frobnicate", "x.pbk"}, "koru: unknown option '--frobnicate'\n"},
      {{"one.pbk", "two.pbk"}, "koru: only one patchbank can be opened ('one.pbk' and 'two.pbk')\n"},
      {{"--name"}, "koru: option '--name' needs a value\n"},
  };
  for (const Case& c : cases) {
    const CKoruRun run = RunKoru(c.arguments, m_folder, {"KORU_MIDI=loopback"});
    EXPECT_EQ(run.status, 2) << c.error;
    EXPECT_EQ(run.error, c.error + "Try 'koru --help' for more information.\n");
    EXPECT_EQ(run.output, "");
  }
  EXPECT_TRUE(NothingWritten());
}

}  // namespace
