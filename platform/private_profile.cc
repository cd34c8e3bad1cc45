// SPDX-License-Identifier: GPL-3.0-or-later
#include "private_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "atomic_file.h"
#include "file_read.h"
#include "text_encoding.h"

namespace {

// A CR is white space too: a file that went through two CR LF conversions
// ends its lines in CR CR LF, and the line end takes only one of them.
constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

// Lines of the file looked at, for the test of the linear lookups.
std::atomic<uint64_t> g_linesExamined{0};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// A section header's name, or nothing when the line is no header.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (!line.starts_with('[')) return std::nullopt;
  line.remove_prefix(1);
  return Trim(line.substr(0, line.find(']')));
}

// Position of the '=' of a key line, or npos for comments and other lines.
size_t KeyEquals(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::string_view::npos;
  return line.find('=');
}

// Where each key's line is, so a read looks at no line: the first section
// of each name (later ones of the same name are never read) and in it the
// first line of each key. Names in lower case, as they are compared without
// regard to case.
using CSectionIndex = std::unordered_map<std::string, size_t>;
using CProfileIndex = std::unordered_map<std::string, CSectionIndex>;

// The file as lines without their line ends, and how it was written, so a
// save changes nothing but the line that was written.
struct CProfileText {
  std::vector<std::string> lines;
  std::string lineEnd = "\n";
  bool bom = false;
  CProfileIndex index;
  // Why the file could not be read; kNotFound (no file yet) reads as empty.
  FileError error = FileError::kNotFound;
};

CProfileIndex IndexOf(const std::vector<std::string>& lines) {
  CProfileIndex index;
  CSectionIndex* current = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    g_linesExamined.fetch_add(1, std::memory_order_relaxed);
    const std::string_view line = lines[i];
    if (const auto name = SectionName(line)) {
      const auto [entry, added] = index.try_emplace(LowerAscii(*name));
      current = added ? &entry->second : nullptr;
      continue;
    }
    const size_t equals = KeyEquals(line);
    if (current && equals != std::string_view::npos)
      current->try_emplace(LowerAscii(Trim(line.substr(0, equals))), i);
  }
  return index;
}

CProfileText ParseText(const std::string& path) {
  CProfileText text;
  std::vector<uint8_t> data;
  text.error = ReadWholeFile(path, data, kMaxProfileSize);
  if (text.error != FileError::kNone) return text;
  std::string_view view(reinterpret_cast<const char*>(data.data()), data.size());
  if (view.starts_with(kUtf8Bom)) {
    text.bom = true;
    view.remove_prefix(kUtf8Bom.size());
  }
  const std::string utf8 = AsUtf8(view);
  view = utf8;
  bool first = true;
  while (!view.empty()) {
    const auto end = view.find('\n');
    std::string_view line = view.substr(0, end);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
      if (first && end != std::string_view::npos) text.lineEnd = "\r\n";
    }
    first = false;
    text.lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    view.remove_prefix(end + 1);
  }
  text.index = IndexOf(text.lines);
  return text;
}

// What tells one version of the file from another.
struct CFileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  timespec changed{};

  bool operator==(const CFileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

CFileStamp StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return CFileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// The last file read, so the many reads of one start-up (voice names: up
// to 2048 keys) parse it once. UI thread only.
struct CProfileCache {
  std::string path;
  CFileStamp stamp;
  CProfileText text;
};
CProfileCache g_profileCache;

// The file as it is now; parsed again only when it changed.
const CProfileText& CachedText(const std::string& path) {
  const CFileStamp stamp = StampOf(path);
  if (stamp.size < 0 || g_profileCache.path != path || !(g_profileCache.stamp == stamp))
    g_profileCache = CProfileCache{path, stamp, ParseText(path)};
  return g_profileCache.text;
}

std::string Join(const CProfileText& text) {
  std::string bytes = text.bom ? std::string(kUtf8Bom) : std::string();
  for (const std::string& line : text.lines) bytes += line + text.lineEnd;
  return bytes;
}

struct CSectionRange {
  size_t header;
  size_t end;  // one past the section's last line
};

std::optional<CSectionRange> FindSection(const CProfileText& text, std::string_view section) {
  for (size_t i = 0; i < text.lines.size(); ++i) {
    g_linesExamined.fetch_add(1, std::memory_order_relaxed);
    const auto name = SectionName(text.lines[i]);
    if (!name || !SameName(*name, section)) continue;
    size_t end = i + 1;
    while (end < text.lines.size() && !SectionName(text.lines[end])) ++end;
    return CSectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const CProfileText& text, CSectionRange range, std::string_view key) {
  for (size_t i = range.header + 1; i < range.end; ++i) {
    g_linesExamined.fetch_add(1, std::memory_order_relaxed);
    const std::string_view line = text.lines[i];
    const size_t equals = KeyEquals(line);
    if (equals != std::string_view::npos && SameName(Trim(line.substr(0, equals)), key)) return i;
  }
  return std::nullopt;
}

// A value read back: blanks around it dropped, and one pair of matching
// quotes around it (a value edited by hand may be quoted).
std::string_view ValueOf(std::string_view line) {
  std::string_view value = Trim(line.substr(KeyEquals(line) + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

std::optional<std::string> Lookup(const CProfileText& text, const std::string& section,
                                  const std::string& key) {
  const auto entry = text.index.find(LowerAscii(Trim(section)));
  if (entry == text.index.end()) return std::nullopt;
  const auto line = entry->second.find(LowerAscii(Trim(key)));
  if (line == entry->second.end()) return std::nullopt;
  return std::string(ValueOf(text.lines[line->second]));
}

// Leading sign and decimal digits; nothing when there is no digit.
std::optional<int> ParseLeadingInt(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  long long value = 0;
  size_t digits = 0;
  for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
    if (value <= INT_MAX) value = value * 10 + (text[digits] - '0');
  }
  if (digits == 0) return std::nullopt;
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return int(value);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

// Names and values that would change the file's structure are refused: a
// line break would start a line of its own, a ']' would end the section
// name early, an '=' would end the key early.
bool IsWritable(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty()) return false;
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (section.find(']') != section.npos || key.find('=') != key.npos) return false;
  return key.front() != ';' && key.front() != '[';
}

size_t LastContentLine(const CProfileText& text, CSectionRange range) {
  size_t last = range.header;
  for (size_t i = range.header + 1; i < range.end; ++i)
    if (!Trim(text.lines[i]).empty()) last = i;
  return last;
}

void SetValue(CProfileText& text, std::string_view section, std::string_view key, std::string_view value) {
  const std::string entry = std::string(key) + "=" + std::string(value);
  const auto range = FindSection(text, section);
  if (!range) {
    if (!text.lines.empty() && !Trim(text.lines.back()).empty()) text.lines.emplace_back();
    text.lines.push_back("[" + std::string(section) + "]");
    text.lines.push_back(entry);
    return;
  }
  if (const auto line = FindKey(text, *range, key)) {
    std::string& old = text.lines[*line];
    // The CRs that end the line stay, so the file keeps its line ends.
    const std::string crs = old.substr(old.find_last_not_of('\r') + 1);  // the line holds its '='
    old = old.substr(0, KeyEquals(old) + 1) + std::string(value) + crs;
    return;
  }
  const size_t after = LastContentLine(text, *range);
  text.lines.insert(text.lines.begin() + long(after + 1), entry);
}

// Text that is not UTF-8 comes from a Latin-1 caller; the file stays UTF-8.
void SetUtf8Value(CProfileText& text, std::string_view section, std::string_view key,
                  std::string_view value) {
  SetValue(text, AsUtf8(Trim(section)), AsUtf8(Trim(key)), AsUtf8(value));
}

// A text that may be read and written: not a file that exists but cannot be
// read, which is kept as it is (writing the one key would replace everything
// the user has in it).
bool IsWritableText(const CProfileText& text) {
  return text.error == FileError::kNone || text.error == FileError::kNotFound;
}

}  // namespace

// The text a batch has written so far, and the file's as the batch found it.
struct CPrivateProfile::CPending {
  CProfileText text;
  std::string before;
  bool indexStale = false;  // the writes moved lines since the index was made

  const CProfileText& Current() {
    if (indexStale) text.index = IndexOf(text.lines);
    indexStale = false;
    return text;
  }
};

CPrivateProfile::CPrivateProfile(std::string path) : m_path(std::move(path)) {}

CPrivateProfile::~CPrivateProfile() = default;

CPrivateProfile::CBatch::CBatch(CPrivateProfile& profile) : m_profile(&profile) { ++profile.m_batchDepth; }

bool CPrivateProfile::CBatch::Commit() {
  CPrivateProfile* profile = std::exchange(m_profile, nullptr);
  return profile ? profile->EndBatch() : true;
}

bool CPrivateProfile::EndBatch() {
  if (--m_batchDepth > 0 || !m_pending) return true;
  const std::unique_ptr<CPending> pending = std::move(m_pending);
  return Save(pending->before, Join(pending->text));
}

std::string CPrivateProfile::DefaultPath() {
  if (const char* named = std::getenv("KORU_INI"); named && *named) return named;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::string(config) + "/koru/KORU.INI";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/koru/KORU.INI";
}

FileError CPrivateProfile::ReadError() const {
  const FileError error = CachedText(m_path).error;
  return error == FileError::kNotFound ? FileError::kNone : error;
}

uint64_t ProfileLinesExamined() { return g_linesExamined.load(); }

int CPrivateProfile::GetInt(const std::string& section, const std::string& key, int defaultValue) const {
  const auto text = Lookup(m_pending ? m_pending->Current() : CachedText(m_path), section, key);
  if (!text) return defaultValue;
  return ParseLeadingInt(*text).value_or(defaultValue);
}

std::string CPrivateProfile::GetString(const std::string& section, const std::string& key,
                                       const std::string& defaultValue) const {
  return Lookup(m_pending ? m_pending->Current() : CachedText(m_path), section, key).value_or(defaultValue);
}

bool CPrivateProfile::WriteInt(const std::string& section, const std::string& key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool CPrivateProfile::WriteString(const std::string& section, const std::string& key,
                                  const std::string& value) {
  if (!IsWritable(section, key, value)) return false;
  if (m_batchDepth > 0) {
    if (!m_pending) {
      const CProfileText& text = CachedText(m_path);
      if (!IsWritableText(text)) return false;
      m_pending = std::make_unique<CPending>(CPending{text, Join(text)});
    }
    SetUtf8Value(m_pending->text, section, key, value);
    m_pending->indexStale = true;
    return true;
  }
  CProfileText text = CachedText(m_path);
  if (!IsWritableText(text)) return false;
  const std::string before = Join(text);
  SetUtf8Value(text, section, key, value);
  return Save(before, Join(text));
}

// One atomic rewrite, unless nothing changed and the file is there.
bool CPrivateProfile::Save(const std::string& before, const std::string& after) {
  if (after == before && ::access(m_path.c_str(), F_OK) == 0) return true;
  ++m_rewrites;
  CreateParentFolders(m_path);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(after.data()), after.size());
  const FileError error = WriteFileAtomically(m_path, bytes);
  if (error != FileError::kNone && !m_failureTold && m_failed) m_failed(error);
  m_failureTold = error != FileError::kNone;
  return error == FileError::kNone;
}
