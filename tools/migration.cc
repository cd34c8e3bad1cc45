// SPDX-License-Identifier: GPL-3.0-or-later
#include "migration.h"

#include <cstdio>

#include "atomic_file.h"
#include "file_names.h"
#include "file_read.h"

namespace {

constexpr const char* kConfigName = "koru.cfg";
constexpr const char* kPatchbankExtension = ".PBK";
// A file name, with its extension, holds at most this many characters.
constexpr size_t kMaxFileName = 255;

// The length of a regular file that opens for reading; false when it does
// not open. A pipe or a device of the name is not opened, so the tool cannot
// hang on it.
bool OpenedLength(const std::string& path, uint64_t& length) {
  return FileLength(path, length) == FileError::kNone;
}

// The patchbank the argument names: KORU saves name.pbk, older versions and
// other programs NAME.PBK, so the extension is found whatever its case.
std::string ExistingPatchbankName(const std::string& name) {
  const std::string found = FindFileIgnoringCase(name, std::string(kPatchbankExtension).size());
  return found.empty() ? name : found;
}

// Step 2: koru.cfg of the source layout is kept under the saved name and
// converted into a new koru.cfg. Problems here never stop the program.
void MigrateConfig(const MigrationDirection& d) {
  uint64_t length = 0;
  if (!OpenedLength(kConfigName, length) || length != d.configSourceSize) return;
  if (!RenameNoReplace(kConfigName, d.configSavedName)) return;
  if (!d.convertConfig(d.configSavedName, kConfigName)) return;
  std::printf("KORU.CFG migrated.");
  std::fputs(d.configSavedMessage, stdout);
}

// Steps 4 to 7 for one patchbank.
int MigratePatchbank(const MigrationDirection& d, const std::string& argument) {
  const std::string expected = argument + kPatchbankExtension;
  if (expected.size() > kMaxFileName) {
    std::printf("The name %s is too long: a patchbank file name holds at most %zu characters.\n",
                expected.c_str(), kMaxFileName);
    return 1;
  }
  const std::string name = ExistingPatchbankName(expected);
  uint64_t length = 0;
  if (!OpenedLength(name, length)) {
    std::printf("There is no Patchbank %s\n", name.c_str());
    return 1;
  }
  if (length != d.patchbankSourceSize) {
    std::printf(d.wrongLengthFormat, name.c_str());
    return 1;
  }
  const std::string oldName = argument + d.savedExtension;
  // The kept source must never replace a file saved earlier.
  if (!RenameNoReplace(name, oldName)) {
    std::printf("Cannot save %s as %s, nothing is migrated.\n", name.c_str(), oldName.c_str());
    return 1;
  }
  std::fflush(stdout);
  if (!d.convertPatchbank(oldName, name)) {
    std::printf("Cannot migrate %s.\n", name.c_str());
    RenameNoReplace(oldName, name);
    return 1;
  }
  std::printf("Patchbank %s is migrated.\n", name.c_str());
  std::printf("Old %s is saved as %s\n", name.c_str(), oldName.c_str());
  return 0;
}

}  // namespace

int RunMigration(const MigrationDirection& d, int argc, char** argv) {
  std::printf("KORU Patchbank and \"koru.cfg\" File Migrating Tool\n");
  std::fputs(d.bannerLine, stdout);
  std::printf("\n");
  MigrateConfig(d);
  if (argc < 2) {
    std::fputs(d.usageLine, stdout);
    std::printf("[Patchbank] = Filename without Extension (.PBK) !\n");
    return d.usageExitCode;
  }
  return MigratePatchbank(d, argv[1]);
}
