// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a freedesktop menu: desktop entries for the items, a
// .directory file naming the menu folder, and the merged menu layout that
// puts the items into that folder.
#pragma once

#include <string>
#include <vector>

// A value as a key file writes it: backslash, line breaks and tabs escaped,
// blanks at either end written \s, so the value reads back unchanged and can
// never start another line.
std::string EscapeKeyFileValue(const std::string& value);

struct DesktopItem {
  std::string name;
  std::vector<std::string> arguments;  // the program and its arguments
  std::string workingDirectory;        // empty: none
  std::string category;                // places the item in its menu folder
  std::string icon;                    // a theme's icon name or a file; empty: none
};

std::string DesktopEntryText(const DesktopItem& item);
// The menu folder's entry; 'icon' as for an item.
std::string DirectoryEntryText(const std::string& name, const std::string& icon = {});

// A menu named menuName inside the applications menu, described by
// directoryFile, holding every item of the category.
std::string MergedMenuText(const std::string& menuName, const std::string& directoryFile,
                           const std::string& category);
