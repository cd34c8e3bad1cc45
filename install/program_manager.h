// SPDX-License-Identifier: GPL-3.0-or-later
// The program manager: runs CreateGroup, ShowGroup and AddItem by writing
// freedesktop menu files. A group is a folder of the user's applications
// folder with a .directory file and a merged menu layout; an item is one
// desktop entry in the group's folder.
#pragma once

#include <string>
#include <vector>

#include "command_text.h"

struct ProgramManagerFolders {
  std::string applicationsDir;
  std::string directoriesDir;
  std::string mergedMenusDir;
};

class CProgramManager {
 public:
  explicit CProgramManager(ProgramManagerFolders folders);

  // The conversation: true when the applications folder exists or could be
  // made, and a file can be written in it.
  bool Connect();

  // Runs the commands in order and stops at the first that fails; false then,
  // or for a text that does not parse (nothing is run). Needs Connect.
  bool Execute(const std::string& text);

  // CreateGroup(name[,group file[,icon]]): the group folder; it becomes the
  // current group. The folder's name is made from the group file, else the
  // name. The icon (KORU's addition) is the menu folder's.
  bool OnCreateGroup(const std::vector<std::string>& arguments);
  // ShowGroup(group[,show command]): makes a group created before current.
  bool OnShowGroup(const std::vector<std::string>& arguments);
  // AddItem(command line,name,icon,icon index,x,y,working directory,...): one
  // desktop entry in the current group; the command line follows the Exec
  // rules. Without a name the program's file name is used.
  bool OnAddItem(const std::vector<std::string>& arguments);

 private:
  struct Group {
    std::string id;  // folder and file names
    std::string name;
  };
  bool Run(const CommandCall& call);
  int FindGroup(const std::string& nameOrFile) const;  // -1: none
  std::string Category() const;

  ProgramManagerFolders m_folders;
  bool m_connected = false;
  std::vector<Group> m_groups;
  int m_current = -1;  // index into m_groups
};

// A folder or file name made of the text: lower case letters and digits,
// everything else one '-'.
std::string MenuFileName(const std::string& text);
