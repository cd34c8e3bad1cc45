// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

// Finds a file whose name may differ in case from the one asked for. An exact hit is returned at
// once; otherwise the folder is read entry by entry and compared through Matches. Only A to Z are
// folded, independent of the locale, so other bytes must be equal.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The name matches when the part before the case-free tail is equal and the
// tail is equal but for case.
bool Matches(std::string_view entry, std::string_view name, size_t caseFreeTail) {
  if (entry.size() != name.size()) return false;
  // For KORU.PBK and a tail of 4, exact is 8 - 4 = 4: KORU.pbk matches, koru.pbk does not. The min
  // keeps npos from underflowing and gives 0.
  const size_t exact = name.size() - std::min(caseFreeTail, name.size());
  return entry.substr(0, exact) == name.substr(0, exact) &&
         SameIgnoringCase(entry.substr(exact), name.substr(exact));
}

struct CDirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

std::string FindFileIgnoringCase(const std::string& path, size_t caseFreeTail) {
  struct stat st {};
  // lstat does not follow links, so a link whose target is missing still counts as existing.
  if (::lstat(path.c_str(), &st) == 0) return path;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::unique_ptr<DIR, CDirCloser> dir(::opendir(folder.c_str()));
  if (!dir || name.empty()) return {};
  std::string best;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view candidate = entry->d_name;
    // readdir promises no order; keeping the smallest name makes the result repeatable.
    if (Matches(candidate, name, caseFreeTail) && (best.empty() || candidate < best)) best = candidate;
  }
  if (best.empty()) return {};
  return slash == std::string::npos ? best : folder + best;
}
