// SPDX-License-Identifier: GPL-3.0-or-later
#include "installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "copy_table.h"
#include "medium_fixture.h"

namespace {

// Runs CInstaller from a small medium into a temporary home and checks the files, the menu
// entries, the returned result and the texts drawn on the way. Install passes a callback that
// records each text with its position as a Drawn, and the tests compare the whole list or its last
// entry. Destination turns a row of kCopyTable into the path it is installed to, so many checks
// simply walk the table. The temporary home must be in place before Install, which reads the
// locations from the environment.
struct Drawn {
  int x, y;
  std::string text;
  bool operator==(const Drawn&) const = default;
};

// GoogleTest finds this operator through the namespace of Drawn and uses it in failure messages,
// for example 40,10 'Please wait !'.
std::ostream& operator<<(std::ostream& out, const Drawn& d) {
  return out << d.x << "," << d.y << " '" << d.text << "'";
}

std::string ReadText(const std::string& path) {
  const Bytes bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

class InstallerTest : public ::testing::Test {
 protected:
  InstallResult Install(const std::string& dir) {
    // Some tests install twice; clearing first leaves only the texts of the latest run in m_drawn.
    m_drawn.clear();
    CInstaller installer(m_medium.Locations(), [this](int x, int y, const std::string& text) {
      m_drawn.push_back({x, y, text});
    });
    return installer.InstallFiles(dir);
  }
  std::string ProgramDir() const { return m_home.Home() + "/KORU20"; }
  std::string Destination(const CopyStep& step, const std::string& programDir) const {
    // There is no default case, so a compiler can warn about a new destination that is not
    // handled. The settings case leaves the switch and takes the return at the end.
    switch (step.destination) {
      case CopyDestination::kProgramDir:
        return programDir + "/" + step.name;
      case CopyDestination::kIconDir:
        return m_home.IconsDir() + "/" + step.name;
      case CopyDestination::kSettingsDir:
        break;
    }
    return m_home.SettingsDir() + "/" + step.name;
  }
  // The expected bytes are the expanded ones. A table row whose name the medium lacks makes at()
  // throw, so a new row needs an entry in CTestMedium too.
  void ExpectEveryFileInstalled(const std::string& programDir) const {
    for (const CopyStep& step : kCopyTable)
      EXPECT_EQ(ReadBytes(Destination(step, programDir)), m_medium.Contents().at(step.name)) << step.name;
  }
  std::string Entry(const char* file) const { return ReadText(m_home.ApplicationsDir() + "/koru/" + file); }
  // back() on an empty vector is undefined, so a run that drew nothing gives an empty string.
  std::string LastText() const { return m_drawn.empty() ? std::string() : m_drawn.back().text; }

  // Members are built in this order and destroyed in reverse, so the redirected environment
  // outlasts the medium.
  CTestHome m_home;
  CTestMedium m_medium;
  std::vector<Drawn> m_drawn;
};

TEST_F(InstallerTest, FreshInstallCopiesAndExpandsEveryFileAndDrawsItsProgress) {
  const InstallResult result = Install(ProgramDir());
  EXPECT_FALSE(result.refused);
  EXPECT_TRUE(result.failed.empty());
  EXPECT_TRUE(result.groupRegistered);
  ExpectEveryFileInstalled(ProgramDir());

  // One text is expected per table row, in table order, between the directory text and the final
  // one. Comparing the whole list also rules out extra texts; trailing spaces count.
  std::vector<Drawn> expected = {{40, 10, "Please wait !"}, {40, 50, "Creating directory  "}};
  for (const CopyStep& step : kCopyTable) expected.push_back({40, 50, ProgressText(step)});
  expected.push_back({40, 50, "Installation done.  "});
  EXPECT_EQ(m_drawn, expected);
  EXPECT_EQ(ProgressText(kCopyTable[0]), "Copy KORU.INI            ");
}

TEST_F(InstallerTest, ProgramKeepsItsExecutePermission) {
  Install(ProgramDir());
  struct stat info {};
  ASSERT_EQ(::stat((ProgramDir() + "/koru").c_str(), &info), 0);
  // The mask drops the file type bits. The medium gives this file mode 0755, and the installed
  // copy must have the same.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST_F(InstallerTest, FreshInstallWritesTheItemsOfTheGroupWithTheIcon) {
  Install(ProgramDir());
  const std::string programDir = ProgramDir();
  const std::string settingsDir = m_home.SettingsDir();
  // An empty path stands for an entry without a Path line; of the five items only the controller
  // has one.
  struct ItemCase {
    const char* file;
    std::string name, exec, path;
  };
  const std::vector<ItemCase> items = {
      {"midi-controller.desktop", "MIDI - Controller", programDir + "/koru", programDir},
      {"owner-manual.desktop", "Owner manual", "xdg-open " + programDir + "/KORU.HLP", ""},
      {"read-me.desktop", "read me", "xdg-open " + programDir + "/README.ASC", ""},
      {"edit-koru-ini.desktop", "Edit KORU.INI", "xdg-open " + settingsDir + "/KORU.INI", ""},
      {"uninstall-koru.desktop", "Uninstall KORU", programDir + "/uninstall", ""},
  };
  for (const ItemCase& item : items) {
    std::string expected = "[Desktop Entry]\nVersion=1.4\nType=Application\nName=" + item.name +
                           "\nIcon=koru\nExec=" + item.exec + "\n" +
                           (item.path.empty() ? "" : "Path=" + item.path + "\n") +
                           "Terminal=false\nCategories=X-ProgramGroup-koru;\n";
    EXPECT_EQ(Entry(item.file), expected) << item.file;
  }
  // The loop above would not notice an additional entry, so the number of files is checked as
  // well.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_home.ApplicationsDir() + "/koru"), {}), 5);
  EXPECT_EQ(ReadText(m_home.DataHome() + "/desktop-directories/koru.directory"),
            "[Desktop Entry]\nVersion=1.4\nType=Directory\nName=KORU - MIDI Master\nIcon=koru\n");
  // The icon the entries name, in the icon theme every desktop looks in.
  EXPECT_EQ(ReadBytes(m_home.IconsDir() + "/koru.svg"), m_medium.Contents().at("koru.svg"));
  EXPECT_NE(ReadText(m_home.ConfigHome() + "/menus/applications-merged/koru.menu")
                .find("<Name>KORU - MIDI Master</Name>"),
            std::string::npos);
}

TEST_F(InstallerTest, ReinstallKeepsSettingsAndPatchbankAndReplacesTheRest) {
  Install(ProgramDir());
  const Bytes mine = {'m', 'i', 'n', 'e'};
  // These four bytes differ from every file on the medium, so afterwards each file shows whether
  // it was kept or replaced.
  for (const CopyStep& step : kCopyTable) WriteBytes(Destination(step, ProgramDir()), mine);
  const InstallResult result = Install(ProgramDir());
  EXPECT_TRUE(result.failed.empty());
  for (const CopyStep& step : kCopyTable) {
    // Rows marked kOnlyIfMissing keep the changed bytes, while all others must be back to the
    // bytes of the medium.
    const Bytes expected = step.rule == CopyRule::kOnlyIfMissing ? mine : m_medium.Contents().at(step.name);
    EXPECT_EQ(ReadBytes(Destination(step, ProgramDir())), expected) << step.name;
  }
  EXPECT_EQ(LastText(), kDoneText);
}

TEST_F(InstallerTest, ExistingProgramDirectoryIsUsedUnchanged) {
  // Mode 0750 passes the common umask 022 unchanged. Finding it again afterwards shows that the
  // installer neither recreated the directory nor reset its mode.
  ASSERT_EQ(::mkdir(ProgramDir().c_str(), 0750), 0);
  WriteBytes(ProgramDir() + "/my-bank.pbk", {1, 2, 3});
  Install(ProgramDir());
  struct stat info {};
  ASSERT_EQ(::stat(ProgramDir().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0750u);
  EXPECT_EQ(ReadBytes(ProgramDir() + "/my-bank.pbk"), (Bytes{1, 2, 3}));
  ExpectEveryFileInstalled(ProgramDir());
}

TEST_F(InstallerTest, OnlyTheLastLevelOfAMissingDirectoryIsCreated) {
  const std::string deep = m_home.Home() + "/missing/KORU20";
  const InstallResult result = Install(deep);
  EXPECT_FALSE(Exists(m_home.Home() + "/missing"));
  // Everything bound for the program directory failed, and the window says so.
  std::vector<std::string> expected;
  // Failures are reported in table order, so the expected list is built by walking the table. The
  // literal text below follows the same order and has to change with the program directory rows.
  for (const CopyStep& step : kCopyTable)
    if (step.destination == CopyDestination::kProgramDir) expected.push_back(step.name);
  EXPECT_EQ(result.failed, expected);
  EXPECT_EQ(LastText(),
            "Not copied: koru, KORU.HLP, KORU.PBK, liblivefilter.so, libkoruplatform.so, libkorufiles.so, "
            "README.ASC, "
            "uninstall  ");
  // The settings file goes to another folder, so the missing program directory must not stop its
  // copy.
  EXPECT_EQ(ReadBytes(m_home.SettingsDir() + "/KORU.INI"), m_medium.Contents().at("KORU.INI"));
}

TEST_F(InstallerTest, FileThatCannotBeWrittenIsNamedAndTheOthersAreCopied) {
  ASSERT_EQ(::mkdir(ProgramDir().c_str(), 0755), 0);
  // A directory with the name of the file blocks the write for every user, while the other files
  // can still be copied.
  ASSERT_EQ(::mkdir((ProgramDir() + "/README.ASC").c_str(), 0755), 0);
  const InstallResult result = Install(ProgramDir());
  EXPECT_EQ(result.failed, std::vector<std::string>{"README.ASC"});
  EXPECT_EQ(LastText(), "Not copied: README.ASC  ");
  EXPECT_EQ(ReadBytes(ProgramDir() + "/koru"), m_medium.Contents().at("koru"));
}

TEST_F(InstallerTest, MissingSourceIsNamed) {
  std::filesystem::remove(m_medium.Path() + "/KORU.HLP");
  const InstallResult result = Install(ProgramDir());
  EXPECT_EQ(result.failed, std::vector<std::string>{"KORU.HLP"});
  // A source that cannot be read must not leave an empty or partial file behind.
  EXPECT_FALSE(Exists(ProgramDir() + "/KORU.HLP"));
}

TEST_F(InstallerTest, UnwritableApplicationsFolderDrawsNotAvailAndStillCopiesEveryFile) {
  std::filesystem::create_directories(m_home.DataHome());
  // A file where the folder should be stops every user, root included.
  WriteBytes(m_home.ApplicationsDir(), {});
  const InstallResult result = Install(ProgramDir());
  EXPECT_FALSE(result.groupRegistered);
  EXPECT_TRUE(result.failed.empty());
  ExpectEveryFileInstalled(ProgramDir());
  // Searched for in the whole list because it is not the last text: the installation still ends
  // with the done text.
  EXPECT_NE(std::find(m_drawn.begin(), m_drawn.end(), Drawn{40, 70, "PROGMAN.EXE : DDE not avail !"}),
            m_drawn.end());
  EXPECT_EQ(LastText(), kDoneText);
}

TEST_F(InstallerTest, RelativeDirectoryIsTakenFromTheCurrentDirectory) {
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(m_home.Home());
  Install("KORU20");
  // The current directory belongs to the whole process, so it is put back before the checks and
  // the later tests.
  std::filesystem::current_path(old);
  ExpectEveryFileInstalled(ProgramDir());
  // A menu starts programs from a directory of its own choosing, so the entry must hold the
  // absolute path even though a relative one was given.
  EXPECT_NE(Entry("midi-controller.desktop").find("\nExec=" + ProgramDir() + "/koru\n"), std::string::npos);
}

// The longest destination is the directory, a slash, "libkoruplatform.so"
// and the terminating zero: 260 bytes at most.
TEST_F(InstallerTest, DirectoryTooLongForThePathBufferIsRefusedBeforeAnythingIsDone) {
  const std::string base = m_home.Home() + "/";
  // Keeps the subtraction below from wrapping, as size_t is unsigned.
  ASSERT_LT(base.size(), 200u);
  // 240 bytes of directory, 1 slash, 18 for the longest name and 1 for the zero make exactly 260.
  // One more k makes 261, which must be refused.
  const std::string longest = base + std::string(240 - base.size(), 'k');
  const std::string tooLong = longest + "k";

  // The refused run comes first, while the home is still untouched; after the second installation
  // the settings and menu folders would exist anyway.
  const InstallResult refused = Install(tooLong);
  EXPECT_TRUE(refused.refused);
  EXPECT_EQ(m_drawn, (std::vector<Drawn>{{40, 50, "Directory name too long !"}}));
  EXPECT_FALSE(Exists(tooLong));
  EXPECT_FALSE(Exists(m_home.SettingsDir()));
  EXPECT_FALSE(Exists(m_home.ApplicationsDir()));

  const InstallResult fits = Install(longest);
  EXPECT_FALSE(fits.refused);
  EXPECT_TRUE(fits.failed.empty());
  ExpectEveryFileInstalled(longest);
}

}  // namespace
