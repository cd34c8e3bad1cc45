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

// The step-wise writer, the no-replace rename and the fault seam of tests.
#include "file_replace.h"
