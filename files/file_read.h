// SPDX-License-Identifier: GPL-3.0-or-later
// Reads of the files the user keeps. Only regular files are read, and the
// open never waits: a pipe or a device named like one of KORU's files (after
// following links) is refused rather than read, which could block for ever.
// Any thread; blocks on the file system only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "file_error.h"

inline constexpr uint64_t kNoLengthLimit = std::numeric_limits<uint64_t>::max();

// Reads the whole file into 'data'. A file longer than 'maxLength' bytes is
// refused with kTooLarge before anything is read. kNone on success.
FileError ReadWholeFile(const std::string& path, std::vector<uint8_t>& data,
                        uint64_t maxLength = kNoLengthLimit);
// Reads the first 'count' bytes, or the whole file when it is shorter; the
// rest of a longer file is not read.
FileError ReadFileStart(const std::string& path, size_t count, std::vector<uint8_t>& data);
// The file's length in bytes, or why it cannot be read (kNotFound,
// kNotRegularFile, ...).
FileError FileLength(const std::string& path, uint64_t& length);
