// SPDX-License-Identifier: GPL-3.0-or-later
// The patchbank file: bytes as written by hand, round trips, refused lengths
// and saves that fail.
#include "patchbank_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "atomic_file.h"
#include "bank_fixture.h"
#include "file_bytes.h"
#include "file_read.h"
#include "temp_folder.h"

namespace {

// Checks reading and writing of the patchbank file, which is 128 records of 1360 bytes back to
// back with nothing around them. Expected bytes are built by offset or taken from patterns, then
// compared with the file and with the records in memory. Wrong lengths must be refused without
// touching the bank. The failed-save tests share a fixture that puts an old bank on disk and tries
// to write a new one over it, with write faults, missing folders or file permissions in the way.
void Fill(std::vector<uint8_t>& b, size_t from, size_t to, uint8_t value) {
  for (size_t i = from; i < to; ++i) b[i] = value;
}
// Stores little-endian 32-bit values. The range must be a multiple of four bytes long, or the last
// value would run past its end.
void FillWords(std::vector<uint8_t>& b, size_t from, size_t to, uint32_t value) {
  for (size_t i = from; i < to; i += 4)
    for (int k = 0; k < 4; ++k) b[i + k] = uint8_t(value >> (8 * k));
}

// A freshly initialised record, written out field range by field range from
// the record table, without the struct.
std::vector<uint8_t> InitialRecordBytes(int index) {
  // The ranges below are half-open: the second number is the first byte not filled. Bytes that no
  // range names stay zero.
  std::vector<uint8_t> b(1360, 0);
  Fill(b, 64, 80, 127);                       // highNote
  Fill(b, 97, 113, 1);                        // velocityMin
  Fill(b, 113, 129, 127);                     // velocityMax
  FillWords(b, 273, 337, 1);                  // pitchBendOn
  Fill(b, 337, 433, 0xFF);                    // controller pairs
  FillWords(b, 433, 497, 1);                  // sustainPedalOn
  Fill(b, 497, 513, 64);                      // sustainPedalCC
  FillWords(b, 513, 577, 1);                  // volumeSliderOn
  Fill(b, 577, 593, 7);                       // volumeSliderCC
  FillWords(b, 593, 657, 1);                  // modWheelOn
  Fill(b, 657, 673, 1);                       // modWheelCC
  Fill(b, 673, 753, 0xFF);                    // effectVoice, reserved 677 and 689
  Fill(b, 769 + 4 * 16, 769 + 7 * 16, 63);    // reserved arrays 5-7
  Fill(b, 769 + 7 * 16, 769 + 12 * 16, 127);  // reserved arrays 8-12
  FillWords(b, 961, 1217, 1);                 // reserved integers
  Fill(b, 1281, 1313, 0xFF);                  // voice, volume
  Fill(b, 1313, 1329, 63);                    // pan
  const std::string name = std::to_string(index + 1) + " Initial Patch";
  std::copy(name.begin(), name.end(), b.begin() + 1329);
  return b;
}

TEST(PatchbankFile, InitialBankIsWrittenAsTheRecordTableSays) {
  CTempFolder dir;
  CTestBank bank;
  bank.InitAll();
  ASSERT_EQ(WritePatchbankFile(dir.File("KORU.PBK"), bank.Pointers()), FileError::kNone);
  const auto file = ReadBytes(dir.File("KORU.PBK"));
  // 128 records of 1360 bytes, with no header or trailer.
  ASSERT_EQ(file.size(), 174080u);
  for (int i = 0; i < kPatches; ++i) {
    const std::vector<uint8_t> record(file.begin() + i * 1360, file.begin() + (i + 1) * 1360);
    ASSERT_EQ(record, InitialRecordBytes(i)) << "patch " << i + 1;
  }
}

TEST(PatchbankFile, SaveThenOpenGivesBackEveryByteIncludingReservedRanges) {
  CTempFolder dir;
  CTestBank saved;
  saved.SetBytes(PatternBytes(kPatchbankFileSize, 7));
  ASSERT_EQ(WritePatchbankFile(dir.File("a.pbk"), saved.Pointers()), FileError::kNone);
  // The raw file is compared before it is opened again, since a mistake made alike by writer and
  // reader would cancel out in the round trip.
  EXPECT_EQ(ReadBytes(dir.File("a.pbk")), saved.Bytes());

  CTestBank opened;
  ASSERT_EQ(ReadPatchbankFile(dir.File("a.pbk"), opened.Pointers()), FileError::kNone);
  EXPECT_EQ(opened.Bytes(), saved.Bytes());
}

TEST(PatchbankFile, PatchNStartsAtItsRecordOffset) {
  CTempFolder dir;
  auto bytes = PatternBytes(kPatchbankFileSize, 3);
  const char name[] = "Strings and Pad";
  // sizeof counts the terminator too, so the name ends there although pattern bytes follow it in
  // the field.
  std::copy(name, name + sizeof name, bytes.begin() + 1360 * 99 + 1329);  // patch 100
  bytes[1360 * 127 + 1217] = 1;                                           // patch 128, filter 1 on
  WriteBytes(dir.File("b.pbk"), bytes);

  CTestBank bank;
  ASSERT_EQ(ReadPatchbankFile(dir.File("b.pbk"), bank.Pointers()), FileError::kNone);
  EXPECT_STREQ(bank[99].name, "Strings and Pad");
  // Only the lowest byte of the flag was set above; the other three still hold pattern bytes, so
  // they are masked off.
  EXPECT_EQ(bank[127].filterOn[0] & 0xFF, 1);
  EXPECT_EQ(bank.Bytes(), bytes);
}

struct WrongLength {
  size_t size;
  FileError error;
  // GoogleTest finds this by argument-dependent lookup and prints the length instead of the raw
  // bytes of the struct.
  friend void PrintTo(const WrongLength& w, std::ostream* os) { *os << w.size << " bytes"; }
};

class PatchbankWrongLength : public testing::TestWithParam<WrongLength> {};

TEST_P(PatchbankWrongLength, IsRefusedAndChangesNoRecord) {
  CTempFolder dir;
  WriteBytes(dir.File("x.pbk"), PatternBytes(GetParam().size, 11));
  CTestBank bank;
  bank.InitAll();
  // Taken before the read, so that a partial load shows up as a difference even when the right
  // error is returned.
  const auto before = bank.Bytes();
  EXPECT_EQ(ReadPatchbankFile(dir.File("x.pbk"), bank.Pointers()), GetParam().error);
  EXPECT_EQ(bank.Bytes(), before);
}

// The lengths include an empty file, a single record, and one byte below and above the valid
// 174080. 129024 bytes, which is 128 times 1008, has an error of its own.
INSTANTIATE_TEST_SUITE_P(Lengths, PatchbankWrongLength,
                         testing::Values(WrongLength{0, FileError::kWrongLength},
                                         WrongLength{1000, FileError::kWrongLength},
                                         WrongLength{1360, FileError::kWrongLength},
                                         WrongLength{129024, FileError::kOlderLayout},
                                         WrongLength{174079, FileError::kWrongLength},
                                         WrongLength{174081, FileError::kWrongLength}),
                         [](const testing::TestParamInfo<WrongLength>& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so the length serves as the name.
                           return "Bytes" + std::to_string(info.param.size);
                         });

TEST(PatchbankFile, MissingFileAndFolderAreReportedAsSuch) {
  CTempFolder dir;
  CTestBank bank;
  EXPECT_EQ(ReadPatchbankFile(dir.File("none.pbk"), bank.Pointers()), FileError::kNotFound);
  // The path is the folder itself: it exists, so the answer must differ from a missing file.
  EXPECT_EQ(ReadPatchbankFile(dir.Path(), bank.Pointers()), FileError::kOpenFailed);
}

// Each test begins with m_old saved as KORU.PBK and m_new in memory only, so the file's content
// tells whether a save went through.
class PatchbankFailedSave : public testing::Test {
 protected:
  void SetUp() override {
    m_old.SetBytes(PatternBytes(kPatchbankFileSize, 1));
    ASSERT_EQ(WritePatchbankFile(m_dir.File("KORU.PBK"), m_old.Pointers()), FileError::kNone);
    m_new.SetBytes(PatternBytes(kPatchbankFileSize, 2));
  }
  // Runs after a fatal assertion too, so a fault set by one test cannot spoil the saves of the
  // next.
  void TearDown() override { SetAtomicWriteFault(0); }

  CTempFolder m_dir;
  CTestBank m_old;
  CTestBank m_new;
};

TEST_F(PatchbankFailedSave, DiskFullKeepsTheOldFileAndLeavesNoTemporary) {
  SetAtomicWriteFault(ENOSPC);
  EXPECT_EQ(WritePatchbankFile(m_dir.File("KORU.PBK"), m_new.Pointers()), FileError::kDiskFull);
  EXPECT_EQ(ReadBytes(m_dir.File("KORU.PBK")), m_old.Bytes());
  // The old file must be the only entry; a leftover temporary would appear here.
  EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"KORU.PBK"});
}

TEST_F(PatchbankFailedSave, OtherWriteErrorsMapToTheirMessages) {
  SetAtomicWriteFault(EIO);
  EXPECT_EQ(WritePatchbankFile(m_dir.File("KORU.PBK"), m_new.Pointers()), FileError::kWriteUnexpected);
  SetAtomicWriteFault(EROFS);
  EXPECT_EQ(WritePatchbankFile(m_dir.File("KORU.PBK"), m_new.Pointers()), FileError::kReadOnly);
  EXPECT_EQ(ReadBytes(m_dir.File("KORU.PBK")), m_old.Bytes());
}

TEST_F(PatchbankFailedSave, IntoAMissingFolderIsNotFound) {
  EXPECT_EQ(WritePatchbankFile(m_dir.File("no/such/KORU.PBK"), m_new.Pointers()), FileError::kNotFound);
  // A path through a file where a folder should be.
  EXPECT_EQ(WritePatchbankFile(m_dir.File("KORU.PBK/x.pbk"), m_new.Pointers()), FileError::kNotFound);
  EXPECT_EQ(ReadBytes(m_dir.File("KORU.PBK")), m_old.Bytes());
}

TEST_F(PatchbankFailedSave, AReadOnlyFileIsNotReplaced) {
  // Permission bits do not stop the superuser, so the save below would not be refused.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write every file";
  ASSERT_EQ(::chmod(m_dir.File("KORU.PBK").c_str(), 0444), 0);
  // Replacing a file by rename needs write access to the folder only, so mode 0444 alone would not
  // prevent it. The save has to respect the mode itself.
  EXPECT_EQ(WritePatchbankFile(m_dir.File("KORU.PBK"), m_new.Pointers()), FileError::kReadOnly);
  EXPECT_EQ(ReadBytes(m_dir.File("KORU.PBK")), m_old.Bytes());
}

TEST_F(PatchbankFailedSave, ASuccessfulSaveKeepsPermissionsAndLinks) {
  ASSERT_EQ(::chmod(m_dir.File("KORU.PBK").c_str(), 0640), 0);
  // The target is relative, so it is resolved from the folder that holds the link.
  std::filesystem::create_symlink("KORU.PBK", m_dir.File("link.pbk"));
  // Saved through the link: the link must survive and the file it points to must get the new
  // bytes.
  ASSERT_EQ(WritePatchbankFile(m_dir.File("link.pbk"), m_new.Pointers()), FileError::kNone);
  EXPECT_TRUE(std::filesystem::is_symlink(m_dir.File("link.pbk")));
  EXPECT_EQ(ReadBytes(m_dir.File("KORU.PBK")), m_new.Bytes());
  struct stat st {};
  ASSERT_EQ(::stat(m_dir.File("KORU.PBK").c_str(), &st), 0);
  // st_mode also carries the file type, so only the permission bits are compared.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
