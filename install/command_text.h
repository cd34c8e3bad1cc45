// SPDX-License-Identifier: GPL-3.0-or-later
// The program manager's command language: a sequence of commands, each
// [Name(argument,argument,...)], blanks allowed between them. An argument is
// either quoted, "...", where \" stands for a quote and \\ for a backslash, or
// plain text up to the next comma or closing parenthesis, blanks around it
// dropped. An argument left out (,,) is empty.
#pragma once

#include <string>
#include <vector>

struct CommandCall {
  std::string name;
  std::vector<std::string> arguments;
};

// False, with calls emptied, for a text that breaks the rules.
bool ParseCommandText(const std::string& text, std::vector<CommandCall>& calls);
