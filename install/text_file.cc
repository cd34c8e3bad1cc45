// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "atomic_file.h"

// Writes whole files through CAtomicFile and creates or probes folders, with each outcome reduced
// to a bool.
bool WriteTextFile(const std::string& path, const std::string& text) {
  CAtomicFile file;
  if (file.Create(path, true) != FileError::kNone) return false;
  file.SetMode(0644);
  file.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  return file.Commit() == FileError::kNone;
}

bool MakeFolders(const std::string& path) {
  std::error_code error;
  // Returns false for a folder that already exists too, so the answer is taken from is_directory
  // afterwards.
  std::filesystem::create_directories(path, error);
  return std::filesystem::is_directory(path, error);
}

bool IsWritableFolder(const std::string& path) {
  std::string probe = path + "/.koru-install-XXXXXX";
  // mkostemp replaces the XXXXXX in place, so probe then holds the real name that unlink needs.
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}
