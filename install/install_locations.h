// SPDX-License-Identifier: GPL-3.0-or-later
// Where the installer reads from and writes to. It knows koru's files only by
// name, so the folders koru reads are worked out here the same way koru does.
#pragma once

#include <string>

struct InstallLocations {
  std::string medium;           // the installation medium: the sources
  std::string settingsDir;      // koru's settings directory, where KORU.INI goes
  std::string applicationsDir;  // the user's desktop entries
  std::string directoriesDir;   // menu folder descriptions (.directory files)
  std::string mergedMenusDir;   // menu layouts merged into the applications menu
  std::string iconsDir;         // scalable application icons of the hicolor theme
};

// The folders of the current user from HOME, XDG_CONFIG_HOME and
// XDG_DATA_HOME; a relative XDG value is ignored, as the base directory rules
// say.
InstallLocations LocationsFromEnvironment(std::string medium);

// $HOME/KORU20, the program directory the dialog proposes.
std::string DefaultProgramDirectory();

// A relative directory is taken from the current directory, so that the files
// and the desktop entries name the same place.
std::string AbsoluteDirectory(const std::string& typed);
