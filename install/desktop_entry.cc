// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop_entry.h"

#include <array>
#include <utility>

#include "exec_line.h"

namespace {

// Produces the text of the desktop entry, the .directory file and the merged menu file; it only
// returns strings and writes no files. Values in the two key files go through Line, which escapes
// them with this table, while the menu text uses the XML table. Optional keys are left out when
// their value is empty.
constexpr std::array<std::pair<char, const char*>, 4> kKeyFileEscapes{{
    {'\\', "\\\\"},
    {'\n', "\\n"},
    {'\t', "\\t"},
    {'\r', "\\r"},
}};

constexpr std::array<std::pair<char, const char*>, 5> kXmlEscapes{{
    {'&', "&amp;"},
    {'<', "&lt;"},
    {'>', "&gt;"},
    {'"', "&quot;"},
    {'\'', "&apos;"},
}};

// Each character of the input is looked up once and replacements are not scanned again, so the
// ampersand in &lt; is not escaped a second time.
template <size_t N>
std::string Escape(const std::string& text, const std::array<std::pair<char, const char*>, N>& table) {
  std::string out;
  for (const char c : text) {
    const char* replacement = nullptr;
    for (const auto& [from, to] : table)
      if (c == from) replacement = to;
    if (replacement)
      out += replacement;
    else
      out += c;
  }
  return out;
}

// Some desktops look for the program of an entry under its name as written,
// with a percent sign still doubled, and then hide the entry; such a program
// is started through env, which they find.
std::vector<std::string> ExecArguments(const std::vector<std::string>& arguments) {
  // Only the program name is checked; a percent sign in a later argument does not bring in env. An
  // empty list is returned first because front() needs an element.
  if (arguments.empty() || arguments.front().find('%') == std::string::npos) return arguments;
  std::vector<std::string> throughEnv{"env"};
  throughEnv.insert(throughEnv.end(), arguments.begin(), arguments.end());
  return throughEnv;
}

std::string Line(const char* key, const std::string& value) {
  return std::string(key) + "=" + EscapeKeyFileValue(value) + "\n";
}

}  // namespace

std::string EscapeKeyFileValue(const std::string& value) {
  size_t first = 0;
  size_t last = value.size();
  std::string lead, trail;
  while (first < last && value[first] == ' ') ++first, lead += "\\s";
  while (last > first && value[last - 1] == ' ') --last, trail += "\\s";
  // Only the middle part goes through Escape, since the backslash of each \s would otherwise be
  // doubled. Two blanks, a and one blank become \s\sa\s. A value of blanks alone is used up by the
  // first loop, so none is counted twice.
  return lead + Escape(value.substr(first, last - first), kKeyFileEscapes) + trail;
}

std::string DesktopEntryText(const DesktopItem& item) {
  std::string text = "[Desktop Entry]\nVersion=1.4\nType=Application\n";
  text += Line("Name", item.name);
  if (!item.icon.empty()) text += Line("Icon", item.icon);
  // The arguments are joined into one command line first, and Line then escapes that whole line as
  // a key file value, so backslashes in the joined line are doubled here.
  text += Line("Exec", JoinExecLine(ExecArguments(item.arguments)));
  if (!item.workingDirectory.empty()) text += Line("Path", item.workingDirectory);
  text += "Terminal=false\n";
  // Categories is a list whose items each end with a semicolon, even a single one.
  if (!item.category.empty()) text += Line("Categories", item.category + ";");
  return text;
}

std::string DirectoryEntryText(const std::string& name, const std::string& icon) {
  std::string text = "[Desktop Entry]\nVersion=1.4\nType=Directory\n" + Line("Name", name);
  if (!icon.empty()) text += Line("Icon", icon);
  return text;
}

std::string MergedMenuText(const std::string& menuName, const std::string& directoryFile,
                           const std::string& category) {
  // The three inserted values are escaped for XML, so a name such as A&B cannot break the markup.
  return "<Menu>\n"
         "  <Name>Applications</Name>\n"
         "  <Menu>\n"
         "    <Name>" +
         Escape(menuName, kXmlEscapes) +
         "</Name>\n"
         "    <Directory>" +
         Escape(directoryFile, kXmlEscapes) +
         "</Directory>\n"
         "    <Include>\n"
         "      <Category>" +
         Escape(category, kXmlEscapes) +
         "</Category>\n"
         "    </Include>\n"
         "  </Menu>\n"
         "</Menu>\n";
}
