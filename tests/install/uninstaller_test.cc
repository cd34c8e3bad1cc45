// SPDX-License-Identifier: GPL-3.0-or-later
// Install, then uninstall: what the installer put in place goes, the user's
// files stay unless asked for, another installation's menu is left alone.
#include "uninstaller.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "copy_table.h"
#include "installer.h"
#include "medium_fixture.h"

namespace {

namespace fs = std::filesystem;

// Installs with the real CInstaller before most tests, so the uninstaller meets the files and menu
// that an installation actually leaves. The path helpers sort them into three groups: program
// files that must go, menu files that go only with their own installation, and user files that
// stay unless everything is asked for.
class UninstallerTest : public ::testing::Test {
 protected:
  void Install(const std::string& programDir) {
    CInstaller installer(m_medium.Locations(), [](int, int, const std::string&) {});
    const InstallResult result = installer.InstallFiles(programDir);
    // A failed ASSERT leaves only this helper, and the calling test goes on. The menu must be
    // registered too, because later checks depend on it.
    ASSERT_TRUE(result.failed.empty());
    ASSERT_TRUE(result.groupRegistered);
  }
  UninstallResult Uninstall(const std::string& programDir, bool everything) const {
    return CUninstaller(m_medium.Locations()).Uninstall(programDir, everything);
  }
  std::string ProgramDir(const char* name = "KORU20") const { return m_home.Home() + "/" + name; }
  std::string Group() const { return m_home.ApplicationsDir() + "/koru"; }
  std::vector<std::string> ProgramFiles(const std::string& programDir) const {
    std::vector<std::string> files;
    for (const CopyStep& step : kCopyTable) {
      // Rows with another rule are files the user may have changed, so they do not belong to what
      // an uninstall must remove.
      if (step.rule != CopyRule::kAlways) continue;
      files.push_back((step.destination == CopyDestination::kIconDir ? m_home.IconsDir() : programDir) + "/" +
                      step.name);
    }
    return files;
  }
  std::vector<std::string> MenuFiles() const {
    return {Group(), m_home.DataHome() + "/desktop-directories/koru.directory",
            m_home.ConfigHome() + "/menus/applications-merged/koru.menu"};
  }
  std::vector<std::string> UserFiles(const std::string& programDir) const {
    // The order matters, as one test compares this list directly with result.kept. The installer
    // does not create koru.cfg, so a test that expects it has to write it first.
    return {m_home.SettingsDir() + "/KORU.INI", programDir + "/KORU.PBK", programDir + "/koru.cfg"};
  }

  CTestHome m_home;
  CTestMedium m_medium;
};

TEST_F(UninstallerTest, RemovesTheProgramAndTheMenuAndKeepsTheUsersFiles) {
  Install(ProgramDir());
  WriteBytes(ProgramDir() + "/koru.cfg", Bytes(2070, 1));    // written by koru at its exit
  WriteBytes(ProgramDir() + "/live.pbk", Bytes(174080, 2));  // a bank the user saved
  // Read before the uninstall, so the comparison shows that the bank is unchanged and not merely
  // present.
  const Bytes bank = ReadBytes(ProgramDir() + "/KORU.PBK");

  const UninstallResult result = Uninstall(ProgramDir(), false);
  EXPECT_TRUE(result.failed.empty());
  for (const std::string& file : ProgramFiles(ProgramDir())) EXPECT_FALSE(Exists(file)) << file;
  for (const std::string& file : MenuFiles()) EXPECT_FALSE(Exists(file)) << file;
  // The list names only the known user files; live.pbk stays as well but is not reported.
  EXPECT_EQ(result.kept, UserFiles(ProgramDir()));
  EXPECT_EQ(ReadBytes(ProgramDir() + "/KORU.PBK"), bank);
  EXPECT_EQ(ReadBytes(ProgramDir() + "/koru.cfg"), Bytes(2070, 1));
  EXPECT_EQ(ReadBytes(m_home.SettingsDir() + "/KORU.INI"), m_medium.Contents().at("KORU.INI"));
  EXPECT_TRUE(Exists(ProgramDir() + "/live.pbk"));
  // The shared folders of the desktop stay.
  EXPECT_TRUE(fs::is_directory(m_home.ApplicationsDir()));
  EXPECT_TRUE(fs::is_directory(m_home.IconsDir()));
}

TEST_F(UninstallerTest, AskedForItAlsoRemovesTheUsersFilesAndTheEmptyFolders) {
  Install(ProgramDir());
  WriteBytes(ProgramDir() + "/koru.cfg", Bytes(2070, 1));
  const UninstallResult result = Uninstall(ProgramDir(), true);
  EXPECT_TRUE(result.failed.empty());
  EXPECT_TRUE(result.kept.empty());
  for (const std::string& file : UserFiles(ProgramDir())) EXPECT_FALSE(Exists(file)) << file;
  // Both folders can go because nothing else is in them once the user's files are removed.
  EXPECT_FALSE(Exists(ProgramDir()));
  EXPECT_FALSE(Exists(m_home.SettingsDir()));
  EXPECT_NE(std::find(result.removed.begin(), result.removed.end(), ProgramDir()), result.removed.end());
}

TEST_F(UninstallerTest, AnotherFileOfTheUserKeepsTheProgramFolder) {
  Install(ProgramDir());
  // This file is on no list of the uninstaller, so it stays and keeps the folder from being empty.
  // That is not counted as a failure.
  WriteBytes(ProgramDir() + "/BANK.B32", Bytes(10, 3));  // kept by the migration tools
  EXPECT_TRUE(Uninstall(ProgramDir(), true).failed.empty());
  EXPECT_TRUE(Exists(ProgramDir() + "/BANK.B32"));
  EXPECT_FALSE(Exists(ProgramDir() + "/KORU.PBK"));
}

TEST_F(UninstallerTest, TheMenuOfAnotherInstallationIsLeftAlone) {
  Install(ProgramDir("OLD"));
  // Both installations write the same menu and icon paths, so the second takes them over from the
  // first.
  Install(ProgramDir("NEW"));  // the menu now starts NEW
  const UninstallResult result = Uninstall(ProgramDir("OLD"), false);
  EXPECT_TRUE(result.otherMenuKept);
  // The icon stays with the menu that shows it.
  for (const std::string& file : ProgramFiles(ProgramDir("OLD")))
    EXPECT_EQ(Exists(file), file.find("/icons/") != std::string::npos) << file;
  // The uninstall of OLD must recognise that these files start another program directory and leave
  // all of them in place.
  for (const std::string& file : MenuFiles()) EXPECT_TRUE(Exists(file)) << file;
  EXPECT_TRUE(Exists(ProgramDir("NEW") + "/koru"));
}

// Files that are already absent are neither removed nor failed, so an uninstall can be run without
// an installation.
TEST_F(UninstallerTest, NothingInstalledIsNothingToDo) {
  const UninstallResult result = Uninstall(ProgramDir(), false);
  EXPECT_TRUE(result.removed.empty());
  EXPECT_TRUE(result.failed.empty());
  EXPECT_FALSE(result.otherMenuKept);
}

TEST_F(UninstallerTest, InstallingAgainAfterwardsKeepsTheUsersBank) {
  Install(ProgramDir());
  // A bank with other bytes than the one on the medium, so a second installation that overwrote it
  // would be noticed.
  WriteBytes(ProgramDir() + "/KORU.PBK", Bytes(174080, 9));
  Uninstall(ProgramDir(), false);
  Install(ProgramDir());
  EXPECT_EQ(ReadBytes(ProgramDir() + "/KORU.PBK"), Bytes(174080, 9));
  EXPECT_EQ(ReadBytes(ProgramDir() + "/koru"), m_medium.Contents().at("koru"));
}

#ifdef KORU_UNINSTALL_BINARY
// The uninstall program as a script or the user runs it without a window.
TEST_F(UninstallerTest, TheUninstallCommandRemovesAndSaysWhatItDid) {
  Install(ProgramDir());
  const std::string command =
      std::string("'") + KORU_UNINSTALL_BINARY + "' --yes '" + ProgramDir() + "' 2>&1";
  // The child process inherits the environment and so works in the temporary home. Its error
  // output is joined to the pipe and appears in the failure messages.
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  // Reads until the pipe is empty, so the command can finish writing before pclose waits for it.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = ::pclose(pipe);
  // pclose gives a wait status, from which an exit code can be taken only if the process ended
  // normally.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  // The newline ends the match at the full path, so a longer name beginning with koru does not
  // count.
  EXPECT_NE(output.find("removed " + ProgramDir() + "/koru\n"), std::string::npos) << output;
  EXPECT_NE(output.find("kept " + ProgramDir() + "/KORU.PBK\n"), std::string::npos) << output;
  EXPECT_FALSE(Exists(ProgramDir() + "/koru"));
  EXPECT_FALSE(Exists(Group()));
  EXPECT_TRUE(Exists(ProgramDir() + "/KORU.PBK"));
}
#endif

}  // namespace
