// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of the files the user keeps (patchbank, koru.cfg, KORU.INI,
// the patch list, the migration tools' files, the installed files): the data
// goes to a temporary file beside the target, is flushed to disk and renamed
// over the target, so a failed or interrupted save leaves the previous file
// intact. Standard and POSIX library only, so the console tools use it too.
// Any thread; blocks on the file system.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "file_error.h"

// Closes a descriptor when it goes out of scope.
class CFd {
 public:
  explicit CFd(int fd) : m_fd(fd) {}
  ~CFd();
  CFd(const CFd&) = delete;
  CFd& operator=(const CFd&) = delete;
  int Get() const { return m_fd; }
  // Closes the descriptor held and takes 'fd'.
  void Reset(int fd);

 private:
  int m_fd;
};

// A file written in steps that appears under its name only on Commit: until
// then the data goes to a temporary file beside it, which the destructor
// removes when Commit was not reached or failed. An existing file keeps its
// permission bits, and its owner and group where the process may set them; a
// symbolic link keeps pointing at the file it names, also one that names no
// file yet; only a regular file is replaced: a file the user made read-only,
// a device, a pipe or a socket is refused and left as it is.
class CAtomicFile {
 public:
  CAtomicFile() = default;
  ~CAtomicFile();
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;

  // Creates the temporary file for 'path', or tells why 'path' may not be
  // written (kNotRegularFile, kReadOnly, ...; nothing is created then).
  // With 'replace' false, Commit fails rather than replace an existing file.
  FileError Create(const std::string& path, bool replace);
  // The permission bits the file gets in place of those of the file it
  // replaces (a new file gets 0666 less the umask otherwise). After Create.
  void SetMode(mode_t mode);
  // The temporary file, for writers that fill it by name (a decompressor)
  // or through the descriptor; valid between Create and Commit.
  const std::string& TemporaryPath() const { return m_tempPath; }
  int Fd() const { return m_fd; }
  // Appends data; a failure is kept and reported by Commit.
  void Write(std::span<const uint8_t> data);
  // Flushes the data to disk and renames the temporary file to the target.
  FileError Commit();

 private:
  void Discard();
  int CommitErrno();

  int m_fd = -1;
  bool m_replace = true;
  int m_error = 0;
  std::string m_target;
  std::string m_tempPath;
};

// Replaces (or creates) 'path' with 'data': Create, Write and Commit in one
// call.
FileError WriteFileAtomically(const std::string& path, std::span<const uint8_t> data);

// Creates every missing folder above 'path', like mkdir -p of its folder.
void CreateParentFolders(const std::string& path);

// Renames 'from' to 'to' only when 'to' does not exist yet; false (and
// nothing changed) otherwise or on any failure.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Test seam: while not 0, every atomic write fails with this errno after its
// temporary file was created and partly written.
void SetAtomicWriteFault(int error);
