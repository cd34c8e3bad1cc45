// SPDX-License-Identifier: GPL-3.0-or-later
// The user's data folder of --data-folder: where it lies by the XDG rules,
// made and given the example bank once, never over the user's own bank; and
// the path check that keeps KORU out of its installation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.h"
#include "file_bytes.h"
#include "patchbank_file.h"
#include "starter_bank.h"
#include "temp_folder.h"
#include "user_folders.h"

namespace fs = std::filesystem;

namespace {

// Sets or (nullptr) removes an environment variable for the test's life.
class CEnvironment {
 public:
  CEnvironment(const char* name, const char* value) : m_name(name) {
    // The old value is copied into a string before the change, because setenv or unsetenv may
    // invalidate the pointer that getenv returned. m_had keeps "set but empty" apart from "not
    // set", which m_old alone could not.
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // A variable that was not set before is removed again instead of being left empty.
  ~CEnvironment() { m_had ? setenv(m_name, m_old.c_str(), 1) : unsetenv(m_name); }

 private:
  // Holds just the pointer, so the name must outlive the object; the string literals passed below
  // do.
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

TEST(UserDataFolder, FollowsTheXdgRules) {
  struct Case {
    const char* dataHome;
    const char* home;
    std::string expected;
  };
  // An empty XDG_DATA_HOME counts as unset and falls back to HOME, as does the relative "data".
  // With neither variable set there is no place for the folder, and the result is an empty string.
  const std::vector<Case> cases{
      {"/data", "/home/ann", "/data/koru"},
      {nullptr, "/home/ann", "/home/ann/.local/share/koru"},
      {"", "/home/ann", "/home/ann/.local/share/koru"},
      {"data", "/home/ann", "/home/ann/.local/share/koru"},  // not absolute: ignored
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // Both variables are restored at the end of each pass, so a case cannot see the values of the
    // one before.
    CEnvironment data("XDG_DATA_HOME", c.dataHome);
    CEnvironment home("HOME", c.home);
    EXPECT_EQ(UserDataFolder(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
  }
}

class DataFolderTest : public ::testing::Test {
 protected:
  // Must stay declared before m_example, whose initializer calls m_temp.File().
  CTempFolder m_temp{"koru-data-folder"};
  const std::string m_example = m_temp.File("example.pbk");
  // The edited bank below is made with 9 instead of 7, so a bank that was wrongly overwritten
  // shows in the comparison.
  const std::vector<uint8_t> m_bank = PatternBytes(174080, 7);
  void SetUp() override { WriteBytes(m_example, m_bank); }
};

TEST_F(DataFolderTest, TheFirstStartMakesTheFolderWithACopyOfTheExample) {
  // Nothing here makes "share", so the call has to create the parent folder as well.
  const std::string folder = m_temp.File("share/koru");
  std::string note;
  ASSERT_TRUE(PrepareDataFolder(folder, m_example, note)) << note;
  EXPECT_TRUE(note.empty()) << note;
  EXPECT_EQ(ReadBytes(folder + "/KORU.PBK"), m_bank);
  EXPECT_EQ(ReadBytes(m_example), m_bank);  // the installation's stays as it was
}

TEST_F(DataFolderTest, TheUsersOwnBankIsNeverReplaced) {
  const std::string folder = m_temp.File("koru");
  std::string note;
  ASSERT_TRUE(PrepareDataFolder(folder, m_example, note));
  const std::vector<uint8_t> edited = PatternBytes(174080, 9);
  WriteBytes(folder + "/KORU.PBK", edited);
  // Stands for a later start: the folder and its bank are there already, so the call must succeed
  // and leave the edited bytes alone.
  ASSERT_TRUE(PrepareDataFolder(folder, m_example, note));
  EXPECT_EQ(ReadBytes(folder + "/KORU.PBK"), edited);
  // Saved under another case of the name: kept, and no second bank added.
  const std::string other = m_temp.File("other");
  fs::create_directories(other);
  WriteBytes(other + "/koru.pbk", edited);
  ASSERT_TRUE(PrepareDataFolder(other, m_example, note));
  // This check relies on a file system that tells upper from lower case; otherwise koru.pbk itself
  // would be found under this name.
  EXPECT_FALSE(Exists(other + "/KORU.PBK"));
  EXPECT_EQ(ReadBytes(other + "/koru.pbk"), edited);
}

TEST_F(DataFolderTest, WithoutAnExampleTheFolderGetsTheStarterBank) {
  std::vector<PatchRecord> records(kPatches);
  PatchPointers pointers{};
  // The pointers refer to elements of records, which therefore must not be resized until the bank
  // is written.
  for (int i = 0; i < kPatches; ++i) pointers[size_t(i)] = &records[size_t(i)];
  MakeStarterBank(pointers);
  const std::string starter = m_temp.File("starter.pbk");
  ASSERT_EQ(WritePatchbankFile(starter, pointers), FileError::kNone);
  // Two ways to have no example: a path where no file lies, and an empty path.
  for (const std::string& example : {m_temp.File("missing.pbk"), std::string()}) {
    // A folder of its own for each pass; in a shared one the second pass would find the first
    // one's bank, keep it and prove nothing.
    const std::string folder = m_temp.File(example.empty() ? "koru2" : "koru");
    std::string note;
    ASSERT_TRUE(PrepareDataFolder(folder, example, note));
    EXPECT_TRUE(note.empty()) << note;
    EXPECT_EQ(ReadBytes(folder + "/KORU.PBK"), ReadBytes(starter));
  }
}

TEST_F(DataFolderTest, AFileInTheWayIsToldNotUsed) {
  WriteBytes(m_temp.File("koru"), {1, 2, 3});
  std::string note;
  EXPECT_FALSE(PrepareDataFolder(m_temp.File("koru"), m_example, note));
  // The note must name the path in the way, so that the user can tell which file to move.
  EXPECT_NE(note.find(m_temp.File("koru")), std::string::npos) << note;
  EXPECT_EQ(ReadBytes(m_temp.File("koru")), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(InstallationCheck, APathIsInsideOnlyBelowTheFolderItself) {
  CTempFolder temp("koru-inside");
  const std::string install = temp.File("usr/share/koru");
  fs::create_directories(install);
  // koru2 begins with the same letters as koru, so a plain comparison of string prefixes would
  // wrongly take it as inside.
  fs::create_directories(temp.File("usr/share/koru2"));
  fs::create_directories(temp.File("home"));
  fs::create_symlink(install, temp.File("home/link"));
  struct Case {
    std::string path;
    bool inside;
  };
  // Paths are judged by where they lead: koru/../KORU.PBK ends in usr/share and is outside, while
  // koru2/../koru/KORU.PBK comes back into the folder and is inside.
  const std::vector<Case> cases{
      {install + "/KORU.PBK", true},
      {install, true},
      {install + "/", true},
      {install + "/sub/new.pbk", true},  // does not exist yet
      {temp.File("usr/share/koru2/KORU.PBK"), false},
      {temp.File("usr/share/KORU.PBK"), false},
      {install + "/../KORU.PBK", false},
      {temp.File("usr/share/koru2/../koru/KORU.PBK"), true},
      {temp.File("home/link/KORU.PBK"), true},  // through a link
      {temp.File("home/KORU.PBK"), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInsideFolder(c.path, install), c.inside) << c.path;
  EXPECT_FALSE(IsInsideFolder(install + "/KORU.PBK", ""));  // no installation known
}

TEST(InstallationCheck, ARelativePathIsJudgedFromTheCurrentFolder) {
  CTempFolder temp("koru-inside");
  // The current folder belongs to the whole process, so it is saved here and put back before temp
  // is destroyed. The checks between are EXPECTs, which do not leave the test early and skip that
  // step.
  const fs::path old = fs::current_path();
  fs::current_path(temp.Path());
  EXPECT_TRUE(IsInsideFolder("KORU.PBK", temp.Path()));
  EXPECT_FALSE(IsInsideFolder("../KORU.PBK", temp.Path()));
  fs::current_path(old);
}

TEST(DataFolderOption, IsAcceptedBeforeAndAfterTheBank) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--data-folder"},
                                                    {"--data-folder", "--headless", "live.pbk"},
                                                    {"live.pbk", "--data-folder"}}) {
    const CCommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ(line.action, CCommandLine::Action::kRun) << line.error;
    EXPECT_TRUE(line.dataFolder);
  }
  EXPECT_FALSE(ParseCommandLine({"live.pbk"}).dataFolder);
  // The option is a plain switch, so a value attached with "=" is an error and not ignored.
  EXPECT_EQ(ParseCommandLine({"--data-folder=x"}).error, "option '--data-folder' takes no value");
  EXPECT_NE(HelpText().find("--data-folder"), std::string::npos);
}

}  // namespace
