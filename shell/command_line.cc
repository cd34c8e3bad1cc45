// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include <array>
#include <charconv>
#include <string_view>

#include "licence.h"

#ifndef KORU_VERSION
// VersionText prints this when the build defines no version.
#define KORU_VERSION "unknown"
#endif

namespace {

// JACK allows client names of 63 bytes; ALSA's are longer.
constexpr size_t kMaxClientName = 63;
// A count of entries, not of different patches: the same patch number may stand in the list
// several times.
constexpr size_t kMaxPlaylist = 128;

using Handler = bool (*)(CCommandLine& line, const std::string& value);

// One row of the option table. The parser finds it by name, and takesValue decides whether a value
// is read before the handler runs; a handler of an option without a value gets an empty string.
struct Option {
  std::string_view name;
  bool takesValue;
  Handler handler;  // false: 'line.error' says why
};

// Returns false so that a handler can refuse in one return statement; ParseCommandLine then turns
// line.error into the usage error.
bool Fail(CCommandLine& line, std::string error) {
  line.error = std::move(error);
  return false;
}

// Moving the action away from kRun makes the parser return right after this handler, so later
// arguments are not even checked.
bool OnHelp(CCommandLine& line, const std::string&) {
  line.action = CCommandLine::Action::kHelp;
  return true;
}

bool OnVersion(CCommandLine& line, const std::string&) {
  line.action = CCommandLine::Action::kVersion;
  return true;
}

bool OnHeadless(CCommandLine& line, const std::string&) {
  line.headless = true;
  return true;
}

bool OnDataFolder(CCommandLine& line, const std::string&) {
  line.dataFolder = true;
  return true;
}

bool OnName(CCommandLine& line, const std::string& name) {
  if (name.empty()) return Fail(line, "the MIDI client name of --name is empty");
  if (name.size() > kMaxClientName)
    return Fail(line, "the MIDI client name of --name is longer than 63 bytes");
  for (const char c : name) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and every UTF-8
    // name with such letters would be refused as holding control characters.
    if (c == ':' || static_cast<unsigned char>(c) < 0x20)
      return Fail(line, "the MIDI client name of --name may not hold ':' or control characters");
  }
  line.clientName = name;
  return true;
}

// Patch numbers 1-128 as the musician counts them, separated by commas.
bool OnPlaylist(CCommandLine& line, const std::string& list) {
  // A second --playlist replaces the first one; the lists are not joined.
  line.playlist.clear();
  std::string_view rest = list;
  while (true) {
    // Without a comma find gives npos, and substr then takes all that is left.
    const std::string_view item = rest.substr(0, rest.find(','));
    int number = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), number);
    // from_chars stops at the first character it cannot use, so the end is compared too: "5x"
    // reads 5 but is refused. An empty item, as in "1,,5" or after a final comma, is refused as
    // well.
    if (item.empty() || error != std::errc() || end != item.data() + item.size() || number < 1 ||
        number > 128)
      return Fail(line, "--playlist takes patch numbers 1-128 separated by commas, not '" + list + "'");
    if (line.playlist.size() == kMaxPlaylist) return Fail(line, "--playlist holds at most 128 patches");
    line.playlist.push_back(number - 1);
    // The item is the whole rest only when no comma follows. For "1,5" the first item has 1 of 3
    // characters, so 2 are removed and "5" remains; that item fills the rest and ends the loop
    // with indexes 0 and 4.
    if (item.size() == rest.size()) return true;
    rest.remove_prefix(item.size() + 1);
  }
}

bool OnSetlist(CCommandLine& line, const std::string& path) {
  if (path.empty()) return Fail(line, "the setlist of --setlist is empty");
  line.setlist = path;
  return true;
}

bool OnScreenshots(CCommandLine& line, const std::string& folder) {
  if (folder.empty()) return Fail(line, "the folder of --screenshots is empty");
  line.screenshotFolder = folder;
  return true;
}

// The array size must grow with each new row, and HelpText needs its own line for the option, as
// it is not built from this table.
constexpr std::array<Option, 8> kOptions{{
    {"--help", false, OnHelp},
    {"--version", false, OnVersion},
    {"--headless", false, OnHeadless},
    {"--data-folder", false, OnDataFolder},
    {"--name", true, OnName},
    {"--playlist", true, OnPlaylist},
    {"--setlist", true, OnSetlist},
    {"--screenshots", true, OnScreenshots},
}};

// Names must match in full, so a shortened option is unknown. The pointer leads into the constant
// table and stays valid.
const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Starts from a fresh line, so nothing taken from earlier arguments survives in the result, only
// the action and the error.
CCommandLine UsageError(std::string error) {
  CCommandLine line;
  line.action = CCommandLine::Action::kUsageError;
  line.error = std::move(error);
  return line;
}

// An empty bank means that none was taken yet. This holds because an empty argument is refused
// here and never stored.
bool TakeBank(CCommandLine& line, const std::string& argument) {
  if (!line.bank.empty())
    return Fail(line, "only one patchbank can be opened ('" + line.bank + "' and '" + argument + "')");
  if (argument.empty()) return Fail(line, "the patchbank name is empty");
  line.bank = argument;
  return true;
}

}  // namespace

bool IsHeadlessProgramName(const std::string& program) {
  const size_t slash = program.find_last_of('/');
  // Only the part after the last slash counts: "/usr/bin/koru-headless" matches, and so does the
  // bare name.
  return program.substr(slash == std::string::npos ? 0 : slash + 1) == kHeadlessProgramName;
}

// Walks the arguments once, handing each to TakeBank or to an option's handler, and returns at the
// first error. Checks that concern two options wait until the loop is done, so the order of the
// options does not matter to them.
CCommandLine ParseCommandLine(const std::vector<std::string>& arguments, bool headless) {
  CCommandLine line;
  // Only a default for --headless: no option sets it back to false.
  line.headless = headless;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is taken as a patchbank name, and an empty argument goes to TakeBank to get its
    // error message. After "--" even "--help" is a patchbank name.
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      if (!TakeBank(line, argument)) return UsageError(line.error);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // "--name=VALUE" or "--name VALUE".
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const Option* option = FindOption(name);
    if (!option) return UsageError("unknown option '" + name + "'");
    std::string value;
    if (equals != std::string::npos) {
      if (!option->takesValue) return UsageError("option '" + name + "' takes no value");
      // "--name=" gives an empty value here, which the option's handler refuses.
      value = argument.substr(equals + 1);
    } else if (option->takesValue) {
      if (i + 1 == arguments.size()) return UsageError("option '" + name + "' needs a value");
      // Steps past the value so the loop does not read it again. It is taken as it stands, even
      // with a leading '-': "--name --headless" names the client "--headless".
      value = arguments[++i];
    }
    if (!option->handler(line, value)) return UsageError(line.error);
    // --help and --version answer at once, whatever follows.
    if (line.action != CCommandLine::Action::kRun) return line;
  }
  // Both would be the one playlist.
  if (!line.setlist.empty() && !line.playlist.empty())
    return UsageError("--setlist and --playlist cannot be given together");
  // Also applies when headless came from the caller's default and not from the option.
  if (line.headless && !line.screenshotFolder.empty())
    return UsageError("--screenshots needs the windows and cannot run with --headless");
  return line;
}

std::string HelpText() {
  return "Usage: koru [OPTION]... [PATCHBANK]\n"
         "KORU, the MIDI master-keyboard controller. It opens PATCHBANK, else the\n"
         "most recent patchbank, else KORU.PBK in the current folder, and the most\n"
         "recent setlist beside it. koru.cfg is kept in the current folder.\n"
         "\n"
         "  --headless          run without a window and without a display: the\n"
         "                      keyboard selects patches, steps the playlist and\n"
         "                      sends panic; messages go to standard error;\n"
         "                      SIGTERM or Ctrl+C ends KORU\n"
         "  --data-folder       work in the user's data folder in place of the\n"
         "                      current folder: $XDG_DATA_HOME/koru (default\n"
         "                      ~/.local/share/koru), made on the first start with\n"
         "                      a copy of the example bank (the menu entry and the\n"
         "                      user unit start KORU so)\n"
         "  --name NAME         the name of KORU's client on JACK and ALSA\n"
         "                      (default KORU), so that two KORUs can run side by side\n"
         "  --playlist N,N,...  the playlist to step through, as patch numbers 1-128\n"
         "  --setlist FILE      open the setlist FILE (.setlist): its songs are the\n"
         "                      playlist, each with its patch, title and note\n"
         "  --screenshots DIR   render every window into DIR as PNG files and end\n"
         "  --help              show this help and end\n"
         "  --version           show the version and end\n"
         "\n"
         "Environment: KORU_MIDI (alsa, jack or loopback) chooses the MIDI system;\n"
         "KORU_INI names the settings file (default ~/.config/koru/KORU.INI);\n"
         "NSM_URL, set by a session manager, keeps KORU's files in the session.\n"
         "Started as koru-headless, KORU runs as with --headless (for a session\n"
         "manager, which passes no options).\n"
         "\n"
         "Exit status: 0 when KORU ended and saved what it saves at its end;\n"
         "1 when a save at the end failed (koru.cfg, the recent files; each is\n"
         "said) or KORU could not start; 2 for a command line it cannot run.\n";
}

std::string VersionText() {
  return std::string("koru ") + KORU_VERSION + "\nLicence " + kLicenceId + ": " + kLicenceName +
         ".\nThis is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string UsageErrorText(const CCommandLine& line) {
  return "koru: " + line.error + "\nTry 'koru --help' for more information.\n";
}
