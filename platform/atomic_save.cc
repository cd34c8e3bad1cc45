#include "atomic_save.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<int> g_saveFault{0};
std::atomic<unsigned> g_tempSerial{0};

class CFileDescriptor {
 public:
  explicit CFileDescriptor(int fd) : m_fd(fd) {}
  ~CFileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CFileDescriptor(const CFileDescriptor&) = delete;
  CFileDescriptor& operator=(const CFileDescriptor&) = delete;
  int Get() const { return m_fd; }
  bool Close() {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int m_fd;
};

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates every missing folder of 'folder', like mkdir -p.
void MakeFolders(const std::string& folder) {
  struct stat st {};
  if (folder.empty() || ::stat(folder.c_str(), &st) == 0) return;
  MakeFolders(FolderOf(folder));
  ::mkdir(folder.c_str(), 0777);
}

std::string ResolveLink(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

int CreateTemporary(const std::string& target, std::string& tempPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = FolderOf(target) + "/." + NameOf(target) + "." + std::to_string(::getpid()) +
               "-" + std::to_string(g_tempSerial.fetch_add(1)) + ".tmp";
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(size_t(n));
  }
  return true;
}

bool FillTemporary(int fd, const std::string& target, std::string_view data) {
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  if (const int fault = g_saveFault.load()) {
    (void)WriteAll(fd, data.substr(0, data.size() / 2));
    errno = fault;
    return false;
  }
  return WriteAll(fd, data) && ::fsync(fd) == 0;
}

void SyncFolder(const std::string& path) {
  CFileDescriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) ::fsync(folder.Get());
}

}  // namespace

bool SaveFileAtomically(const std::string& path, std::string_view data) {
  const std::string target = ResolveLink(path);
  MakeFolders(FolderOf(target));
  std::string tempPath;
  CFileDescriptor fd(CreateTemporary(target, tempPath));
  if (fd.Get() < 0) return false;
  const bool filled = FillTemporary(fd.Get(), target, data);
  if (fd.Close() && filled && ::rename(tempPath.c_str(), target.c_str()) == 0) {
    SyncFolder(target);
    return true;
  }
  ::unlink(tempPath.c_str());
  return false;
}

void SetAtomicSaveFault(int error) { g_saveFault.store(error); }
