/*
 * Reads and replaces whole files, turning errno values into FileError codes for the callers. Both
 * read functions refuse directories; writing is left to ReplaceFileAtomically.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

FileError FileLength(const std::string& path, uint64_t& length) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return ReadErrorFromErrno(errno);
  // stat succeeds on a directory, so it has to be refused here; length stays unchanged on failure.
  if (S_ISDIR(st.st_mode)) return FileError::kOpenFailed;
  length = uint64_t(st.st_size);
  return FileError::kNone;
}

FileError ReadWholeFile(const std::string& path, std::vector<uint8_t>& data) {
  CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) return ReadErrorFromErrno(errno);
  struct stat st {};
  // The length comes from the open descriptor, so it belongs to the very file being read even if
  // the path is replaced meanwhile.
  if (::fstat(fd.Get(), &st) != 0) return ReadErrorFromErrno(errno);
  if (S_ISDIR(st.st_mode)) return FileError::kOpenFailed;
  data.assign(size_t(st.st_size), 0);
  size_t done = 0;
  // read may deliver less than asked. If 100 bytes are expected and the end comes after 60, done
  // stays 60 and the result is kReadUnexpected, with data still sized 100.
  while (done < data.size()) {
    const ssize_t n = ::read(fd.Get(), data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadErrorFromErrno(errno);
    if (n == 0) break;
    done += size_t(n);
  }
  // A file that changed length while it was read is not trusted.
  if (done != data.size()) return FileError::kReadUnexpected;
  return FileError::kNone;
}

FileError WriteFileAtomically(const std::string& path, std::span<const uint8_t> data) {
  const int error = ReplaceFileAtomically(path, data);
  return error == 0 ? FileError::kNone : WriteErrorFromErrno(error);
}

