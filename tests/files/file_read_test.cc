// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of the user's files never wait on a pipe, never read a special
// file and never take more memory than the file's purpose needs. Every
// target is made in the test's own folder.
#include "file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "atomic_file.h"
#include "file_bytes.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kHuge = uint64_t(64) << 30;  // 64 GiB, sparse

// Runs 'read' in a child process, which exits 0 when it returned true. A
// reader that blocks on a pipe would never return; the alarm then ends the
// child, a safety net that a correct reader never reaches.
void ExpectReturnsTrue(const std::function<bool()>& read) {
  EXPECT_EXIT(
      {
        ::alarm(60);
        std::_Exit(read() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

class FileReadTest : public testing::Test {
 protected:
  std::string Path(const char* name) const { return m_dir.File(name); }
  CTempFolder m_dir;
};

TEST_F(FileReadTest, APipeWithoutAWriterIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(Path("koru.cfg").c_str(), 0644), 0);
  fs::create_symlink("koru.cfg", Path("link.cfg"));
  for (const char* name : {"koru.cfg", "link.cfg"}) {
    const std::string path = Path(name);
    ExpectReturnsTrue([&] {
      std::vector<uint8_t> data;
      uint64_t length = 0;
      return ReadWholeFile(path, data) == FileError::kNotRegularFile &&
             ReadFileStart(path, 2070, data) == FileError::kNotRegularFile &&
             FileLength(path, length) == FileError::kNotRegularFile;
    });
  }
}

TEST_F(FileReadTest, APipeWithDataIsRefusedAndItsDataIsNotTaken) {
  ASSERT_EQ(::mkfifo(Path("KORU.INI").c_str(), 0644), 0);
  // Held open for writing here, so neither an open nor a read would block.
  CFd writer(::open(Path("KORU.INI").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  ASSERT_GE(writer.Get(), 0);
  const std::vector<uint8_t> sent = PatternBytes(100, 3);
  ASSERT_EQ(::write(writer.Get(), sent.data(), sent.size()), ssize_t(sent.size()));
  std::vector<uint8_t> data;
  EXPECT_EQ(ReadWholeFile(Path("KORU.INI"), data), FileError::kNotRegularFile);
  EXPECT_EQ(ReadFileStart(Path("KORU.INI"), 2070, data), FileError::kNotRegularFile);
  EXPECT_TRUE(data.empty());
  std::vector<uint8_t> left(200);
  EXPECT_EQ(::read(writer.Get(), left.data(), left.size()), ssize_t(sent.size()));
}

TEST_F(FileReadTest, AFolderKeepsTheOpenFailedMessage) {
  std::vector<uint8_t> data;
  EXPECT_EQ(ReadWholeFile(m_dir.Path(), data), FileError::kOpenFailed);
  uint64_t length = 0;
  EXPECT_EQ(FileLength(m_dir.Path(), length), FileError::kOpenFailed);
}

TEST_F(FileReadTest, AHugeSparseFileGivesItsStartAndIsRefusedWhole) {
  const std::vector<uint8_t> start = PatternBytes(2070, 4);
  WriteBytes(Path("koru.cfg"), start);
  ASSERT_EQ(::truncate(Path("koru.cfg").c_str(), off_t(kHuge)), 0);
  std::vector<uint8_t> data;
  ASSERT_EQ(ReadFileStart(Path("koru.cfg"), 2070, data), FileError::kNone);
  EXPECT_EQ(data, start);
  EXPECT_EQ(ReadWholeFile(Path("koru.cfg"), data, uint64_t(16) << 20), FileError::kTooLarge);
  uint64_t length = 0;
  EXPECT_EQ(FileLength(Path("koru.cfg"), length), FileError::kNone);
  EXPECT_EQ(length, kHuge);
}

TEST_F(FileReadTest, LengthLimitIsInclusive) {
  const std::vector<uint8_t> bytes = PatternBytes(1000, 5);
  WriteBytes(Path("a"), bytes);
  std::vector<uint8_t> data;
  ASSERT_EQ(ReadWholeFile(Path("a"), data, 1000), FileError::kNone);
  EXPECT_EQ(data, bytes);
  EXPECT_EQ(ReadWholeFile(Path("a"), data, 999), FileError::kTooLarge);
}

TEST_F(FileReadTest, AShortFileGivesWhatItHolds) {
  const std::vector<uint8_t> bytes = PatternBytes(30, 6);
  WriteBytes(Path("koru.cfg"), bytes);
  std::vector<uint8_t> data;
  ASSERT_EQ(ReadFileStart(Path("koru.cfg"), 2070, data), FileError::kNone);
  EXPECT_EQ(data, bytes);
}

TEST_F(FileReadTest, MissingFilesAndLongNamesAreToldApart) {
  std::vector<uint8_t> data;
  EXPECT_EQ(ReadWholeFile(Path("none"), data), FileError::kNotFound);
  EXPECT_EQ(ReadWholeFile(Path("none/a"), data), FileError::kNotFound);
  EXPECT_EQ(ReadWholeFile(m_dir.File(std::string(256, 'n')), data), FileError::kNameTooLong);
}

}  // namespace
