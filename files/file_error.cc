// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_error.h"

#include <cerrno>

namespace {

// Turns failures into the FileError values and messages that the user sees. A failed system call's
// errno goes through ReadErrorFromErrno or WriteErrorFromErrno, each with its own table, because
// the same errno can mean something different when reading and when writing. FileErrorText then
// finds the message for the resulting value and puts the path into it. The tables are constant and
// nothing else is shared, so the calls do not depend on one another.
struct ErrorText {
  FileError error;
  const char* text;  // %1 is the file's path
};

// The framework's standard messages, the two of the patchbank check and
// those that name a failure the framework's messages do not tell apart.
constexpr ErrorText kTexts[] = {
    {FileError::kOpenFailed, "Failed to open document."},
    {FileError::kSaveFailed, "Failed to save document."},
    {FileError::kNotFound,
     "%1\nCannot find this file.\nPlease verify that the correct path and file name are given."},
    {FileError::kDiskFull, "Destination disk drive is full."},
    {FileError::kReadShared, "Unable to read from %1, it is opened by someone else."},
    {FileError::kAccessDenied, "Access to %1 was denied."},
    {FileError::kWriteProtected, "Unable to write to %1, it is read-only or opened by someone else."},
    {FileError::kReadUnexpected, "An unexpected error occurred while reading %1."},
    {FileError::kWriteUnexpected, "An unexpected error occurred while writing %1."},
    {FileError::kWrongLength,
     "%1\nis not a KORU patchbank: a patchbank file is 174080 bytes long.\n"
     "The file was not opened."},
    {FileError::kOlderLayout,
     "%1\nis a KORU patchbank of the older layout with 16-bit switches.\n"
     "Convert it with bankwiden first; the file was not opened."},
    {FileError::kNameTooLong,
     "%1\nThe name is too long: a file name holds at most 255 bytes.\n"
     "Please choose a shorter name."},
    {FileError::kNotRegularFile,
     "%1\nis not a regular file but a device, a pipe or a socket.\n"
     "KORU reads and writes regular files only; nothing was changed."},
    {FileError::kReadOnly, "Unable to write to %1, it is read-only.\nThe file was not changed."},
    {FileError::kTooLarge, "%1\nis too large to be read.\nThe file was not changed."},
};

struct ErrnoMap {
  int error;
  FileError result;
};

// EFBIG here means a file too large to read, while the write table takes it as a full disk. An
// errno missing from this table, such as EIO, ends as kReadUnexpected.
constexpr ErrnoMap kReadErrors[] = {
    {ENOENT, FileError::kNotFound},          {ENOTDIR, FileError::kNotFound},
    {ENAMETOOLONG, FileError::kNameTooLong}, {EACCES, FileError::kAccessDenied},
    {EPERM, FileError::kAccessDenied},       {EISDIR, FileError::kOpenFailed},
    {EAGAIN, FileError::kReadShared},        {ETXTBSY, FileError::kReadShared},
    {ENXIO, FileError::kNotRegularFile},  // a socket, or a device without its driver
    {EOVERFLOW, FileError::kTooLarge},       {EFBIG, FileError::kTooLarge},
};

// EACCES and EPERM give kWriteProtected here but kAccessDenied when reading, so the message speaks
// of writing.
constexpr ErrnoMap kWriteErrors[] = {
    {ENOENT, FileError::kNotFound},          {ENOTDIR, FileError::kNotFound},
    {ENAMETOOLONG, FileError::kNameTooLong}, {ENOSPC, FileError::kDiskFull},
    {EDQUOT, FileError::kDiskFull},          {EFBIG, FileError::kDiskFull},
    {EACCES, FileError::kWriteProtected},    {EPERM, FileError::kWriteProtected},
    {EROFS, FileError::kReadOnly},           {ETXTBSY, FileError::kWriteProtected},
    {EISDIR, FileError::kSaveFailed},
};

// The array size N is deduced, so a row can be added to either table without changing a count.
// Even an errno of 0 yields 'otherwise', never kNone, so call this only after a failure.
template <size_t N>
FileError Lookup(const ErrnoMap (&table)[N], int error, FileError otherwise) {
  for (const auto& entry : table)
    if (entry.error == error) return entry.result;
  return otherwise;
}

}  // namespace

std::string FileErrorText(FileError error, const std::string& path) {
  for (const auto& entry : kTexts) {
    if (entry.error != error) continue;
    std::string text = entry.text;
    // Only the first %1 is replaced, and the inserted path is not searched again, so a path that
    // itself contains %1 appears as it is. Texts without %1 stay unchanged.
    if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, path);
    return text;
  }
  // Reached for kNone, which has no row; a new FileError without a row in kTexts would also give
  // an empty message.
  return {};
}

FileError ReadErrorFromErrno(int error) { return Lookup(kReadErrors, error, FileError::kReadUnexpected); }

FileError WriteErrorFromErrno(int error) { return Lookup(kWriteErrors, error, FileError::kWriteUnexpected); }
