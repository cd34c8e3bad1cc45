// SPDX-License-Identifier: GPL-3.0-or-later
#include "user_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "atomic_file.h"
#include "file_error.h"
#include "file_names.h"
#include "file_read.h"
#include "patchbank_file.h"
#include "starter_bank.h"

#ifndef KORU_BIN_TO_DATA
// Finds the user's and the installation's data folders, and puts a first patchbank into a user
// folder that has none. The two finders answer with an empty string when they fail, while
// PrepareDataFolder answers through its result and 'note'. The file system is asked through the
// error_code overloads, so a failed lookup turns into a return value instead of an exception.
#define KORU_BIN_TO_DATA "../share/koru"
#endif

namespace fs = std::filesystem;

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Absolute, with links resolved in the part that exists.
fs::path Resolved(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return fs::path(path).lexically_normal();
  fs::path resolved = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : resolved;
}

}  // namespace

std::string UserDataFolder() {
  const std::string data = Environment("XDG_DATA_HOME");
  if (!data.empty() && data.front() == '/') return (fs::path(data) / "koru").string();
  const std::string home = Environment("HOME");
  if (home.empty()) return {};
  return (fs::path(home) / ".local" / "share" / "koru").string();
}

std::string InstallDataFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  // canonical fails when the path does not exist, so is_directory only has to turn away a plain
  // file. With the default above, a program at /usr/bin/koru gives /usr/share/koru.
  const fs::path folder = fs::canonical(program.parent_path() / KORU_BIN_TO_DATA, error);
  if (error || !fs::is_directory(folder, error)) return {};
  return folder.string();
}

bool PrepareDataFolder(const std::string& folder, const std::string& exampleBank, std::string& note) {
  std::error_code code;
  fs::create_directories(folder, code);
  // create_directories also returns false for a folder that is already there, so its result is
  // passed over and the folder itself is checked.
  if (code || !fs::is_directory(folder, code)) {
    note = "cannot make the folder " + folder + (code ? ": " + code.message() : "");
    return false;
  }
  const std::string bank = (fs::path(folder) / kDataFolderBank).string();
  if (!FindFileIgnoringCase(bank).empty()) return true;
  std::vector<uint8_t> data;
  if (exampleBank.empty() || ReadWholeFile(exampleBank, data) != FileError::kNone) {
    // No example beside the program (a build tree): the starter bank it is
    // made from, written by KORU's own record code.
    std::vector<PatchRecord> records(kPatches);
    PatchPointers pointers{};
    // The pointers lead into 'records', which must keep its size and live until the bank is
    // written.
    for (int i = 0; i < kPatches; ++i) pointers[size_t(i)] = &records[size_t(i)];
    MakeStarterBank(pointers);
    if (const FileError written = WritePatchbankFile(bank, pointers); written != FileError::kNone)
      note = FileErrorText(written, bank);
    return true;
  }
  CAtomicFile file;
  FileError written = file.Create(bank, false);
  if (written == FileError::kNone) {
    file.Write(data);
    written = file.Commit();
  }
  // The result stays true after a failed copy, so a caller has to look at 'note' on success as
  // well.
  if (written != FileError::kNone) note = FileErrorText(written, bank);
  return true;
}

bool IsInsideFolder(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  const fs::path inner = Resolved(path);
  const fs::path outer = Resolved(folder);
  auto a = inner.begin();
  // Compares whole path parts, not characters: /a/bc is not inside /a/b, because bc and b differ.
  for (auto b = outer.begin(); b != outer.end(); ++b, ++a) {
    if (b->empty()) continue;  // the empty last part of "folder/"
    if (a == inner.end() || *a != *b) return false;
  }
  return true;
}
