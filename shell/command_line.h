// koru's command line: options, and at most one patchbank to open. The
// options may stand before or after the patchbank; "--" ends them, so a
// patchbank whose name starts with "-" can be given too. Parsing has no
// side effects; main acts on the result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Exit status of a command line that cannot be run, as Unix tools use it.
inline constexpr int kUsageErrorStatus = 2;

struct CCommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };

  Action action = Action::kRun;
  bool headless = false;          // --headless
  bool dataFolder = false;        // --data-folder: work in the user's data folder
  std::string clientName;         // --name NAME; empty: the default "KORU"
  std::string bank;               // the patchbank; empty: the recent list's
  std::vector<int32_t> playlist;  // --playlist 1,5,9 as patch indexes 0-127
  std::string screenshotFolder;   // --screenshots FOLDER; empty: none
  std::string error;              // what is wrong, for kUsageError
};

// 'arguments' without the program name.
CCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help, --version, and of a usage error (for standard error).
std::string HelpText();
std::string VersionText();
std::string UsageErrorText(const CCommandLine& line);
