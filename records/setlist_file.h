// SPDX-License-Identifier: GPL-3.0-or-later
// The setlist file (.setlist): a gig's running order as UTF-8 text a
// musician edits in any text editor, one key per line, so a diff shows each
// change on its own line. The format is described in this folder's README.
// A read either takes the whole file or nothing; a write goes through the
// one atomic writer. UI thread (any thread; blocks on the file system).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "file_error.h"

inline constexpr size_t kSetlistMaxSongs = 128;
inline constexpr size_t kSetlistTitleMax = 100;       // characters (code points)
inline constexpr size_t kSetlistNoteLinesMax = 12;    // lines of a song's note
inline constexpr size_t kSetlistNoteLineMax = 200;    // characters of one note line
inline constexpr uint64_t kSetlistFileMax = 2 << 20;  // bytes; the largest setlist needs about 1.3 MB

struct SetlistSong {
  std::string title;       // one line, UTF-8
  int32_t patchIndex = 0;  // 0-127; the file and the user say 1-128
  std::string note;        // lines joined by '\n'; empty = no note
  bool operator==(const SetlistSong&) const = default;
};

struct Setlist {
  std::vector<SetlistSong> songs;  // playing order, at most kSetlistMaxSongs
  bool operator==(const Setlist&) const = default;
};

// Why a setlist could not be read or written: a file failure, or a line of
// the text (line 0 = the setlist as a whole, or song 'song' when writing).
struct SetlistError {
  FileError file = FileError::kNone;
  size_t line = 0;
  size_t song = 0;     // 1-based; set by CheckSetlist
  std::string reason;  // without the line number, e.g. "unknown key \"tempo\""
  bool Ok() const { return file == FileError::kNone && reason.empty(); }
};

// The message shown for 'error' on 'path': the file failure's text, or the
// path, the line (or song) and the reason, and that nothing was opened or
// saved. Empty when 'error' is Ok.
std::string SetlistErrorText(const SetlistError& error, const std::string& path, bool writing);

// Reads a setlist from its text; 'setlist' is replaced only when the whole
// text is right and left as it was otherwise.
SetlistError ParseSetlist(std::span<const uint8_t> text, Setlist& setlist);
// The text of a setlist; values are written trimmed of blanks at both ends
// and with any other control character as a space, as the reader takes them.
std::string FormatSetlist(const Setlist& setlist);
// Whether 'setlist' may be written: song count, patch numbers, lengths,
// valid UTF-8. The first fault found.
SetlistError CheckSetlist(const Setlist& setlist);

// ParseSetlist of a file (regular files only, at most kSetlistFileMax).
SetlistError ReadSetlist(const std::string& path, Setlist& setlist);
// CheckSetlist, then FormatSetlist written atomically; on any failure the
// previous file stays as it was.
SetlistError WriteSetlist(const std::string& path, const Setlist& setlist);
