// SPDX-License-Identifier: GPL-3.0-or-later
// The main sequence shared by banknarrow and bankwiden: convert koru.cfg
// when it has the source layout, then the one patchbank named on the command
// line. Each program gives the values that differ for its direction. Output
// goes to standard output.
#pragma once

#include <cstddef>
#include <string>

struct MigrationDirection {
  const char* bannerLine;          // second banner line
  size_t configSourceSize;         // koru.cfg length of the source layout
  const char* configSavedName;     // where the source koru.cfg is kept
  const char* configSavedMessage;  // printed after "KORU.CFG migrated."
  const char* usageLine;
  int usageExitCode;
  size_t patchbankSourceSize;
  const char* wrongLengthFormat;  // one %s: the patchbank's file name
  const char* savedExtension;     // of the kept source patchbank
  // The two conversions, from the kept source file to the target name.
  bool (*convertConfig)(const std::string& source, const std::string& target);
  bool (*convertPatchbank)(const std::string& source, const std::string& target);
};

// Runs the whole sequence and returns the exit code.
int RunMigration(const MigrationDirection& direction, int argc, char** argv);
