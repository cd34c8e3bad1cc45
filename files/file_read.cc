// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "atomic_file.h"

namespace {

FileError KindOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FileError::kOpenFailed;
  if (!S_ISREG(st.st_mode)) return FileError::kNotRegularFile;
  return FileError::kNone;
}

// Opens a regular file for reading. A special file is refused before it is
// opened (opening some devices acts on them); the open itself does not wait,
// in case the file was swapped for a pipe in between, and what was opened is
// checked again.
FileError OpenRegular(const std::string& path, CFd& fd, struct stat& st) {
  if (::stat(path.c_str(), &st) != 0) return ReadErrorFromErrno(errno);
  if (const FileError kind = KindOf(st); kind != FileError::kNone) return kind;
  fd.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) return ReadErrorFromErrno(errno);
  if (::fstat(fd.Get(), &st) != 0) return ReadErrorFromErrno(errno);
  return KindOf(st);
}

// Reads exactly data.size() bytes from the start.
FileError ReadInto(int fd, std::vector<uint8_t>& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadErrorFromErrno(errno);
    if (n == 0) break;
    done += size_t(n);
  }
  // A file that got shorter while it was read is not trusted.
  return done == data.size() ? FileError::kNone : FileError::kReadUnexpected;
}

}  // namespace

FileError FileLength(const std::string& path, uint64_t& length) {
  CFd fd(-1);
  struct stat st {};
  if (const FileError error = OpenRegular(path, fd, st); error != FileError::kNone) return error;
  length = uint64_t(st.st_size);
  return FileError::kNone;
}

FileError ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, uint64_t maxLength) {
  CFd fd(-1);
  struct stat st {};
  if (const FileError error = OpenRegular(path, fd, st); error != FileError::kNone) return error;
  if (uint64_t(st.st_size) > maxLength) return FileError::kTooLarge;
  data.assign(size_t(st.st_size), 0);
  return ReadInto(fd.Get(), data);
}

FileError ReadFileStart(const std::string& path, size_t count, std::vector<uint8_t>& data) {
  CFd fd(-1);
  struct stat st {};
  if (const FileError error = OpenRegular(path, fd, st); error != FileError::kNone) return error;
  data.assign(std::min<uint64_t>(count, uint64_t(st.st_size)), 0);
  return ReadInto(fd.Get(), data);
}
