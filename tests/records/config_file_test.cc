// SPDX-License-Identifier: GPL-3.0-or-later
// koru.cfg: bytes as written by hand, round trip, short and missing files.
#include "config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "atomic_file.h"
#include "file_bytes.h"
#include "file_read.h"
#include "temp_folder.h"

namespace {

void PutWord(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
}

ConfigFile SampleConfig() {
  ConfigFile c{};
  c.voiceSetIndex[0] = 2;
  c.voiceSetIndex[255] = -1;
  c.panicWithNotes[17] = 1;  // port 2, channel 2
  c.routes[0] = ControllerRoute{1, 2, 3, 4, 5};
  c.routes[1] = ControllerRoute{0, 0xFF, 0xFF, 255, 0xFF};
  return c;
}

std::vector<uint8_t> SampleBytes() {
  std::vector<uint8_t> b(2070, 0);
  PutWord(b, 0, 2);
  PutWord(b, 1020, 0xFFFFFFFF);
  PutWord(b, 1024 + 17 * 4, 1);
  PutWord(b, 2048, 1);
  b[2052] = 2;
  b[2053] = 3;
  PutWord(b, 2054, 4);
  b[2058] = 5;
  PutWord(b, 2059, 0);
  b[2063] = 0xFF;
  b[2064] = 0xFF;
  PutWord(b, 2065, 255);
  b[2069] = 0xFF;
  return b;
}

bool Same(const ConfigFile& a, const ConfigFile& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ConfigFile, WritesTheThreeBlocksAsLaidOut) {
  CTempFolder dir;
  ASSERT_EQ(WriteConfigFile(dir.File("koru.cfg"), SampleConfig()), FileError::kNone);
  EXPECT_EQ(ReadBytes(dir.File("koru.cfg")), SampleBytes());
}

TEST(ConfigFile, ReadsBytesWrittenByHand) {
  CTempFolder dir;
  WriteBytes(dir.File("koru.cfg"), SampleBytes());
  ConfigFile c{};
  ASSERT_TRUE(ReadConfigFile(dir.File("koru.cfg"), c));
  EXPECT_TRUE(Same(c, SampleConfig()));
}

TEST(ConfigFile, RoundTripOfEveryByte) {
  CTempFolder dir;
  const auto bytes = PatternBytes(2070, 5);
  ConfigFile c{};
  std::memcpy(&c, bytes.data(), 2070);
  ASSERT_EQ(WriteConfigFile(dir.File("koru.cfg"), c), FileError::kNone);
  ConfigFile back{};
  ASSERT_TRUE(ReadConfigFile(dir.File("koru.cfg"), back));
  EXPECT_TRUE(Same(c, back));
  EXPECT_EQ(ReadBytes(dir.File("koru.cfg")), bytes);
}

TEST(ConfigFile, AShortFileFillsInOrderAndTheRestKeepsItsValue) {
  CTempFolder dir;
  const auto full = SampleBytes();
  WriteBytes(dir.File("koru.cfg"), std::vector<uint8_t>(full.begin(), full.begin() + 1030));
  ConfigFile c{};
  c.routes[1].controller = 42;
  c.panicWithNotes[100] = 9;
  ASSERT_TRUE(ReadConfigFile(dir.File("koru.cfg"), c));
  EXPECT_EQ(+c.voiceSetIndex[0], 2);
  EXPECT_EQ(+c.voiceSetIndex[255], -1);
  EXPECT_EQ(+c.panicWithNotes[1], 0);   // bytes 1028-1031 were partly read: 0 from the file
  EXPECT_EQ(+c.panicWithNotes[17], 0);  // beyond the file, kept
  EXPECT_EQ(+c.panicWithNotes[100], 9);
  EXPECT_EQ(+c.routes[1].controller, 42);
}

TEST(ConfigFile, ExtraBytesAreIgnoredAndAMissingFileReadsNothing) {
  CTempFolder dir;
  auto bytes = SampleBytes();
  bytes.resize(3000, 0xAB);
  WriteBytes(dir.File("koru.cfg"), bytes);
  ConfigFile c{};
  ASSERT_TRUE(ReadConfigFile(dir.File("koru.cfg"), c));
  EXPECT_TRUE(Same(c, SampleConfig()));

  ConfigFile untouched = SampleConfig();
  EXPECT_FALSE(ReadConfigFile(dir.File("missing.cfg"), untouched));
  EXPECT_TRUE(Same(untouched, SampleConfig()));
}

TEST(ConfigFile, AFailedSaveKeepsThePreviousFile) {
  CTempFolder dir;
  WriteBytes(dir.File("koru.cfg"), SampleBytes());
  SetAtomicWriteFault(ENOSPC);
  EXPECT_EQ(WriteConfigFile(dir.File("koru.cfg"), ConfigFile{}), FileError::kDiskFull);
  SetAtomicWriteFault(0);
  EXPECT_EQ(ReadBytes(dir.File("koru.cfg")), SampleBytes());
  EXPECT_EQ(dir.Entries().size(), 1u);
}

// A 64 GiB koru.cfg (sparse) gives its 2070 bytes; reading it whole would
// take all the memory there is.
TEST(ConfigFile, AHugeFileGivesItsFirst2070Bytes) {
  CTempFolder dir;
  WriteBytes(dir.File("koru.cfg"), SampleBytes());
  ASSERT_EQ(::truncate(dir.File("koru.cfg").c_str(), off_t(64) << 30), 0);
  ConfigFile c{};
  ASSERT_TRUE(ReadConfigFile(dir.File("koru.cfg"), c));
  EXPECT_TRUE(Same(c, SampleConfig()));
}

// A pipe named koru.cfg, directly or through a link, is not read: the
// start-up would wait on it for ever. The tables keep what they held, and a
// save leaves the pipe a pipe.
TEST(ConfigFile, APipeIsNeitherReadNorReplaced) {
  CTempFolder dir;
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0644), 0);
  std::filesystem::create_symlink("pipe", dir.File("koru.cfg"));
  const std::string path = dir.File("koru.cfg");
  // In a child process, which the alarm ends should the read block (a
  // safety net that a correct reader never reaches).
  EXPECT_EXIT(
      {
        ::alarm(60);
        ConfigFile c = SampleConfig();
        const bool read = ReadConfigFile(path, c);
        std::_Exit(!read && Same(c, SampleConfig()) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(WriteConfigFile(path, SampleConfig()), FileError::kNotRegularFile);
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.File("pipe")));
}

}  // namespace
