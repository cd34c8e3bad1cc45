// SPDX-License-Identifier: GPL-3.0-or-later
// uninstall [--yes] [--everything] [DIRECTORY]: removes KORU from its program
// directory (the folder this program is in, unless one is named) and its
// entries from the menu. Without --yes it asks first in a box, which also
// asks whether the user's KORU.PBK, koru.cfg and KORU.INI go as well; with
// --yes it asks nothing, keeps those unless --everything is given, prints
// what it did and needs no display. Exit code 0 when everything meant to go
// is gone.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>

#include "install_locations.h"
#include "uninstall_prompt.h"
#include "uninstaller.h"

namespace {

struct Options {
  bool yes = false;
  bool everything = false;
  std::string programDir;
  bool valid = true;
};

Options ParseOptions(int argc, char* argv[]) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--yes")
      options.yes = true;
    else if (argument == "--everything")
      options.everything = true;
    else if (!argument.starts_with('-') && options.programDir.empty())
      options.programDir = argument;
    else
      options.valid = false;
  }
  return options;
}

// The folder of this program.
std::string OwnFolder() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

void Print(const char* what, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) std::printf("%s %s\n", what, path.c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
  Options options = ParseOptions(argc, argv);
  if (!options.valid) {
    std::fprintf(stderr, "usage: uninstall [--yes] [--everything] [DIRECTORY]\n");
    return 2;
  }
  options.programDir = AbsoluteDirectory(options.programDir.empty() ? OwnFolder() : options.programDir);
  // The boxes only when there is someone to ask.
  std::unique_ptr<QApplication> application;
  if (!options.yes) {
    application = std::make_unique<QApplication>(argc, argv);
    if (!AskToUninstall(options.programDir, options.everything)) return 0;
  }

  const CUninstaller uninstaller(LocationsFromEnvironment({}));
  const UninstallResult result = uninstaller.Uninstall(options.programDir, options.everything);
  if (options.yes) {
    Print("removed", result.removed);
    Print("kept", result.kept);
    Print("could not remove", result.failed);
  } else {
    ShowUninstallReport(options.programDir, result);
  }
  return result.failed.empty() ? 0 : 1;
}
