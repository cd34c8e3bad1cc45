// SPDX-License-Identifier: GPL-3.0-or-later
#include "medium_fixture.h"

#include <sys/stat.h>

#include <array>
#include <cstdlib>

namespace {

// Sets up the surroundings of an installation for the tests. CTestHome saves three environment
// variables, points them into a temporary folder and restores them in its destructor. CTestMedium
// writes its files from m_contents and then compresses two of them in place, so the map keeps the
// plain bytes to compare with. The environment is shared by the whole process, so overlapping
// CTestHome objects must be destroyed in reverse order.
constexpr const char* kUnset = "\1";
constexpr std::array<const char*, 3> kHomeVariables{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
constexpr std::array<const char*, 2> kCompressed{"KORU.PBK", "KORU.HLP"};

std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
Bytes FromText(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

CTestHome::CTestHome() : m_home(m_folder.Path()) {
  for (const char* variable : kHomeVariables) {
    const char* old = std::getenv(variable);
    // Copied into a string at once, since a later setenv may invalidate the pointer from getenv.
    // The marker keeps an unset variable apart from an empty one.
    m_saved[variable] = old ? old : kUnset;
  }
  ::setenv("HOME", m_home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
  ::setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
}

CTestHome::~CTestHome() {
  for (const auto& [variable, old] : m_saved) {
    if (old == kUnset)
      ::unsetenv(variable.c_str());
    else
      ::setenv(variable.c_str(), old.c_str(), 1);
  }
}

Bytes Pattern(size_t size, uint32_t seed) {
  Bytes bytes;
  bytes.reserve(size);
  uint32_t state = seed;
  while (bytes.size() < size) {
    state = state * 1664525u + 1013904223u;
    const size_t run = (state >> 24) % 40;
    if ((state & 0x100) && bytes.size() > 300) {
      // a repeat of earlier bytes
      const size_t from = bytes.size() - 1 - (state >> 9) % 300;
      // With at least 301 bytes present, from lies 1 to 300 bytes before the end and cannot be
      // negative. A run longer than that distance reads bytes it has just appended.
      for (size_t i = 0; i < run && bytes.size() < size; ++i) bytes.push_back(bytes[from + i]);
    } else {
      for (size_t i = 0; i < run && bytes.size() < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes.push_back(static_cast<uint8_t>(state >> 16));
      }
    }
  }
  return bytes;
}

bool CompressInPlace(const std::string& path) {
  // Temporary paths hold no quote, so single quotes keep the shell out.
  const std::string command = "mscompress '" + path + "' && mv '" + path + "_' '" + path + "'";
  return std::system(command.c_str()) == 0;
}

// This folder name replaces the default given in the class.
CTestMedium::CTestMedium() : m_folder("koru-medium") {
  m_contents = {
      {"KORU.INI", FromText("[Settings]\nProg. Change Channel=0\n")},
      {"koru", FromText("#!/bin/sh\necho koru\n")},
      {"KORU.HLP", FromText("<html><body>" + Text(Pattern(3000, 7)) + "</body></html>")},
      {"KORU.PBK", Pattern(174080, 1)},
      {"liblivefilter.so", Pattern(20000, 2)},
      {"libkoruplatform.so", Pattern(30000, 3)},
      {"libkorufiles.so", Pattern(10000, 4)},
      {"README.ASC", FromText("KORU read me\n")},
      {"uninstall", FromText("#!/bin/sh\necho uninstall\n")},
      {"koru.svg", FromText("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\"/>\n")},
  };
  for (const auto& [name, bytes] : m_contents) WriteBytes(Path() + "/" + name, bytes);
  for (const char* program : {"koru", "uninstall"}) ::chmod((Path() + "/" + program).c_str(), 0755);
  for (const char* name : kCompressed) CompressInPlace(Path() + "/" + name);
}
