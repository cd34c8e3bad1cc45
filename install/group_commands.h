// The command text that registers KORU's program group with the program
// manager.
#pragma once

#include <string>

// An argument of a program manager command: in double quotes, a quote or a
// backslash inside taking a backslash, so no text can end the argument, the
// command or the text early.
std::string QuoteCommandArgument(const std::string& argument);

// CreateGroup, ShowGroup and the four AddItem commands: the program item
// (started in programDir), the help, the read-me in programDir and KORU.INI in
// settingsDir. Paths go into the command lines quoted by the desktop entries'
// Exec rules, and each command line is one quoted argument.
std::string BuildGroupCommands(const std::string& programDir, const std::string& settingsDir);
