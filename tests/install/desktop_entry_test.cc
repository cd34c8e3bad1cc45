// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "command_text.h"
#include "desktop_entry.h"
#include "exec_line.h"
#include "group_commands.h"

namespace {

// Checks the texts that describe an installed program to the desktop: Exec lines, desktop and
// directory entries, a menu layout, and the bracketed commands that create a program group. Each
// format has its own escaping, and they nest: a command line is first joined under the Exec rules
// and then becomes one quoted argument of an AddItem command. The tests therefore compare exact
// texts for single steps and use the parsers to undo the writers for whole round trips. The last
// test runs the full path from a hostile directory name back to the plain arguments.
struct TextCase {
  std::string in;
  std::string out;
};

// Quoting and percent doubling are separate steps. A percent sign alone is doubled without quotes,
// so /100% gives /100%%, and only the blank and semicolon in the next row bring the quotes. Inside
// quotes a backslash goes before a double quote, backslash, dollar sign or backquote, while an
// apostrophe forces quotes but stays as it is.
TEST(ExecLineTest, ArgumentsAreQuotedOnlyWhenTheyMustBe) {
  const std::vector<TextCase> cases = {
      {"/home/ann/KORU20/koru", "/home/ann/KORU20/koru"},
      {"xdg-open", "xdg-open"},
      {"", "\"\""},
      {"/a b/koru", "\"/a b/koru\""},
      {"/a\"b", "\"/a\\\"b\""},
      {"/a\\b", "\"/a\\\\b\""},
      {"/$HOME", "\"/\\$HOME\""},
      {"/`x`", "\"/\\`x\\`\""},
      {"/100%", "/100%%"},
      {"/100% ;", "\"/100%% ;\""},
      {"/x)y]z", "\"/x)y]z\""},
      {"/it's", "\"/it's\""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(QuoteExecArgument(c.in), c.out) << c.in;
}

// Joining and splitting must be exact inverses, even for an empty argument, blanks at either end,
// tabs, line breaks and text such as %e that looks like a field code.
TEST(ExecLineTest, SplitGivesBackEveryArgumentJoined) {
  const std::vector<std::vector<std::string>> lines = {
      {"/home/ann/KORU20/koru"},
      {"xdg-open", "/tmp/My \"KORU\" (2)/KORU.HLP"},
      {"/tmp/a;b]c)d%e%%f", "", " lead", "trail ", "tab\there", "line\nbreak"},
      {"/tmp/$x`y`\\z'q'#*?~<>|&"},
  };
  for (const auto& arguments : lines) {
    std::vector<std::string> back;
    ASSERT_TRUE(SplitExecLine(JoinExecLine(arguments), back)) << JoinExecLine(arguments);
    EXPECT_EQ(back, arguments);
  }
}

// The splitter accepts only what the quoting rules could produce. Refused here are blank lines,
// bare reserved characters, a quote that opens in mid-argument or never closes, a backslash before
// an ordinary letter, and a percent sign that is not doubled, as in %f or 50%.
TEST(ExecLineTest, LinesThatBreakTheRulesAreRefused) {
  for (const std::string line :
       {"", "   ", "a;b", "a b\"c", "\"open", "koru %f", "\"a\\qb\"", "a$b", "50%"}) {
    std::vector<std::string> arguments{"old"};
    EXPECT_FALSE(SplitExecLine(line, arguments)) << line;
  }
}

// Only blanks at the ends become \s, since a reader of key files would drop them otherwise. The
// two leading blanks give \s\s, the one inside stays and the trailing one gives \s.
TEST(DesktopEntryTest, KeyFileValuesAreEscaped) {
  const std::vector<TextCase> cases = {
      {"plain", "plain"},
      {"a\\b", "a\\\\b"},
      {"one\ntwo", "one\\ntwo"},
      {"cr\rtab\t", "cr\\rtab\\t"},
      {"  both ends ", "\\s\\sboth ends\\s"},
      {"[Desktop Entry]", "[Desktop Entry]"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(EscapeKeyFileValue(c.in), c.out) << c.in;
}

TEST(DesktopEntryTest, ProgramItemNamesProgramAndWorkingDirectory) {
  const DesktopItem item{"MIDI - Controller", {"/home/ann/KORU20/koru"}, "/home/ann/KORU20", "X-Group", ""};
  // The whole text is compared, so the order of the keys counts too, as do the semicolon that ends
  // the category list and the absence of an Icon line.
  EXPECT_EQ(DesktopEntryText(item),
            "[Desktop Entry]\nVersion=1.4\nType=Application\nName=MIDI - Controller\n"
            "Exec=/home/ann/KORU20/koru\nPath=/home/ann/KORU20\nTerminal=false\nCategories=X-Group;\n");
}

TEST(DesktopEntryTest, IconIsNamedBeforeTheCommand) {
  DesktopItem item{"KORU", {"/opt/koru"}, "", "", ""};
  item.icon = "koru";
  // The search text starts and ends with a line break, so the three keys must be whole lines and
  // directly follow one another.
  EXPECT_NE(DesktopEntryText(item).find("\nName=KORU\nIcon=koru\nExec=/opt/koru\n"), std::string::npos)
      << DesktopEntryText(item);
  EXPECT_EQ(DirectoryEntryText("G", "koru"),
            "[Desktop Entry]\nVersion=1.4\nType=Directory\nName=G\nIcon=koru\n");
}

// A percent sign in the program's own path makes env the program, and the path becomes its first
// argument, quoted and with the sign doubled. The original arguments follow unchanged.
TEST(DesktopEntryTest, ProgramWithAPercentSignIsStartedThroughEnv) {
  const DesktopItem item{"x", {"/tmp/100% a/koru", "-v"}, "", "", ""};
  EXPECT_NE(DesktopEntryText(item).find("\nExec=env \"/tmp/100%% a/koru\" -v\n"), std::string::npos)
      << DesktopEntryText(item);
}

TEST(DesktopEntryTest, MenuLayoutEscapesItsNames) {
  const std::string menu = MergedMenuText("A & <B>", "a.directory", "X-A");
  EXPECT_NE(menu.find("<Name>A &amp; &lt;B&gt;</Name>"), std::string::npos) << menu;
  EXPECT_NE(menu.find("<Directory>a.directory</Directory>"), std::string::npos);
  EXPECT_NE(menu.find("<Category>X-A</Category>"), std::string::npos);
}

// Blanks around an unquoted argument are dropped, while commas and brackets inside quotes are
// plain text. The five commas after "read me" enclose four empty arguments, which makes seven in
// the third call. A command without brackets has no arguments.
TEST(CommandTextTest, ParsesCallsAndArguments) {
  std::vector<CommandCall> calls;
  ASSERT_TRUE(
      ParseCommandText("[CreateGroup(\"KORU - MIDI Master\",KORU.GRP)] [ShowGroup( KORU.GRP , 1 )]"
                       "[AddItem(\"a \\\"b\\\" \\\\c\",\"read me\",,,,,\"/x,y)\")][Reload]",
                       calls));
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].name, "CreateGroup");
  EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"KORU - MIDI Master", "KORU.GRP"}));
  EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"KORU.GRP", "1"}));
  EXPECT_EQ(calls[2].arguments,
            (std::vector<std::string>{"a \"b\" \\c", "read me", "", "", "", "", "/x,y)"}));
  EXPECT_EQ(calls[3].name, "Reload");
  EXPECT_TRUE(calls[3].arguments.empty());
}

TEST(CommandTextTest, BrokenTextsRunNothing) {
  for (const std::string text : {"[AddItem(\"open)]", "[AddItem(a\"b)]", "[ShowGroup(x)", "ShowGroup(x)",
                                 "[ShowGroup(x)]]", "[AddItem(\"\\x\")]", "[(x)]"}) {
    // The old entry shows that a failed parse empties the list. A text such as [ShowGroup(x)]]
    // begins with a complete command, yet not even that one may be left to run.
    std::vector<CommandCall> calls{{"old", {}}};
    EXPECT_FALSE(ParseCommandText(text, calls)) << text;
    EXPECT_TRUE(calls.empty());
  }
}

// A directory name may hold anything the command language or the Exec rules
// use; it must come back as exactly one argument of its own command.
TEST(GroupCommandsTest, NoDirectoryNameAddsACommandOrAnArgument) {
  // The name tries to close its string and command and to start an AddItem of its own, then adds a
  // field code, a variable, backquotes, a backslash and commas.
  const std::string dir = "/tmp/K \"20\" )] [AddItem(evil)] %f ; $HOME `x` \\ 'q',,";
  const std::string settings = "/tmp/conf ig\"]/koru";
  std::vector<CommandCall> calls;
  ASSERT_TRUE(ParseCommandText(BuildGroupCommands(dir, settings), calls));
  // Stopping here on a wrong count also keeps the loop over the names within its seven entries.
  ASSERT_EQ(calls.size(), 7u);
  const std::vector<std::string> names = {"CreateGroup", "ShowGroup", "AddItem", "AddItem",
                                          "AddItem",     "AddItem",   "AddItem"};
  const std::vector<std::vector<std::string>> commandLines = {
      {dir + "/koru"},
      {"xdg-open", dir + "/KORU.HLP"},
      {"xdg-open", dir + "/README.ASC"},
      {"xdg-open", settings + "/KORU.INI"},
      {dir + "/uninstall"},
  };
  const std::vector<std::string> titles = {"MIDI - Controller", "Owner manual", "read me", "Edit KORU.INI",
                                           "Uninstall KORU"};
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].name, names[i]);
  EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"KORU - MIDI Master", "KORU.GRP", "koru"}));
  EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"KORU.GRP", "1"}));
  // Items start at call 2, after CreateGroup and ShowGroup. ParseCommandText has already removed
  // the outer layer of escapes, so SplitExecLine removes the inner one and must give the raw
  // paths.
  for (size_t i = 0; i < commandLines.size(); ++i) {
    const CommandCall& item = calls[2 + i];
    ASSERT_GE(item.arguments.size(), 2u);
    std::vector<std::string> arguments;
    ASSERT_TRUE(SplitExecLine(item.arguments[0], arguments)) << item.arguments[0];
    EXPECT_EQ(arguments, commandLines[i]);
    EXPECT_EQ(item.arguments[1], titles[i]);
    EXPECT_EQ(item.arguments[2], "koru");
  }
  // Only the program's own item has a seventh argument, its working directory. The items that open
  // documents or run the uninstaller stop after the icon name.
  ASSERT_EQ(calls[2].arguments.size(), 7u);
  EXPECT_EQ(calls[2].arguments[6], dir);
  for (size_t i = 3; i < calls.size(); ++i) EXPECT_EQ(calls[i].arguments.size(), 3u);
}

}  // namespace
