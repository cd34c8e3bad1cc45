// SPDX-License-Identifier: GPL-3.0-or-later
#include "exec_line.h"

#include <string_view>

namespace {

// Writes and reads command lines by one set of quoting rules. JoinExecLine quotes each argument on
// its own and puts single spaces between them; SplitExecLine hands the line to a CSplitter, whose
// Run skips separators and lets Argument collect one argument at a time. Quoted and Percent take
// over at a quote or percent sign, and all of them advance the same position. A false from any of
// them ends the whole walk.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The reader's state while it walks a line.
struct CSplitter {
  const std::string& line;
  size_t at = 0;
  std::vector<std::string>& arguments;

  // Expects the position on a percent sign: "%%" adds one and moves on by two, while "%f" or a
  // lone sign at the end fails.
  bool Percent(std::string& argument) {
    if (at + 1 >= line.size() || line[at + 1] != '%') return false;  // field codes are not used
    argument += '%';
    at += 2;
    return true;
  }

  // Enters on the opening quote and leaves just behind the closing one, so Argument can go on with
  // the same argument: "a b"c gives a bc.
  bool Quoted(std::string& argument) {
    for (++at; at < line.size();) {
      const char c = line[at];
      if (c == '"') {
        ++at;
        return true;
      }
      if (c == '%') {
        if (!Percent(argument)) return false;
        continue;
      }
      if (c == '\\') {
        if (at + 1 >= line.size() || kEscapedInQuotes.find(line[at + 1]) == std::string_view::npos)
          return false;
        argument += line[at + 1];
        at += 2;
        continue;
      }
      argument += c;
      ++at;
    }
    return false;  // the quote was never closed
  }

  bool Argument() {
    std::string argument;
    while (at < line.size() && !IsSeparator(line[at])) {
      const char c = line[at];
      if (c == '"') {
        if (!Quoted(argument)) return false;
      } else if (c == '%') {
        if (!Percent(argument)) return false;
      } else if (kReserved.find(c) != std::string_view::npos) {
        return false;
      } else {
        argument += c;
        ++at;
      }
    }
    // Reached for "" as well, which gives an empty argument.
    arguments.push_back(std::move(argument));
    return true;
  }

  bool Run() {
    arguments.clear();
    for (;;) {
      while (at < line.size() && IsSeparator(line[at])) ++at;
      if (at == line.size()) return !arguments.empty();
      if (!Argument()) return false;
    }
  }
};

}  // namespace

std::string QuoteExecArgument(const std::string& argument) {
  // An empty argument needs quotes, or it would vanish between the spaces. A percent sign alone
  // does not: 50% becomes 50%%, but 5% $x becomes "5%% \$x".
  const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
  std::string out = quote ? "\"" : "";
  for (const char c : argument) {
    if (c == '%')
      out += '%';
    else if (quote && kEscapedInQuotes.find(c) != std::string_view::npos)
      out += '\\';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

std::string JoinExecLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += QuoteExecArgument(argument);
  }
  return line;
}

bool SplitExecLine(const std::string& line, std::vector<std::string>& arguments) {
  return CSplitter{line, 0, arguments}.Run();
}
