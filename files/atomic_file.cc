// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>

namespace {

std::atomic<int> g_writeFault{0};
std::atomic<unsigned> g_tempCounter{0};

bool WriteAll(int fd, std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The kernel's own limit of links followed in one path.
constexpr int kMaxLinkHops = 40;

// The file a path names once its symbolic links are followed. A link that
// names no file yet gives the path it names, so the save creates the file
// there and the link keeps pointing at it, as it does for a file that exists.
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), target, sizeof target);
    if (n <= 0 || size_t(n) >= sizeof target) return current;
    const std::string next(target, size_t(n));
    current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
  }
  return current;
}

constexpr std::string_view kTempPrefix = ".koru-";
constexpr std::string_view kTempSuffix = ".tmp";

std::string TemporaryName(pid_t pid, unsigned counter) {
  return std::string(kTempPrefix) + std::to_string(pid) + "-" + std::to_string(counter) +
         std::string(kTempSuffix);
}

// Decimal digits that fit; nothing else.
template <typename T>
std::optional<T> Number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The process a name made by TemporaryName belongs to; none for any other
// name (one with a sign, a blank, a leading zero or a further ending too).
std::optional<pid_t> TemporaryOwner(std::string_view name) {
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return std::nullopt;
  const std::string_view middle = name.substr(kTempPrefix.size());
  const size_t dash = middle.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::optional<pid_t> pid = Number<pid_t>(middle.substr(0, dash));
  const std::string_view rest = middle.substr(dash + 1);
  const std::optional<unsigned> counter =
      rest.size() > kTempSuffix.size() ? Number<unsigned>(rest.substr(0, rest.size() - kTempSuffix.size()))
                                       : std::nullopt;
  if (!pid || *pid <= 0 || !counter || TemporaryName(*pid, *counter) != name) return std::nullopt;
  return pid;
}

// A save that a kill or a crash cut short leaves its temporary file; it is
// removed when its folder is written next, once its process is gone. Only
// regular files of exactly that name whose process no longer runs go.
void RemoveStaleTemporaries(const std::string& folder) {
  CFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0) return;
  DIR* dir = ::fdopendir(::dup(fd.Get()));
  if (!dir) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<pid_t> owner = TemporaryOwner(entry->d_name);
    if (!owner || *owner == self) continue;
    if (::kill(*owner, 0) == 0 || errno != ESRCH) continue;  // it runs, or it is not ours to know
    struct stat st {};
    if (::fstatat(fd.Get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      ::unlinkat(fd.Get(), entry->d_name, 0);
  }
  ::closedir(dir);
}

// Creates a fresh temporary file beside 'target'; -1 with errno on failure.
// The name is short whatever the target's name, so a target name of the
// longest valid length still gets one.
int CreateTemporary(const std::string& target, std::string& tempPath) {
  const std::string folder = FolderOf(target);
  RemoveStaleTemporaries(folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = folder + "/" + TemporaryName(::getpid(), g_tempCounter.fetch_add(1));
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Why an existing file may not be replaced; kNone when it may.
FileError ReplaceRefusal(const std::string& target, const struct stat& st) {
  // Directories keep the framework's message; devices, pipes and sockets
  // would turn into regular files.
  if (S_ISDIR(st.st_mode)) return FileError::kSaveFailed;
  if (!S_ISREG(st.st_mode)) return FileError::kNotRegularFile;
  // A file the user made read-only stays protected, although a rename
  // would replace it.
  if (::access(target.c_str(), W_OK) == 0) return FileError::kNone;
  if (errno == EROFS || (errno == EACCES && (st.st_mode & 0222) == 0)) return FileError::kReadOnly;
  return WriteErrorFromErrno(errno);
}

// The replacing file gets the owner, group and permission bits of the file
// it replaces: the owner and group only where the process may set them (the
// group alone when the user is a member of it), the bits last, since a
// change of owner clears the set-id bits.
void TakeOwnerAndMode(int fd, const struct stat& old) {
  // Where neither may be set, the file keeps the process's owner and group.
  const bool owned = ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, uid_t(-1), old.st_gid) == 0;
  static_cast<void>(owned);
  ::fchmod(fd, old.st_mode & 07777);
}

void SyncFolder(const std::string& path) {
  CFd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) ::fsync(folder.Get());
}

}  // namespace

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the flag: a hard link fails when 'to' exists.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

CFd::~CFd() { Reset(-1); }

void CFd::Reset(int fd) {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
}

CAtomicFile::~CAtomicFile() { Discard(); }

FileError CAtomicFile::Create(const std::string& path, bool replace) {
  Discard();
  m_target = FollowLinks(path);
  m_replace = replace;
  m_error = 0;
  struct stat old {};
  const bool exists = ::stat(m_target.c_str(), &old) == 0;
  if (exists) {
    if (const FileError refusal = ReplaceRefusal(m_target, old); refusal != FileError::kNone) return refusal;
  }
  m_fd = CreateTemporary(m_target, m_tempPath);
  if (m_fd < 0) {
    m_tempPath.clear();
    return WriteErrorFromErrno(errno ? errno : EIO);
  }
  if (exists) TakeOwnerAndMode(m_fd, old);
  return FileError::kNone;
}

void CAtomicFile::SetMode(mode_t mode) {
  if (m_fd >= 0 && ::fchmod(m_fd, mode & 07777) != 0 && m_error == 0) m_error = errno;
}

void CAtomicFile::Write(std::span<const uint8_t> data) {
  if (m_fd < 0 || m_error != 0) return;
  if (const int fault = g_writeFault.load()) {
    (void)WriteAll(m_fd, data.first(data.size() / 2));
    m_error = fault;
    return;
  }
  if (!WriteAll(m_fd, data)) m_error = errno ? errno : EIO;
}

FileError CAtomicFile::Commit() {
  const int error = CommitErrno();
  return error == 0 ? FileError::kNone : WriteErrorFromErrno(error);
}

int CAtomicFile::CommitErrno() {
  if (m_fd < 0) return m_error ? m_error : EBADF;
  if (m_error == 0 && ::fsync(m_fd) != 0) m_error = errno;
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0 && m_error == 0) m_error = errno;
  if (m_error == 0) {
    const bool moved = m_replace ? ::rename(m_tempPath.c_str(), m_target.c_str()) == 0
                                 : RenameNoReplace(m_tempPath, m_target);
    if (moved) {
      m_tempPath.clear();
      SyncFolder(m_target);
      return 0;
    }
    m_error = m_replace ? errno : EEXIST;
  }
  const int error = m_error;
  Discard();
  return error;
}

void CAtomicFile::Discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_tempPath.empty()) ::unlink(m_tempPath.c_str());
  m_tempPath.clear();
}

FileError WriteFileAtomically(const std::string& path, std::span<const uint8_t> data) {
  CAtomicFile file;
  if (const FileError error = file.Create(path, true); error != FileError::kNone) return error;
  file.Write(data);
  return file.Commit();
}

void CreateParentFolders(const std::string& path) {
  const std::string folder = FolderOf(path);
  struct stat st {};
  if (folder == path || ::stat(folder.c_str(), &st) == 0) return;
  CreateParentFolders(folder);
  ::mkdir(folder.c_str(), 0777);
}

void SetAtomicWriteFault(int error) { g_writeFault.store(error); }
