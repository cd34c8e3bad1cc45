// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_manager.h"

#include <strings.h>
#include <array>
#include <cctype>

#include "desktop_entry.h"
#include "exec_line.h"
#include "text_file.h"

namespace {

using Handler = bool (CProgramManager::*)(const std::vector<std::string>&);

// Ties a command's name to the method that carries it out; Run compares the names without regard
// to case.
struct CommandEntry {
  const char* name;
  Handler handler;
};

constexpr std::array<CommandEntry, 3> kCommands{{
    {"CreateGroup", &CProgramManager::OnCreateGroup},
    {"ShowGroup", &CProgramManager::OnShowGroup},
    {"AddItem", &CProgramManager::OnAddItem},
}};

// Positions in the argument lists. Arguments 3 to 5 of AddItem, the icon index and the x and y
// position, are accepted but not used.
enum AddItemArgument { kCommandLine = 0, kName = 1, kIcon = 2, kWorkingDirectory = 6 };
enum CreateGroupArgument { kGroupTitle = 0, kGroupFileName = 1, kGroupIcon = 2 };

// A missing argument reads as empty, so trailing arguments may be left out.
std::string Argument(const std::vector<std::string>& arguments, size_t index) {
  return index < arguments.size() ? arguments[index] : std::string();
}

// "KORU.GRP" names the group "koru", as its group file did.
std::string GroupId(const std::string& nameOrFile) {
  const size_t dot = nameOrFile.rfind('.');
  const bool groupFile = dot != std::string::npos && strcasecmp(nameOrFile.c_str() + dot, ".grp") == 0;
  // An id put through here again comes out unchanged, which lets FindGroup take a title, a file
  // name or an id.
  return MenuFileName(groupFile ? nameOrFile.substr(0, dot) : nameOrFile);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Keeps ASCII letters and digits in lower case and turns each run of other characters into one
// hyphen, with none at either end: "Edit KORU.INI" gives edit-koru-ini. No slash or dot gets
// through, so the result stays a single name inside its folder.
std::string MenuFileName(const std::string& text) {
  std::string name;
  for (const char c : text) {
    // isalnum and tolower are undefined for negative values, which a plain char may hold.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80 && std::isalnum(u))
      name += static_cast<char>(std::tolower(u));
    else if (!name.empty() && name.back() != '-')
      name += '-';
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return name.empty() ? "item" : name;
}

CProgramManager::CProgramManager(ProgramManagerFolders folders) : m_folders(std::move(folders)) {}

// Has to succeed before Execute will run anything.
bool CProgramManager::Connect() {
  m_connected = MakeFolders(m_folders.applicationsDir) && IsWritableFolder(m_folders.applicationsDir);
  return m_connected;
}

bool CProgramManager::Execute(const std::string& text) {
  std::vector<CommandCall> calls;
  // The whole text is parsed first, so a syntax error runs no command. Later, the first failing
  // command ends the loop, and what earlier ones wrote stays.
  if (!m_connected || !ParseCommandText(text, calls)) return false;
  for (const CommandCall& call : calls)
    if (!Run(call)) return false;
  return true;
}

bool CProgramManager::Run(const CommandCall& call) {
  for (const CommandEntry& command : kCommands)
    if (strcasecmp(command.name, call.name.c_str()) == 0) return (this->*command.handler)(call.arguments);
  return false;
}

int CProgramManager::FindGroup(const std::string& nameOrFile) const {
  const std::string id = GroupId(nameOrFile);
  for (size_t i = 0; i < m_groups.size(); ++i)
    if (m_groups[i].id == id) return static_cast<int>(i);
  return -1;
}

// Needs a current group, as m_current is used as an index unchecked. The merged menu and the items
// both take their category from here, which is what puts the items in the group's folder.
std::string CProgramManager::Category() const { return "X-ProgramGroup-" + m_groups[m_current].id; }

bool CProgramManager::OnCreateGroup(const std::vector<std::string>& arguments) {
  const std::string name = Argument(arguments, kGroupTitle);
  if (name.empty()) return false;
  const std::string file = Argument(arguments, kGroupFileName);
  // The file name decides the id if there is one; the title is the fallback.
  const std::string id = GroupId(file.empty() ? name : file);
  if (!MakeFolders(m_folders.applicationsDir + "/" + id)) return false;
  // Creating a known group again selects it and adds no second entry. The new one must be in the
  // list before the next line looks up its index.
  if (FindGroup(id) < 0) m_groups.push_back({id, name});
  m_current = FindGroup(id);
  // The folder in the menu; desktops that show no menus still list the items.
  if (MakeFolders(m_folders.directoriesDir))
    WriteTextFile(m_folders.directoriesDir + "/" + id + ".directory",
                  DirectoryEntryText(name, Argument(arguments, kGroupIcon)));
  if (MakeFolders(m_folders.mergedMenusDir))
    WriteTextFile(m_folders.mergedMenusDir + "/" + id + ".menu",
                  MergedMenuText(name, id + ".directory", Category()));
  return true;
}

bool CProgramManager::OnShowGroup(const std::vector<std::string>& arguments) {
  const int group = FindGroup(Argument(arguments, 0));
  if (group < 0) return false;
  m_current = group;
  return true;
}

bool CProgramManager::OnAddItem(const std::vector<std::string>& arguments) {
  DesktopItem item;
  // A successful split yields at least one argument, so front() below is valid.
  if (m_current < 0 || !SplitExecLine(Argument(arguments, kCommandLine), item.arguments)) return false;
  item.name = Argument(arguments, kName);
  if (item.name.empty()) item.name = BaseName(item.arguments.front());
  item.icon = Argument(arguments, kIcon);
  item.workingDirectory = Argument(arguments, kWorkingDirectory);
  item.category = Category();
  // Items of one group whose names reduce to the same file name share this path.
  const std::string path =
      m_folders.applicationsDir + "/" + m_groups[m_current].id + "/" + MenuFileName(item.name) + ".desktop";
  return WriteTextFile(path, DesktopEntryText(item));
}
