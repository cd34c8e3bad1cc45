// SPDX-License-Identifier: GPL-3.0-or-later
#include "expand_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "medium_fixture.h"

namespace {

// Checks a file copy that passes plain files through and expands compressed ones, returning false
// when it fails. Each test works in its own temporary folder, given by a base fixture that the
// parameterised one extends to run several contents. Compressed sources are made by writing known
// bytes and compressing them in place, so the copy must bring the original bytes back. The failure
// tests also look at the old destination or at the folder's list of names, to see that nothing was
// lost or left behind.
struct ContentCase {
  const char* label;
  Bytes content;
};
// GoogleTest finds this overload by the argument's type and prints the label in its messages
// instead of dumping the bytes, of which one case has 174080.
void PrintTo(const ContentCase& c, std::ostream* out) { *out << c.label; }

class ExpandCopyFailureTest : public ::testing::Test {
 protected:
  CTempFolder m_folder;
  std::string Path(const char* name) const { return m_folder.Path() + "/" + name; }
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one inherited from the fixture.
class ExpandCopyTest : public ExpandCopyFailureTest, public ::testing::WithParamInterface<ContentCase> {};

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  // A directory iterator promises no order, so the names are sorted before they are compared with
  // a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

mode_t Mode(const std::string& path) {
  // Starting from zero makes a failed stat come out as mode 0, which matches none of the modes the
  // tests expect.
  struct stat info {};
  ::stat(path.c_str(), &info);
  // The mask drops the file type and the set-id and sticky bits, leaving the nine permission bits.
  return info.st_mode & 0777;
}

TEST_F(ExpandCopyFailureTest, SmallAndEmptyPlainFilesAreCopiedUnchanged) {
  // The third content is just the four letters that open an SZDD signature; without the rest of a
  // header it must still be copied as plain data.
  for (const Bytes& content : {Bytes{}, Bytes{1, 2, 3, 4, 5}, Bytes{'S', 'Z', 'D', 'D'}}) {
    WriteBytes(Path("source"), content);
    ASSERT_TRUE(CopyExpanded(Path("source"), Path("copy")));
    EXPECT_EQ(ReadBytes(Path("copy")), content);
  }
}

TEST_P(ExpandCopyTest, PlainFileIsCopiedUnchanged) {
  WriteBytes(Path("source"), GetParam().content);
  ASSERT_TRUE(CopyExpanded(Path("source"), Path("copy")));
  EXPECT_EQ(ReadBytes(Path("copy")), GetParam().content);
}

TEST_P(ExpandCopyTest, CompressedFileIsExpandedByteForByte) {
  WriteBytes(Path("source"), GetParam().content);
  ASSERT_TRUE(CompressInPlace(Path("source")));
  // Without this check a source left uncompressed would pass too, by way of the plain copy.
  ASSERT_TRUE(IsSzddFile(Path("source")));
  ASSERT_TRUE(CopyExpanded(Path("source"), Path("copy")));
  EXPECT_EQ(ReadBytes(Path("copy")), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(Contents, ExpandCopyTest,
                         // mscompress itself writes files under 16 bytes wrongly, so the
                         // smallest case here is 16 bytes.
                         ::testing::Values(ContentCase{"sixteenBytes", Pattern(16, 4)},
                                           ContentCase{"patchbankSized", Pattern(174080, 11)},
                                           ContentCase{"allOneByte", Bytes(5000, 0x20)}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ExpandCopyFailureTest, ReplacesAnExistingDestinationAndLeavesNoTemporaryFile) {
  WriteBytes(Path("source"), {9, 9, 9});
  WriteBytes(Path("copy"), Pattern(1000, 3));
  ASSERT_TRUE(CopyExpanded(Path("source"), Path("copy")));
  EXPECT_EQ(ReadBytes(Path("copy")), (Bytes{9, 9, 9}));
  // Comparing the full list catches a leftover file under any name, so the test need not know how
  // temporary files are called.
  EXPECT_EQ(FolderNames(m_folder.Path()), (std::vector<std::string>{"copy", "source"}));
}

TEST_F(ExpandCopyFailureTest, MissingSourceFailsAndCreatesNothing) {
  EXPECT_FALSE(CopyExpanded(Path("missing"), Path("copy")));
  EXPECT_TRUE(FolderNames(m_folder.Path()).empty());
}

TEST_F(ExpandCopyFailureTest, CutOffCompressedFileFailsAndKeepsTheOldDestination) {
  Bytes content = Pattern(50000, 5);
  WriteBytes(Path("source"), content);
  ASSERT_TRUE(CompressInPlace(Path("source")));
  Bytes compressed = ReadBytes(Path("source"));
  // Cutting off the second half leaves the signature at the start, so the file still counts as
  // compressed and the error shows only when its data runs out. The old destination must survive
  // until an expansion has succeeded.
  compressed.resize(compressed.size() / 2);
  WriteBytes(Path("source"), compressed);
  WriteBytes(Path("copy"), {1, 2, 3});
  EXPECT_FALSE(CopyExpanded(Path("source"), Path("copy")));
  EXPECT_EQ(ReadBytes(Path("copy")), (Bytes{1, 2, 3}));
  EXPECT_EQ(FolderNames(m_folder.Path()), (std::vector<std::string>{"copy", "source"}));
}

TEST_F(ExpandCopyFailureTest, DestinationThatIsAFolderFails) {
  WriteBytes(Path("source"), {1});
  std::filesystem::create_directory(Path("copy"));
  EXPECT_FALSE(CopyExpanded(Path("source"), Path("copy")));
  // The folder must also stay empty: the copy may not place a file inside it instead.
  EXPECT_TRUE(std::filesystem::is_empty(Path("copy")));
}

TEST_F(ExpandCopyFailureTest, DestinationInMissingFolderFails) {
  WriteBytes(Path("source"), {1});
  EXPECT_FALSE(CopyExpanded(Path("source"), Path("missing/copy")));
}

// Installing into the medium's own folder must not empty the file it reads.
TEST_F(ExpandCopyFailureTest, CopyOntoItselfKeepsTheContentAndExpandsIt) {
  const Bytes content = Pattern(20000, 8);
  WriteBytes(Path("plain"), content);
  ASSERT_TRUE(CopyExpanded(Path("plain"), Path("plain")));
  EXPECT_EQ(ReadBytes(Path("plain")), content);
  // The packed round reads and replaces the same path, so afterwards that file holds the expanded
  // bytes.
  WriteBytes(Path("packed"), content);
  ASSERT_TRUE(CompressInPlace(Path("packed")));
  ASSERT_TRUE(CopyExpanded(Path("packed"), Path("packed")));
  EXPECT_EQ(ReadBytes(Path("packed")), content);
}

TEST_F(ExpandCopyFailureTest, PermissionsFollowTheSourceWithOwnerWrite) {
  struct ModeCase {
    mode_t source;
    mode_t copy;
  };
  // The copy's mode is the source's with owner write (0200) added: 0555 becomes 0755 and 0444
  // becomes 0644, while 0755 and 0640 already have that bit. From the second round on, the copy
  // replaces an existing file, whose old mode must not carry over.
  for (const ModeCase& c :
       {ModeCase{0755, 0755}, ModeCase{0640, 0640}, ModeCase{0555, 0755}, ModeCase{0444, 0644}}) {
    // Writing the source again needs owner write permission, so each round ends by setting it back
    // to 0644.
    WriteBytes(Path("source"), {1, 2});
    ::chmod(Path("source").c_str(), c.source);
    ASSERT_TRUE(CopyExpanded(Path("source"), Path("copy")));
    EXPECT_EQ(Mode(Path("copy")), c.copy) << std::oct << c.source;
    ::chmod(Path("source").c_str(), 0644);
  }
}

}  // namespace
