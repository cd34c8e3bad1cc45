// SPDX-License-Identifier: GPL-3.0-or-later
#include "group_commands.h"

#include "copy_table.h"
#include "exec_line.h"

namespace {

// The desktop's opener shows help, read-me and settings files.
constexpr const char* kOpener = "xdg-open";

// AddItem(command line, name, icon[, icon index, x, y, working directory]).
std::string Item(const std::string& commandLine, const char* title, const std::string& more = {}) {
  return "[AddItem(" + QuoteCommandArgument(commandLine) + "," + QuoteCommandArgument(title) + "," +
         kIconName + more + ")]";
}

std::string OpenItem(const std::string& path, const char* title) {
  return Item(std::string(kOpener) + " " + QuoteExecArgument(path), title);
}

}  // namespace

std::string QuoteCommandArgument(const std::string& argument) {
  std::string out = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string BuildGroupCommands(const std::string& programDir, const std::string& settingsDir) {
  std::string text =
      "[CreateGroup(" + QuoteCommandArgument(kGroupName) + "," + kGroupFile + "," + kIconName + ")]";
  text += std::string("[ShowGroup(") + kGroupFile + ",1)]";
  // The program item's seventh argument is its working directory: koru finds
  // KORU.PBK there.
  text += Item(QuoteExecArgument(programDir + "/koru"), kGroupItemNames[0],
               ",,,," + QuoteCommandArgument(programDir));
  text += OpenItem(programDir + "/KORU.HLP", kGroupItemNames[1]);
  text += OpenItem(programDir + "/README.ASC", kGroupItemNames[2]);
  text += OpenItem(settingsDir + "/KORU.INI", kGroupItemNames[3]);
  text += Item(QuoteExecArgument(programDir + "/uninstall"), kGroupItemNames[4]);
  return text;
}
