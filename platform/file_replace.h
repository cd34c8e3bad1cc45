// Atomic replacement of a file the user keeps: the data goes to a temporary
// file beside the target, is flushed to disk and renamed over the target, so
// a failed or interrupted save leaves the previous file intact. Errors are
// errno values (0 = success). Standard and POSIX library only, so the
// console tools use it too. Any thread; blocks on the file system.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Closes a descriptor when it goes out of scope.
class CFd {
 public:
  explicit CFd(int fd) : m_fd(fd) {}
  ~CFd();
  CFd(const CFd&) = delete;
  CFd& operator=(const CFd&) = delete;
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

// A file written in steps that appears under its name only on Commit: until
// then the data goes to a temporary file beside it, which the destructor
// removes when Commit was not reached or failed. An existing file keeps its
// permissions, a symbolic link keeps pointing at the file it names, and a
// file the user made read-only is not replaced.
class CAtomicFile {
 public:
  CAtomicFile() = default;
  ~CAtomicFile();
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;

  // Creates the temporary file for 'path'. With 'replace' false, Commit
  // fails with EEXIST rather than replace an existing file.
  int Create(const std::string& path, bool replace);
  // Appends data; a failure is kept and reported by Commit.
  void Write(std::span<const uint8_t> data);
  // Flushes the data to disk and renames the temporary file to the target.
  int Commit();

 private:
  void Discard();

  int m_fd = -1;
  bool m_replace = true;
  int m_error = 0;
  std::string m_target;
  std::string m_tempPath;
};

// Create, Write and Commit in one call; 0 or the errno of the failure.
int ReplaceFileAtomically(const std::string& path, std::span<const uint8_t> data, bool replace = true);

// Renames 'from' to 'to' only when 'to' does not exist yet; false (and
// nothing changed) otherwise or on any failure.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Test seam: while not 0, every atomic write fails with this errno after its
// temporary file was created and partly written.
void SetAtomicWriteFault(int error);
