// SPDX-License-Identifier: GPL-3.0-or-later
// install_into MEDIUM DIRECTORY: runs the installer's InstallFiles without a
// window, for the tests that read the written desktop entries with other
// programs. Exit code 0 when every file was copied and the group registered.
#include <cstdio>

#include "installer.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: install_into MEDIUM DIRECTORY\n");
    return 2;
  }
  CInstaller installer(LocationsFromEnvironment(argv[1]), [](int, int, const std::string&) {});
  const InstallResult result = installer.InstallFiles(argv[2]);
  return !result.refused && result.failed.empty() && result.groupRegistered ? 0 : 1;
}
