// SPDX-License-Identifier: GPL-3.0-or-later
// InstallFiles: creates the program directory, copies the medium's files by
// the copy table and registers the program group, telling the window what to
// draw where as it goes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "copy_table.h"
#include "install_locations.h"

// Draws a text at a pixel position of the window's client area, covering what
// was drawn there before.
using DrawTextFunction = std::function<void(int x, int y, const std::string& text)>;

struct InstallResult {
  bool refused = false;             // the directory was too long; nothing was done
  std::vector<std::string> failed;  // files that could not be copied, in table order
  bool groupRegistered = false;     // the program manager was reached
};

class CInstaller {
 public:
  CInstaller(InstallLocations locations, DrawTextFunction draw);

  // installDir as typed in the dialog. UI thread; blocks while copying.
  InstallResult InstallFiles(const std::string& installDir);

  // Every destination path would fit the path buffer, terminating zero
  // included.
  bool Fits(const std::string& programDir) const;

  // The folder a step copies into.
  const std::string& FolderOf(const CopyStep& step, const std::string& programDir) const;

 private:
  void CopyFiles(const std::string& programDir, InstallResult& result);
  void RegisterGroup(const std::string& programDir, InstallResult& result);

  InstallLocations m_locations;
  DrawTextFunction m_draw;
};

inline constexpr const char* kDoneText = "Installation done.  ";
inline constexpr const char* kNoProgramManagerText = "PROGMAN.EXE : DDE not avail !";
