// SPDX-License-Identifier: GPL-3.0-or-later
#include "patchbank_file.h"

#include <cstring>
#include <vector>

#include "atomic_file.h"
#include "file_read.h"

// Moves the 128 records between memory and a file image of the same layout. Reading checks the
// length, loads the whole file into a buffer and copies to the records only when nothing can fail
// any more, which is what leaves them untouched on an error.
FileError ReadPatchbankFile(const std::string& path, const PatchPointers& records) {
  uint64_t length = 0;
  if (const FileError error = FileLength(path, length); error != FileError::kNone) return error;
  if (length == kOlderPatchbankFileSize) return FileError::kOlderLayout;
  if (length != kPatchbankFileSize) return FileError::kWrongLength;
  // The file may change length between the two looks.
  std::vector<uint8_t> data;
  const FileError error = ReadWholeFile(path, data, kPatchbankFileSize);
  // A file that has since grown past the limit or become shorter is reported like any other wrong
  // length.
  if (error == FileError::kTooLarge || (error == FileError::kNone && data.size() != kPatchbankFileSize))
    return FileError::kWrongLength;
  if (error != FileError::kNone) return error;
  for (int i = 0; i < kPatches; ++i)
    std::memcpy(records[i], data.data() + size_t(i) * kPatchRecordSize, kPatchRecordSize);
  return FileError::kNone;
}

FileError WritePatchbankFile(const std::string& path, const PatchPointers& records) {
  std::vector<uint8_t> data(kPatchbankFileSize);
  for (int i = 0; i < kPatches; ++i)
    std::memcpy(data.data() + size_t(i) * kPatchRecordSize, records[i], kPatchRecordSize);
  return WriteFileAtomically(path, data);
}
