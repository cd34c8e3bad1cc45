// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_text.h"

#include <cctype>

namespace {

// Parses a text of bracketed commands into a list of calls by recursive descent. ParseCommandText
// runs one CParser over the text, and its methods share the position 'at', which only moves
// forward. The first broken rule ends the parse and empties the list, so a caller never gets part
// of a text.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct CParser {
  const std::string& text;
  size_t at = 0;

  void SkipBlanks() {
    while (at < text.size() && IsBlank(text[at])) ++at;
  }
  // Blanks are skipped even when the character does not match, so the next method starts after
  // them.
  bool Take(char c) {
    SkipBlanks();
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }

  bool Quoted(std::string& argument) {
    for (++at; at < text.size(); ++at) {
      char c = text[at];
      if (c == '"') {
        ++at;
        return true;
      }
      if (c == '\\') {
        // A backslash before anything but a quote or a backslash fails the parse, so C:\\DIR must
        // be written with doubled backslashes inside quotes.
        if (at + 1 >= text.size() || (text[at + 1] != '"' && text[at + 1] != '\\')) return false;
        c = text[++at];
      }
      argument += c;
    }
    return false;
  }

  bool Plain(std::string& argument) {
    while (at < text.size() && text[at] != ',' && text[at] != ')') {
      if (text[at] == '"' || text[at] == '[' || text[at] == ']' || text[at] == '(') return false;
      argument += text[at++];
    }
    while (!argument.empty() && IsBlank(argument.back())) argument.pop_back();
    return true;
  }

  bool Argument(std::string& argument) {
    SkipBlanks();
    if (at < text.size() && text[at] == '"') return Quoted(argument) && (SkipBlanks(), true);
    return Plain(argument);
  }

  bool Name(std::string& name) {
    SkipBlanks();
    while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])))) name += text[at++];
    return !name.empty();
  }

  bool Call(CommandCall& call) {
    if (!Take('[') || !Name(call.name)) return false;
    if (Take('(')) {
      do {
        // Added before parsing, so [A()] has one empty argument and [A(,)] two, while [A] has
        // none.
        call.arguments.emplace_back();
        if (!Argument(call.arguments.back())) return false;
      } while (Take(','));
      if (!Take(')')) return false;
    }
    return Take(']');
  }
};

}  // namespace

bool ParseCommandText(const std::string& text, std::vector<CommandCall>& calls) {
  calls.clear();
  CParser parser{text};
  for (;;) {
    parser.SkipBlanks();
    if (parser.at == text.size()) return true;
    CommandCall call;
    if (!parser.Call(call)) {
      calls.clear();
      return false;
    }
    calls.push_back(std::move(call));
  }
}
