// SPDX-License-Identifier: GPL-3.0-or-later
// Removes what the installer put in place: the program's files in the
// program directory (those the copy table always replaces), the icon, and
// the program group's menu files, these only when they start the program of
// this program directory (another installation's menu is left alone). The
// user's files are kept unless asked for: the patchbank KORU.PBK, the
// koru.cfg koru writes beside it, and KORU.INI. Any other file of the
// program directory (a bank the user saved) is always kept; the directory
// goes only when it is empty at the end. Standard and POSIX library only.
#pragma once

#include <string>
#include <vector>

#include "install_locations.h"

struct UninstallResult {
  std::vector<std::string> removed;  // paths, in the order removed
  std::vector<std::string> kept;     // the user's files left in place
  std::vector<std::string> failed;   // files that could not be removed
  bool otherMenuKept = false;        // the menu starts another program directory
};

class CUninstaller {
 public:
  explicit CUninstaller(InstallLocations locations);

  // UI thread; blocks on the file system.
  UninstallResult Uninstall(const std::string& programDir, bool removeUserFiles) const;

  // The user's files of an installation in programDir, whether they exist or not.
  std::vector<std::string> UserFiles(const std::string& programDir) const;

 private:
  bool MenuStarts(const std::string& programDir) const;
  std::vector<std::string> MenuFiles() const;

  InstallLocations m_locations;
};
