// SPDX-License-Identifier: GPL-3.0-or-later
// Outcomes of reading and writing the program's files, and the message the
// shell shows for each. No device, no window: the shell puts the text into a
// message box with an OK button.
#pragma once

#include <string>

enum class FileError {
  kNone,
  kOpenFailed,       // "Failed to open document."
  kSaveFailed,       // "Failed to save document."
  kNotFound,         // the file or a folder of its path does not exist
  kDiskFull,         // no space left (or quota exceeded) while writing
  kReadShared,       // the file is locked by someone else while reading
  kAccessDenied,     // no permission to read
  kWriteProtected,   // no permission to write
  kReadUnexpected,   // any other read failure
  kWriteUnexpected,  // any other write failure
  kWrongLength,      // a patchbank whose length is not 128 records
  kOlderLayout,      // a patchbank of the older layout with 16-bit switches
  kNameTooLong,      // a name of the path is longer than the file system allows
  kNotRegularFile,   // a device, a pipe or a socket (after following links)
  kReadOnly,         // the file or its file system is read-only
  kTooLarge,         // longer than the reader takes
};

// The message for a failure on 'path'; empty for kNone.
std::string FileErrorText(FileError error, const std::string& path);

// Maps an errno of a failed read or open-for-reading to a FileError.
FileError ReadErrorFromErrno(int error);
// Maps an errno of a failed create, write, sync or rename to a FileError.
FileError WriteErrorFromErrno(int error);
