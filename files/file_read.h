// Whole-file reads of the files the user keeps. Any thread; blocks on the
// file system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file_error.h"

// Reads the whole file into 'data'. kNone on success.
FileError ReadWholeFile(const std::string& path, std::vector<uint8_t>& data);
// The file's length in bytes, or a read error (kNotFound, ...).
FileError FileLength(const std::string& path, uint64_t& length);
