/*
 * Makes the folders leading to the path, then leaves the write to ReplaceFileAtomically, whose 0
 * means success; a failed mkdir is not reported here.
 */
#include "atomic_save.h"

#include <sys/stat.h>

#include <cstdint>
#include <span>

#include "file_replace.h"

namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  // A bare file name gives ".", which exists and so ends MakeFolders' recursion, as "/" does for
  // absolute paths.
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates every missing folder of 'folder', like mkdir -p.
void MakeFolders(const std::string& folder) {
  struct stat st {};
  if (folder.empty() || ::stat(folder.c_str(), &st) == 0) return;
  MakeFolders(FolderOf(folder));
  ::mkdir(folder.c_str(), 0777);
}

}  // namespace

bool SaveFileAtomically(const std::string& path, std::string_view data) {
  MakeFolders(FolderOf(path));
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  return ReplaceFileAtomically(path, bytes) == 0;
}
