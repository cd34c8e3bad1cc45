// SPDX-License-Identifier: GPL-3.0-or-later
// Whole files as bytes, for tests that write inputs and check outputs.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Empty when the file cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);
// The whole file as text; empty when it cannot be read.
std::string ReadText(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Anything at the path, a dangling link too.
bool Exists(const std::string& path);

// Bytes that differ from one position to the next, so a shifted or dropped
// byte shows.
std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed);

// The bytes of a plain record, as a file holds it.
template <class T>
std::vector<uint8_t> BytesOf(const T& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}
