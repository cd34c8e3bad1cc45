// Whole-file reads and atomic whole-file writes for the files the user keeps.
// A write goes to a temporary file beside the target, is flushed to disk and
// then renamed over the target, so a failed or interrupted save leaves the
// previous file intact. Any thread; blocks on the file system.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "file_error.h"

// Reads the whole file; 'size' is its length. kNone on success.
FileError ReadWholeFile(const std::string& path, std::vector<uint8_t>& data);
// The file's length in bytes, or a read error (kNotFound, ...).
FileError FileLength(const std::string& path, uint64_t& length);

// Replaces (or creates) 'path' with 'data'. An existing file keeps its
// permissions; a symbolic link keeps pointing at the file it names.
FileError WriteFileAtomically(const std::string& path, std::span<const uint8_t> data);
// Like WriteFileAtomically, but fails with kWriteProtected (errno EEXIST)
// when 'path' exists: never replaces a file.
FileError WriteNewFileAtomically(const std::string& path, std::span<const uint8_t> data);

// A file written in steps that appears under its name only on Commit: until
// then the data goes to a temporary file beside it, which the destructor
// removes when Commit was not reached or failed.
class CAtomicFile {
 public:
  CAtomicFile() = default;
  ~CAtomicFile();
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;

  // Creates the temporary file for 'path'. With 'replace' false, Commit
  // fails rather than replace an existing file.
  FileError Create(const std::string& path, bool replace);
  // Appends data; a failure is kept and reported by Commit.
  void Write(std::span<const uint8_t> data);
  // Flushes the data to disk and renames the temporary file to the target.
  FileError Commit();

 private:
  void Discard();

  int m_fd = -1;
  bool m_replace = true;
  int m_error = 0;
  std::string m_target;
  std::string m_tempPath;
};

// Renames 'from' to 'to' only when 'to' does not exist yet; false (and
// nothing changed) otherwise or on any failure.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Test seam: while not 0, every atomic write fails with this errno after its
// temporary file was created and partly written.
void SetAtomicWriteFault(int error);
