// SPDX-License-Identifier: GPL-3.0-or-later
#include "setlist_file.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "atomic_file.h"
#include "file_read.h"
#include "text_encoding.h"

namespace {

// Reads and writes setlists as line-based UTF-8 text. For reading, the file's bytes are split into
// lines and fed one by one to CSetlistParser, whose flags decide what a line may be: the header,
// then the songs, then the end line. The first error stops the parse, and the caller's setlist is
// replaced only once the whole text is accepted. Writing checks the limits first, then formats the
// text and writes it atomically.
constexpr std::string_view kHeader = "KORU setlist 1";
// Matched after kHeader has failed, to tell a setlist of another version from a file that is no
// setlist.
constexpr std::string_view kHeaderStart = "KORU setlist ";
constexpr std::string_view kEndLine = "end";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr size_t kQuoteMax = 40;  // characters of a quoted line in a message

enum class Key { kTitle, kPatch, kNote };

struct KeyName {
  std::string_view name;
  Key key;
};
constexpr std::array<KeyName, 3> kKeys{
    {{"title", Key::kTitle}, {"patch", Key::kPatch}, {"note", Key::kNote}}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The parameter is unsigned so that UTF-8 bytes from 0x80 up do not count as negative and fall
// below 0x20. Tabs pass, as they are blanks.
bool IsControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so 0xC3 0xA9 is one
// character. The count is only right for valid UTF-8, which callers check first.
size_t CodePoints(std::string_view text) {
  return size_t(std::count_if(text.begin(), text.end(),
                              [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A line of the file in a message: at most kQuoteMax characters, cut at a
// character's start.
std::string Quote(std::string_view text) {
  size_t end = 0;
  size_t count = 0;
  while (end < text.size() && count < kQuoteMax) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    ++count;
  }
  std::string quoted = "\"" + std::string(text.substr(0, end));
  if (end < text.size()) quoted += "...";
  return quoted + "\"";
}

// A value as the writer puts it: other control characters as spaces, no
// blanks at either end.
std::string Clean(std::string_view value) {
  std::string text(value);
  for (char& c : text)
    if (IsControl(static_cast<unsigned char>(c))) c = ' ';
  return std::string(Trim(text));
}

// An empty note has no lines, but a trailing break counts: "a\n" gives "a" and an empty line, so
// the break survives saving and reading back.
std::vector<std::string> NoteLines(const std::string& note) {
  std::vector<std::string> lines;
  if (note.empty()) return lines;
  size_t start = 0;
  for (;;) {
    const size_t end = note.find('\n', start);
    // On the last line end is npos, and substr clips the oversized length to the end of the note.
    lines.push_back(Clean(std::string_view(note).substr(start, end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Three digits at most, so the number cannot overflow. "1" gives index 0, "007" gives 6 and "128"
// gives 127; "0", "129" and "+5" are refused and leave index as it was.
bool ParsePatchNumber(std::string_view text, int32_t& index) {
  if (text.empty() || text.size() > 3) return false;
  int32_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > int32_t(kSetlistMaxSongs)) return false;
  index = number - 1;
  return true;
}

SetlistError LineError(size_t line, std::string reason) {
  SetlistError error;
  error.line = line;
  error.reason = std::move(reason);
  return error;
}

// The reader's state while it goes through the lines of one file.
class CSetlistParser {
 public:
  SetlistError Line(size_t number, std::string_view raw);
  SetlistError Finish(size_t lastLine);
  Setlist& Result() { return m_setlist; }

 private:
  SetlistError Header(std::string_view text);
  SetlistError Value(Key key, std::string_view value);
  SetlistError CloseSong();

  Setlist m_setlist;
  // Note lines of the open song, held back until CloseSong joins them into its note.
  std::vector<std::string> m_noteLines;
  size_t m_line = 0;
  size_t m_songLine = 0;  // the title line of the song being read
  bool m_header = false;
  bool m_ended = false;
  bool m_songOpen = false;
  // Needed because a new song's patchIndex starts at 0, a valid index, and so cannot show that the
  // patch line is still to come.
  bool m_patchSeen = false;
};

// The encoding and control character checks come first, so they hold for comments too. Empty lines
// and comments are then skipped anywhere, even before the header or after the end line; after that
// the order of the tests follows the order of the file.
SetlistError CSetlistParser::Line(size_t number, std::string_view raw) {
  m_line = number;
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);  // CR LF from another editor
  if (!IsValidUtf8(raw)) return LineError(number, "the line is not valid UTF-8 text");
  if (std::any_of(raw.begin(), raw.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); }))
    return LineError(number, "the line holds a control character");
  const std::string_view text = Trim(raw);
  if (text.empty() || text.front() == '#') return {};
  if (!m_header) return Header(text);
  if (m_ended) return LineError(number, "text after the \"end\" line: " + Quote(text));
  // Tested before the colon search, since this line has no colon. It also has to close the last
  // song, which no further title line will do.
  if (text == kEndLine) {
    m_ended = true;
    return CloseSong();
  }
  // Only the first colon separates: "title: Act 2: Finale" has the value "Act 2: Finale".
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    return LineError(number, Quote(text) +
                                 " is no setlist line: a line is \"title:\", \"patch:\" or \"note:\" "
                                 "with its text, a # comment, empty, or the \"end\" line");
  std::string name(Trim(text.substr(0, colon)));
  // Folds ASCII letters only, so "Title" and "TITLE" are accepted whatever the locale.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  const auto known =
      std::find_if(kKeys.begin(), kKeys.end(), [&](const KeyName& key) { return key.name == name; });
  if (known == kKeys.end())
    return LineError(number, "unknown key " + Quote(name) + ": a song has the keys title, patch and note");
  return Value(known->key, Trim(text.substr(colon + 1)));
}

// Receives the first line that is neither empty nor a comment; the match is exact, including
// letter case.
SetlistError CSetlistParser::Header(std::string_view text) {
  m_header = true;
  if (text == kHeader) return {};
  if (text.starts_with(kHeaderStart))
    return LineError(m_line, "a setlist of version " + Quote(text.substr(kHeaderStart.size())) +
                                 ", which this KORU does not read (it reads \"KORU setlist 1\")");
  return LineError(m_line, "not a KORU setlist: its first line must be \"KORU setlist 1\"");
}

SetlistError CSetlistParser::Value(Key key, std::string_view value) {
  if (key == Key::kTitle) {
    // The previous song is closed before the new one is added, because CloseSong works on
    // songs.back(). A missing patch line is therefore reported before any fault in the new title.
    if (auto error = CloseSong(); !error.Ok()) return error;
    if (m_setlist.songs.size() == kSetlistMaxSongs)
      return LineError(m_line, "a song after the 128th: a setlist holds at most 128 songs");
    if (CodePoints(value) > kSetlistTitleMax)
      return LineError(m_line,
                       "the title is longer than " + std::to_string(kSetlistTitleMax) + " characters");
    m_setlist.songs.push_back({std::string(value), 0, {}});
    m_songOpen = true;
    m_patchSeen = false;
    m_songLine = m_line;
    return {};
  }
  const char* keyName = key == Key::kPatch ? "patch" : "note";
  if (!m_songOpen)
    return LineError(m_line, std::string("a ") + keyName + " line before the first \"title:\" line");
  if (key == Key::kPatch) {
    if (m_patchSeen)
      return LineError(m_line, "a second \"patch:\" line for the song of line " + std::to_string(m_songLine));
    if (!ParsePatchNumber(value, m_setlist.songs.back().patchIndex))
      return LineError(m_line, "the patch " + Quote(value) + " is not a patch number from 1 to 128");
    m_patchSeen = true;
    return {};
  }
  // Lines are added one at a time, so testing for equality is enough to hold the limit.
  if (m_noteLines.size() == kSetlistNoteLinesMax)
    return LineError(m_line, "a note holds at most " + std::to_string(kSetlistNoteLinesMax) + " lines");
  if (CodePoints(value) > kSetlistNoteLineMax)
    return LineError(m_line,
                     "the note line is longer than " + std::to_string(kSetlistNoteLineMax) + " characters");
  m_noteLines.emplace_back(value);
  return {};
}

// With no song open this does nothing, which lets the first title line pass and makes a setlist
// without songs valid. A missing patch is reported at the song's title line, not at the line where
// it was noticed.
SetlistError CSetlistParser::CloseSong() {
  if (!m_songOpen) return {};
  if (!m_patchSeen)
    return LineError(m_songLine,
                     "the song " + Quote(m_setlist.songs.back().title) + " has no \"patch:\" line");
  std::string& note = m_setlist.songs.back().note;
  // Breaks go between lines only: "a" and "b" give "a\nb", and a single empty line gives an empty
  // note.
  for (size_t i = 0; i < m_noteLines.size(); ++i) note += (i ? "\n" : "") + m_noteLines[i];
  m_noteLines.clear();
  m_songOpen = false;
  return {};
}

// Needs no check for an open song, since the end line has already closed it. A file cut off
// between two lines is caught by the missing end line.
SetlistError CSetlistParser::Finish(size_t lastLine) {
  if (!m_header)
    return LineError(1, "the file holds no setlist: a setlist starts with the line \"KORU setlist 1\"");
  if (!m_ended)
    return LineError(lastLine, "the file ends without its \"end\" line: it may have been cut short");
  return {};
}

}  // namespace

// A file error takes precedence over a reason, and with neither the text is empty. Line and song
// numbers count from 1, with 0 meaning none. Reasons are written without a full stop, as it is
// added here.
std::string SetlistErrorText(const SetlistError& error, const std::string& path, bool writing) {
  if (error.file != FileError::kNone) return FileErrorText(error.file, path);
  if (error.reason.empty()) return {};
  std::string where;
  if (error.line) where = "line " + std::to_string(error.line) + ": ";
  if (error.song) where = "song " + std::to_string(error.song) + ": ";
  return path + "\n" + where + error.reason + ".\n" +
         (writing ? "The setlist was not saved." : "The setlist was not opened.");
}

SetlistError ParseSetlist(std::span<const uint8_t> bytes, Setlist& setlist) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());  // as some editors save UTF-8
  CSetlistParser parser;
  size_t number = 0;
  size_t start = 0;
  // A last line without a line break is still read, and a break at the very end starts no extra
  // line: "a\nb" and "a\nb\n" both give two lines.
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (auto error = parser.Line(++number, text.substr(start, end - start)); !error.Ok()) return error;
    start = end + 1;
  }
  if (auto error = parser.Finish(std::max<size_t>(number, 1)); !error.Ok()) return error;
  setlist = std::move(parser.Result());
  return {};
}

// Does not check any limits itself, so WriteSetlist calls CheckSetlist first. Titles and note
// lines are cleaned here, which keeps a stray line break in a title from starting a new line in
// the file.
std::string FormatSetlist(const Setlist& setlist) {
  auto line = [](std::string_view key, const std::string& value) {
    // An empty value leaves "note:" with no blank after it, which reads back as an empty note
    // line.
    return std::string(key) + ":" + (value.empty() ? "" : " " + value) + "\n";
  };
  std::string text = std::string(kHeader) + "\n";
  text +=
      "# Songs in playing order: a title line, the patch (1-128) and any note lines.\n"
      "# Lines starting with # are comments; KORU does not keep them when it saves.\n";
  for (const SetlistSong& song : setlist.songs) {
    text += "\n" + line("title", Clean(song.title)) + line("patch", std::to_string(song.patchIndex + 1));
    for (const std::string& noteLine : NoteLines(song.note)) text += line("note", noteLine);
  }
  return text + "\n" + std::string(kEndLine) + "\n";
}

// Applies the parser's limits on songs, patch numbers, encoding and lengths to a setlist in
// memory, and returns the first violation with its 1-based song number.
SetlistError CheckSetlist(const Setlist& setlist) {
  auto songError = [](size_t song, std::string reason) {
    SetlistError error;
    error.song = song;
    error.reason = std::move(reason);
    return error;
  };
  // Concerns the list as a whole, so no song number is set.
  if (setlist.songs.size() > kSetlistMaxSongs) {
    SetlistError error;
    error.reason = "a setlist holds at most 128 songs, this one " + std::to_string(setlist.songs.size());
    return error;
  }
  for (size_t i = 0; i < setlist.songs.size(); ++i) {
    const SetlistSong& song = setlist.songs[i];
    if (song.patchIndex < 0 || song.patchIndex >= int32_t(kSetlistMaxSongs))
      return songError(i + 1, "the patch is not a patch number from 1 to 128");
    if (!IsValidUtf8(song.title) || !IsValidUtf8(song.note))
      return songError(i + 1, "the title or the note is not valid UTF-8 text");
    // Measured after cleaning, because that is the text FormatSetlist writes; blanks at either end
    // do not count against the limit.
    if (CodePoints(Clean(song.title)) > kSetlistTitleMax)
      return songError(i + 1, "the title is longer than " + std::to_string(kSetlistTitleMax) + " characters");
    const auto lines = NoteLines(song.note);
    if (lines.size() > kSetlistNoteLinesMax)
      return songError(i + 1, "a note holds at most " + std::to_string(kSetlistNoteLinesMax) + " lines");
    for (const std::string& noteLine : lines)
      if (CodePoints(noteLine) > kSetlistNoteLineMax)
        return songError(i + 1,
                         "a note line is longer than " + std::to_string(kSetlistNoteLineMax) + " characters");
  }
  return {};
}

// The size is capped by kSetlistFileMax, and a file error returns before anything is parsed,
// leaving setlist unchanged.
SetlistError ReadSetlist(const std::string& path, Setlist& setlist) {
  std::vector<uint8_t> bytes;
  SetlistError error;
  error.file = ReadWholeFile(path, bytes, kSetlistFileMax);
  if (!error.Ok()) return error;
  return ParseSetlist(bytes, setlist);
}

SetlistError WriteSetlist(const std::string& path, const Setlist& setlist) {
  // Checked before any writing, so a refused setlist leaves the file at path alone.
  if (auto error = CheckSetlist(setlist); !error.Ok()) return error;
  const std::string text = FormatSetlist(setlist);
  SetlistError error;
  error.file =
      WriteFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return error;
}
