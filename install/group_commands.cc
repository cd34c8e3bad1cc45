#include "group_commands.h"

#include "exec_line.h"

namespace {

// The desktop's opener shows help, read-me and settings files.
constexpr const char* kOpener = "xdg-open";

std::string OpenItem(const std::string& path, const char* title) {
  return "[AddItem(" + QuoteCommandArgument(std::string(kOpener) + " " + QuoteExecArgument(path)) +
         ",\"" + title + "\")]";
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
  std::string text = "[CreateGroup(\"KORU - MIDI Master\",KORU.GRP)]";
  text += "[ShowGroup(KORU.GRP,1)]";
  // The program item's seventh argument is its working directory: koru finds
  // KORU.PBK there.
  text += "[AddItem(" + QuoteCommandArgument(QuoteExecArgument(programDir + "/koru")) +
          ",\"MIDI - Controller\",,,,," + QuoteCommandArgument(programDir) + ")]";
  text += OpenItem(programDir + "/KORU.HLP", "Owner manual");
  text += OpenItem(programDir + "/README.ASC", "read me");
  text += OpenItem(settingsDir + "/KORU.INI", "Edit KORU.INI");
  return text;
}
