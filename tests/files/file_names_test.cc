// SPDX-License-Identifier: GPL-3.0-or-later
// Finding KORU.PBK as koru.pbk, live.pbk as live.PBK.
#include "file_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "file_bytes.h"
#include "temp_folder.h"

namespace {

// Checks a lookup that takes a path and gives back the path of an existing file whose name matches
// apart from letter case, or an empty string. A table row lists the files to create in a fresh
// temporary folder, the name to ask for and the name expected back. The parameterised test turns
// these names into full paths, while a bare name is tested apart because its result depends on the
// process's current folder.
struct NameCase {
  const char* name;
  std::vector<std::string> present;
  std::string lookedFor;
  // Counts the characters at the end of the name that may differ in case; npos frees the whole
  // name. With 4, live.PBK finds live.pbk but not LIVE.pbk.
  size_t caseFreeTail;
  std::string found;  // empty: none
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

// Rows with several spellings need a file system that tells case apart. Capitals sort before small
// letters in byte order, so KORU.pbk beats Koru.Pbk at the second letter.
const NameCase kNameCases[] = {
    {"ExactNameComesFirst", {"KORU.PBK", "KORU.pbk", "koru.pbk"}, "KORU.PBK", std::string::npos, "KORU.PBK"},
    {"WholeNameIgnoringCase", {"koru.pbk"}, "KORU.PBK", std::string::npos, "koru.pbk"},
    {"FirstInByteOrderOfSeveral",
     {"koru.pbk", "Koru.Pbk", "KORU.pbk"},
     "KORU.PBK",
     std::string::npos,
     "KORU.pbk"},
    {"ExtensionOnlyIgnoringCase", {"live.pbk"}, "live.PBK", 4, "live.pbk"},
    {"BaseNameStaysExact", {"LIVE.pbk"}, "live.PBK", 4, ""},
    {"OtherLengthDoesNotMatch", {"KORU.PBK~", "KORU.PB"}, "KORU.PBK", std::string::npos, ""},
    {"NothingThere", {}, "KORU.PBK", std::string::npos, ""},
    {"OnlyLettersFoldNotOtherBytes", {"KORU_PBK"}, "KORU.PBK", std::string::npos, ""},
};

class FindFileIgnoringCaseTest : public testing::TestWithParam<NameCase> {};

TEST_P(FindFileIgnoringCaseTest, FindsTheFileTheUserSaved) {
  CTempFolder dir;
  for (const std::string& name : GetParam().present) WriteBytes(dir.File(name), {1});
  // No match must stay an empty string here, not become a path built from an empty name.
  const std::string expected = GetParam().found.empty() ? "" : dir.File(GetParam().found);
  EXPECT_EQ(FindFileIgnoringCase(dir.File(GetParam().lookedFor), GetParam().caseFreeTail), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, FindFileIgnoringCaseTest, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST(FindFileIgnoringCase, ABareNameIsLookedForInTheCurrentFolder) {
  CTempFolder dir;
  WriteBytes(dir.File("koru.pbk"), {1});
  // The current folder belongs to the whole process, so it is put back before the test ends. The
  // checks in between use EXPECT, because a failing ASSERT would return before the restoring line.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  EXPECT_EQ(FindFileIgnoringCase("KORU.PBK"), "koru.pbk");
  EXPECT_EQ(FindFileIgnoringCase("KORU.CFG"), "");
  std::filesystem::current_path(old);
}

}  // namespace
