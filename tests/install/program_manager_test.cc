// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "medium_fixture.h"

namespace {

// Sends bracketed command texts to CProgramManager and checks its results and the entry files it
// leaves. Folders places the three target folders below a temporary root, and Entries lists what a
// group then contains. Connect must succeed before Execute does anything.
class ProgramManagerTest : public ::testing::Test {
 protected:
  ProgramManagerFolders Folders() const {
    return {m_root.Path() + "/applications", m_root.Path() + "/desktop-directories",
            m_root.Path() + "/merged"};
  }
  std::vector<std::string> Entries(const std::string& group) const {
    std::vector<std::string> names;
    const std::string folder = Folders().applicationsDir + "/" + group;
    // A missing folder gives the same empty list as an empty one. The names are sorted later
    // because directory iteration has no fixed order.
    if (!std::filesystem::is_directory(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  CTempFolder m_root;
};

TEST_F(ProgramManagerTest, NothingRunsBeforeTheConversationIsConnected) {
  CProgramManager manager(Folders());
  EXPECT_FALSE(manager.Execute("[CreateGroup(G)]"));
  EXPECT_FALSE(std::filesystem::exists(Folders().applicationsDir));
}

TEST_F(ProgramManagerTest, CommandsRunInOrderUntilOneFails) {
  struct Case {
    const char* text;
    bool result;
    std::vector<std::string> entries;  // in the folder of group "g"
  };
  // Row one takes the missing item name from the command, so /bin/b gives b.desktop; row two shows
  // that the case of command names does not matter. In the last row even the valid AddItem leaves
  // no entry, so an unclosed quote must stop the text before its items are written.
  const std::vector<Case> cases = {
      {"[CreateGroup(G,G.GRP)][AddItem(/bin/a,A)][AddItem(/bin/b)]", true, {"a.desktop", "b.desktop"}},
      {"[createGroup(G)][SHOWGROUP(G,1)][additem(/bin/a,A)]", true, {"a.desktop"}},
      {"[AddItem(/bin/a,A)][CreateGroup(G)]", false, {}},
      {"[CreateGroup(G)][ShowGroup(Other,1)][AddItem(/bin/a,A)]", false, {}},
      {"[CreateGroup(G)][Explode(x)][AddItem(/bin/a,A)]", false, {}},
      {"[CreateGroup(G)][AddItem(\"/bin/a;rm\",A)][AddItem(/bin/b,B)]", false, {}},
      {"[CreateGroup(G)][AddItem(/bin/a,A)][AddItem(\"open)]", false, {}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(m_root.Path() + "/applications");
    CProgramManager manager(Folders());
    ASSERT_TRUE(manager.Connect());
    EXPECT_EQ(manager.Execute(c.text), c.result) << c.text;
    EXPECT_EQ(Entries("g"), c.entries) << c.text;
  }
}

TEST_F(ProgramManagerTest, ItemOfTheSameNameIsReplaced) {
  CProgramManager manager(Folders());
  ASSERT_TRUE(manager.Connect());
  ASSERT_TRUE(manager.Execute("[CreateGroup(G)][AddItem(/bin/old,Item)]"));
  ASSERT_TRUE(manager.Execute("[CreateGroup(G)][AddItem(/bin/new,Item)]"));
  EXPECT_EQ(Entries("g"), std::vector<std::string>{"item.desktop"});
  const Bytes entry = ReadBytes(Folders().applicationsDir + "/g/item.desktop");
  // The newlines on both sides make this match the whole line.
  EXPECT_NE(std::string(entry.begin(), entry.end()).find("\nExec=/bin/new\n"), std::string::npos);
}

TEST_F(ProgramManagerTest, NamesOfFilesAreMadeOfLettersAndDigits) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"MIDI - Controller", "midi-controller"},
      {"Edit KORU.INI", "edit-koru-ini"},
      {"../../etc/passwd", "etc-passwd"},
      {"", "item"},
      {"\xc3\xa4rger", "rger"},
      {"--", "item"},
  };
  // Other characters act as separators: " - " becomes one dash, and none remains at either end.
  // Bytes outside ASCII are dropped, and a name with nothing left becomes "item".
  for (const auto& [text, name] : cases) EXPECT_EQ(MenuFileName(text), name) << text;
}

}  // namespace
