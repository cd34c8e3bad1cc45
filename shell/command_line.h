// SPDX-License-Identifier: GPL-3.0-or-later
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
// Exit status after a quit whose saves failed (each was said), or a start
// that could not run.
inline constexpr int kFailureStatus = 1;

struct CCommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };

  Action action = Action::kRun;
  bool headless = false;          // --headless
  bool dataFolder = false;        // --data-folder: work in the user's data folder
  std::string clientName;         // --name NAME; empty: the default "KORU"
  std::string bank;               // the patchbank; empty: the recent list's
  std::vector<int32_t> playlist;  // --playlist 1,5,9 as patch indexes 0-127
  std::string setlist;            // --setlist FILE; empty: the most recent setlist
  std::string screenshotFolder;   // --screenshots FOLDER; empty: none
  std::string error;              // what is wrong, for kUsageError
};

// The program's other name: started as koru-headless (a link to koru that
// the package installs), KORU runs as with --headless. A session manager
// starts its clients without arguments, and announces and restarts them by
// this name.
inline constexpr const char* kHeadlessProgramName = "koru-headless";
bool IsHeadlessProgramName(const std::string& program);

// 'arguments' without the program name; 'headless' is the default that
// --headless gives (the program's name may say so).
CCommandLine ParseCommandLine(const std::vector<std::string>& arguments, bool headless = false);

// The text of --help, --version (the version on its first line, then the
// licence), and of a usage error (for standard error).
std::string HelpText();
std::string VersionText();
std::string UsageErrorText(const CCommandLine& line);
