// SPDX-License-Identifier: GPL-3.0-or-later
// The messages shown for failed file operations, and how system errors map
// to them.
#include "file_error.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace {

// Checks the text that FileErrorText builds for an error and a path, and the kinds that the two
// errno functions choose. Short fixed messages are compared whole, while the longer ones are only
// searched for the parts that matter, so their remaining wording can change without breaking a
// test. Reading and writing are mapped apart because one errno can mean different kinds: EACCES
// gives kAccessDenied for a read and kWriteProtected for a write.
struct Text {
  FileError error;
  const char* expected;
};

// Some of these messages carry no path at all, and kNone gives an empty string; the exact
// comparison also catches a path added where none belongs.
TEST(FileErrorText, FrameworkMessagesAreExactWithThePathFilledIn) {
  const Text cases[] = {
      {FileError::kNone, ""},
      {FileError::kOpenFailed, "Failed to open document."},
      {FileError::kSaveFailed, "Failed to save document."},
      {FileError::kNotFound,
       "/b/K.PBK\nCannot find this file.\nPlease verify that the correct path and file name "
       "are given."},
      {FileError::kDiskFull, "Destination disk drive is full."},
      {FileError::kReadShared, "Unable to read from /b/K.PBK, it is opened by someone else."},
      {FileError::kWriteProtected, "Unable to write to /b/K.PBK, it is read-only or opened by someone else."},
      {FileError::kReadUnexpected, "An unexpected error occurred while reading /b/K.PBK."},
      {FileError::kWriteUnexpected, "An unexpected error occurred while writing /b/K.PBK."},
  };
  for (const auto& c : cases) EXPECT_EQ(FileErrorText(c.error, "/b/K.PBK"), c.expected) << int(c.error);
}

TEST(FileErrorText, RefusedPatchbanksNameTheFileAndTheOlderLayoutNamesTheTool) {
  const std::string wrong = FileErrorText(FileError::kWrongLength, "/b/K.PBK");
  // rfind with position 0 can match only at the very start, so a result of 0 means that the text
  // begins with the path on a line of its own.
  EXPECT_EQ(wrong.rfind("/b/K.PBK\n", 0), 0u) << wrong;
  EXPECT_NE(wrong.find("174080"), std::string::npos);
  const std::string older = FileErrorText(FileError::kOlderLayout, "/b/K.PBK");
  EXPECT_EQ(older.rfind("/b/K.PBK\n", 0), 0u) << older;
  EXPECT_NE(older.find("bankwiden"), std::string::npos);
}

TEST(FileErrorText, SystemErrorsMapToTheirKinds) {
  EXPECT_EQ(ReadErrorFromErrno(ENOENT), FileError::kNotFound);
  EXPECT_EQ(ReadErrorFromErrno(EACCES), FileError::kAccessDenied);
  EXPECT_EQ(ReadErrorFromErrno(EIO), FileError::kReadUnexpected);
  EXPECT_EQ(WriteErrorFromErrno(ENOSPC), FileError::kDiskFull);
  // An exhausted quota is reported like a full disk.
  EXPECT_EQ(WriteErrorFromErrno(EDQUOT), FileError::kDiskFull);
  EXPECT_EQ(WriteErrorFromErrno(EACCES), FileError::kWriteProtected);
  EXPECT_EQ(WriteErrorFromErrno(EROFS), FileError::kReadOnly);
  EXPECT_EQ(WriteErrorFromErrno(EIO), FileError::kWriteUnexpected);
  EXPECT_EQ(WriteErrorFromErrno(ENAMETOOLONG), FileError::kNameTooLong);
  EXPECT_EQ(ReadErrorFromErrno(ENAMETOOLONG), FileError::kNameTooLong);
  EXPECT_EQ(ReadErrorFromErrno(ENXIO), FileError::kNotRegularFile);
}

// The failures the framework's messages do not tell apart each name what
// happened and the file.
TEST(FileErrorText, NamedFailuresSayWhatTheyAreAndNameTheFile) {
  const struct {
    FileError error;
    const char* says;
  } cases[] = {
      {FileError::kNameTooLong, "too long"}, {FileError::kNotRegularFile, "not a regular file"},
      {FileError::kReadOnly, "read-only"},   {FileError::kTooLarge, "too large"},
      {FileError::kDiskFull, "full"},
  };
  for (const auto& c : cases) {
    const std::string text = FileErrorText(c.error, "/b/K.PBK");
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    // The disk-full message is fixed text without a path, as the exact comparison above demands.
    if (c.error != FileError::kDiskFull) {
      EXPECT_NE(text.find("/b/K.PBK"), std::string::npos) << text;
    }
  }
  // An overlong name must not be reported as a missing file.
  EXPECT_NE(FileErrorText(FileError::kNotFound, "/b/K.PBK"),
            FileErrorText(FileError::kNameTooLong, "/b/K.PBK"));
}

}  // namespace
