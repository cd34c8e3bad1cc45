// SPDX-License-Identifier: GPL-3.0-or-later
// The patch list export against an expected file written by hand.
#include "patch_list.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "atomic_file.h"
#include "bank_fixture.h"
#include "file_bytes.h"
#include "file_read.h"
#include "temp_folder.h"

namespace {

// Checks the text export of a patch bank, both as a string from FormatPatchList and as a file from
// WritePatchList. Tests start from a bank of initial patches, change names where a case needs it,
// and look for lines together with their CR LF ends. The last test sets a write fault that stays
// on until it is set back to 0.
std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(PatchList, FreshNewPatchbankMatchesTheExpectedFile) {
  CTempFolder dir;
  CTestBank bank;
  bank.InitAll();
  ASSERT_EQ(WritePatchList(dir.File("KORU.txt"), "", bank.Pointers()), FileError::kNone);
  EXPECT_EQ(Text(ReadBytes(dir.File("KORU.txt"))), Text(ReadBytes(KORU_FIXTURES "/fresh_patch_list.txt")));
}

TEST(PatchList, NumbersAlignInThreeColumnsAndThePathFillsLineFour) {
  CTestBank bank;
  bank.InitAll();
  const std::string text = FormatPatchList("/home/me/LIVE.PBK", bank.Pointers());
  // rfind from position 0 can match only at the very start, so this is a prefix check.
  EXPECT_EQ(text.rfind("-- KORU Master Keyboard Controller --\r\n\r\n\r\n"
                       "Patchbank - /home/me/LIVE.PBK\r\n\r\n"
                       "  1 - 1 Initial Patch\r\n",
                       0),
            0u);
  // Numbers are right-aligned to three places: 10 gets one leading blank, 100 none. The line end
  // in front pins that width.
  EXPECT_NE(text.find("\r\n 10 - 10 Initial Patch\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n 99 - 99 Initial Patch\r\n100 - 100 Initial Patch\r\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\r\n128 - 128 Initial Patch\r\n"));
}

TEST(PatchList, NamesEndAtTheirZeroByteAndNeverPassThirtyCharacters) {
  CTestBank bank;
  bank.InitAll();
  std::memset(bank[1].name, 0, sizeof bank[1].name);
  // The field has 31 bytes, yet only 30 letters may come out.
  std::memset(bank[2].name, 'A', sizeof bank[2].name);  // no zero byte at all
  std::strcpy(bank[3].name, "Pad");
  bank[3].name[5] = 'x';  // bytes after the terminator are not written
  const std::string text = FormatPatchList("", bank.Pointers());
  EXPECT_NE(text.find("\r\n  2 - \r\n  3 - "), std::string::npos);
  EXPECT_NE(text.find("\r\n  3 - " + std::string(30, 'A') + "\r\n  4 - Pad\r\n"), std::string::npos);
}

TEST(PatchList, Latin1NamesAreWrittenAsUtf8) {
  CTestBank bank;
  bank.InitAll();
  std::strcpy(bank[0].name, "Caf\xE9 \xC4rger");
  const std::string text = FormatPatchList("", bank.Pointers());
  EXPECT_NE(text.find("\r\n  1 - Caf\xC3\xA9 \xC3\x84rger\r\n"), std::string::npos);
}

TEST(PatchList, AFailedWriteLeavesNoCutFile) {
  CTempFolder dir;
  CTestBank bank;
  bank.InitAll();
  WriteBytes(dir.File("old.txt"), {'o', 'l', 'd'});
  SetAtomicWriteFault(ENOSPC);
  EXPECT_EQ(WritePatchList(dir.File("new.txt"), "", bank.Pointers()), FileError::kDiskFull);
  EXPECT_EQ(WritePatchList(dir.File("old.txt"), "", bank.Pointers()), FileError::kDiskFull);
  SetAtomicWriteFault(0);
  // Neither a partial new.txt nor a temporary file may stay behind.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"old.txt"});
  EXPECT_EQ(Text(ReadBytes(dir.File("old.txt"))), "old");
}

}  // namespace
