// SPDX-License-Identifier: GPL-3.0-or-later
#include "expand_copy.h"

#include <fcntl.h>
#include <mspack.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "atomic_file.h"

namespace {

// Copies a file through a temporary one, expanding it when its first bytes match an SZDD
// signature. CopyExpanded checks the source and creates the temporary file, then lets either
// Expand or CopyUnchanged fill it. The destination is replaced by Commit, which runs after the
// filling step has reported success.
constexpr size_t kSignatureSize = 8;
// The usual SZDD header and the variant QBasic wrote; libmspack reads both.
constexpr std::array<std::array<uint8_t, kSignatureSize>, 2> kSzddSignatures{{
    {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33},
    {0x53, 0x5A, 0x20, 0x88, 0xF0, 0x27, 0x33, 0xD1},
}};

// Loops because write may take fewer bytes than asked; an interrupted call is repeated.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool CopyUnchanged(int source, int target) {
  std::array<uint8_t, 65536> buffer;
  for (;;) {
    const ssize_t got = ::read(source, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(target, buffer.data(), static_cast<size_t>(got))) return false;
  }
}

struct CSzddDecompressorDeleter {
  void operator()(msszdd_decompressor* d) const { mspack_destroy_szdd_decompressor(d); }
};

// Expands into the temporary file by name; the expanded length must be the
// one the header promises, so a cut-off file is not taken as a good copy.
bool Expand(const std::string& source, const CAtomicFile& target) {
  // Checks that the library and this program agree on the size of off_t, which the header's length
  // depends on.
  int selfTest = MSPACK_ERR_OK;
  MSPACK_SYS_SELFTEST(selfTest);
  if (selfTest != MSPACK_ERR_OK) return false;
  std::unique_ptr<msszdd_decompressor, CSzddDecompressorDeleter> decompressor(
      mspack_create_szdd_decompressor(nullptr));
  if (!decompressor) return false;
  msszddd_header* header = decompressor->open(decompressor.get(), source.c_str());
  if (!header) return false;
  // Taken now because close() frees the header.
  const off_t expected = header->length;
  const int result = decompressor->extract(decompressor.get(), header, target.TemporaryPath().c_str());
  decompressor->close(decompressor.get(), header);
  struct stat written {};
  // The library wrote through the file's name, but the size is read through the descriptor, so
  // both must still mean the same file.
  return result == MSPACK_ERR_OK && ::fstat(target.Fd(), &written) == 0 && written.st_size == expected;
}

}  // namespace

bool IsSzddFile(const std::string& path) {
  CFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) return false;
  std::array<uint8_t, kSignatureSize> head{};
  // A file shorter than the signature gives a short read and counts as not compressed.
  if (::read(fd.Get(), head.data(), head.size()) != static_cast<ssize_t>(head.size())) return false;
  for (const auto& signature : kSzddSignatures)
    if (head == signature) return true;
  return false;
}

bool CopyExpanded(const std::string& source, const std::string& destination) {
  CFd input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  // Directories, devices and pipes are refused before a temporary file is created.
  if (input.Get() < 0 || ::fstat(input.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  CAtomicFile output;
  if (output.Create(destination, true) != FileError::kNone) return false;
  // A read-only source with mode 0444 gives a copy with 0644.
  output.SetMode((info.st_mode & 0777) | S_IWUSR);
  // IsSzddFile opens the source again by name, so the offset of input is still 0 and CopyUnchanged
  // starts at the first byte.
  const bool copied = IsSzddFile(source) ? Expand(source, output) : CopyUnchanged(input.Get(), output.Fd());
  return copied && output.Commit() == FileError::kNone;
}
