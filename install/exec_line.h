// SPDX-License-Identifier: GPL-3.0-or-later
// Command lines as the Exec key of a desktop entry writes them: arguments
// holding a reserved character are put in double quotes, in which `"`, `` ` ``,
// `$` and `\` take a backslash; a literal percent sign is written twice.
#pragma once

#include <string>
#include <vector>

// One argument, quoted when it must be.
std::string QuoteExecArgument(const std::string& argument);

// The arguments as one command line.
std::string JoinExecLine(const std::vector<std::string>& arguments);

// The arguments of a command line written by those rules. False for a line
// that breaks them (an unquoted reserved character, an open quote, a field
// code) or that holds no argument.
bool SplitExecLine(const std::string& line, std::vector<std::string>& arguments);
