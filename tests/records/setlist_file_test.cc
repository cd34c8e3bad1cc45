// SPDX-License-Identifier: GPL-3.0-or-later
// The setlist file: files written by hand read and written byte for byte,
// bad inputs refused whole with the line named, the largest setlist round
// trip, and the file rules of every KORU file (special files, permissions,
// failed saves).
#include "setlist_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <gtest/gtest.h>

#include "atomic_file.h"
#include "file_bytes.h"
#include "temp_folder.h"

namespace {

// Checks the setlist text format in both directions, along with its error messages and file
// handling. Hand-written fixtures and the setlist from Gig are the reference for reading and
// writing. For refused input, ReadSetlist is given the setlist from Loaded, which must come back
// unchanged, and the returned error must name the line or the file problem. WriteSetlist must
// refuse bad content before it creates a file. The tests that force a failed save switch the write
// fault off again straight after it.
std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// What gig.setlist and hand_edited.setlist hold.
Setlist Gig() {
  // Patches are zero-based here and one-based in the file, so 0 and 127 are the two ends of the
  // range. The songs also cover an empty title, an empty note, a blank line within a note, and
  // characters outside ASCII.
  Setlist gig;
  gig.songs = {{"Opening: Night Train", 11,
                "Count in four, \xE2\x99\xA9 = 132.\n\nSustain pedal only; no expression."},
               {"Caf\xC3\xA9 Ballad", 0, ""},
               {"", 127, "Encore, if they ask."}};
  return gig;
}

// A setlist already loaded, to see that a refused file leaves it alone.
Setlist Loaded() {
  Setlist loaded;
  loaded.songs = {{"Loaded before", 4, "keep me"}};
  return loaded;
}

TEST(SetlistFile, WritesTheHandWrittenFilesByteForByte) {
  CTempFolder dir;
  ASSERT_TRUE(WriteSetlist(dir.File("gig.setlist"), Gig()).Ok());
  EXPECT_EQ(Text(ReadBytes(dir.File("gig.setlist"))), Text(ReadBytes(KORU_FIXTURES "/gig.setlist")));
  ASSERT_TRUE(WriteSetlist(dir.File("empty.setlist"), Setlist{}).Ok());
  EXPECT_EQ(Text(ReadBytes(dir.File("empty.setlist"))), Text(ReadBytes(KORU_FIXTURES "/empty.setlist")));
}

TEST(SetlistFile, ReadsTheHandWrittenFiles) {
  // Starts with a song already loaded, so a reader that appended instead of replacing would fail
  // the comparison.
  Setlist setlist = Loaded();
  ASSERT_TRUE(ReadSetlist(KORU_FIXTURES "/gig.setlist", setlist).Ok());
  EXPECT_EQ(setlist, Gig());
  // Reads into the setlist that still holds the gig: a valid file without songs must empty it.
  ASSERT_TRUE(ReadSetlist(KORU_FIXTURES "/empty.setlist", setlist).Ok());
  EXPECT_TRUE(setlist.songs.empty());
}

// Another editor's habits: a byte order mark, CR LF, blanks around keys and
// values, capitals in keys, comments anywhere, no line end after "end".
TEST(SetlistFile, ReadsAFileEditedByHandInAnotherEditor) {
  Setlist setlist;
  const SetlistError error = ReadSetlist(KORU_FIXTURES "/hand_edited.setlist", setlist);
  ASSERT_TRUE(error.Ok()) << SetlistErrorText(error, "hand_edited.setlist", false);
  EXPECT_EQ(setlist, Gig());
  // Writing the setlist back gives the plain form; the other editor's spacing, capitals and
  // comments are not kept.
  EXPECT_EQ(FormatSetlist(setlist), Text(ReadBytes(KORU_FIXTURES "/gig.setlist")));
}

TEST(SetlistFile, TheLargestSetlistRoundTrips) {
  Setlist largest;
  const std::string wide = "\xF0\x9F\x8E\xB9";  // a four-byte character
  for (size_t i = 0; i < kSetlistMaxSongs; ++i) {
    // 37 is odd, so the products modulo 128 do not repeat within 128 songs: 0, 37, 74, 111, then
    // 148 - 128 = 20.
    SetlistSong song{std::to_string(i + 1), int32_t((i * 37) % 128), {}};
    while (song.title.size() < kSetlistTitleMax) song.title += 'T';
    // Swaps the last one-byte letter for a four-byte character: still 100 characters, but 103
    // bytes. The limit must therefore count characters, not bytes.
    song.title.replace(song.title.size() - 1, 1, wide);
    for (size_t line = 0; line < kSetlistNoteLinesMax; ++line) {
      std::string text;
      // Alternates one-byte and four-byte characters, so a line of 200 characters takes 100 + 400
      // = 500 bytes.
      for (size_t c = 0; c < kSetlistNoteLineMax; ++c) text += c % 2 ? wide : "n";
      // The break goes between lines only; one after the last line would add to the note.
      song.note += (line ? "\n" : "") + text;
    }
    largest.songs.push_back(song);
  }
  CTempFolder dir;
  ASSERT_TRUE(WriteSetlist(dir.File("big.setlist"), largest).Ok());
  const std::vector<uint8_t> written = ReadBytes(dir.File("big.setlist"));
  // The largest setlist allowed must stay within the reader's size limit, or it could be saved but
  // not opened again.
  EXPECT_LE(written.size(), kSetlistFileMax);
  Setlist read;
  const SetlistError error = ReadSetlist(dir.File("big.setlist"), read);
  ASSERT_TRUE(error.Ok()) << SetlistErrorText(error, "big.setlist", false);
  EXPECT_EQ(read, largest);
  ASSERT_TRUE(WriteSetlist(dir.File("again.setlist"), read).Ok());
  // Saving what was read must give the same bytes, so repeated saves do not alter the file.
  EXPECT_EQ(ReadBytes(dir.File("again.setlist")), written);
}

// One refused input, the one-based line the error must name, and a piece of its message.
struct BadInput {
  const char* what;
  std::string text;
  size_t line;
  const char* reason;  // a part of the message
};

const std::string kHead = "KORU setlist 1\n";
const std::string kSong = "title: Intro\npatch: 3\n";

const BadInput kBadInputs[] = {
    {"unknown key", kHead + "title: A\npatch: 2\ntempo: 120\nend\n", 4, "unknown key \"tempo\""},
    {"no colon", kHead + kSong + "Sustain pedal\nend\n", 4, "\"Sustain pedal\" is no setlist line"},
    {"patch 0", kHead + "title: A\npatch: 0\nend\n", 3, "\"0\" is not a patch number from 1 to 128"},
    {"patch 129", kHead + "title: A\npatch: 129\nend\n", 3, "\"129\" is not a patch number from 1 to 128"},
    {"patch not a number", kHead + "title: A\npatch: 1a\nend\n", 3, "\"1a\" is not a patch number"},
    {"patch empty", kHead + "title: A\npatch:\nend\n", 3, "\"\" is not a patch number"},
    {"patch negative", kHead + "title: A\npatch: -4\nend\n", 3, "\"-4\" is not a patch number"},
    {"a song without patch", kHead + kSong + "title: B\nnote: x\ntitle: C\npatch: 1\nend\n", 4,
     "the song \"B\" has no \"patch:\" line"},
    {"the last song without patch", kHead + kSong + "title: Last\nend\n", 4, "\"Last\" has no \"patch:\""},
    {"two patches", kHead + kSong + "patch: 4\nend\n", 4, "a second \"patch:\" line for the song of line 2"},
    {"patch before title", kHead + "patch: 3\nend\n", 2, "a patch line before the first \"title:\" line"},
    {"note before title", kHead + "note: hi\nend\n", 2, "a note line before the first \"title:\" line"},
    {"no header", "title: A\npatch: 1\nend\n", 1, "not a KORU setlist"},
    {"newer version", "KORU setlist 2\nend\n", 1, "a setlist of version \"2\""},
    {"empty file", "", 1, "holds no setlist"},
    {"only comments", "# nothing\n\n", 1, "holds no setlist"},
    {"cut after a song", kHead + kSong, 3, "ends without its \"end\" line"},
    {"cut in a line", kHead + kSong + "note: Sustain ped", 4, "ends without its \"end\" line"},
    {"cut in the end line", kHead + kSong + "en", 4, "\"en\" is no setlist line"},
    {"text after end", kHead + kSong + "end\ntitle: B\n", 5, "text after the \"end\" line"},
    {"invalid UTF-8", kHead + "title: Caf\xE9\npatch: 1\nend\n", 2, "not valid UTF-8"},
    {"cut UTF-8", kHead + "title: A\npatch: 1\nnote: \xE2\x99\nend\n", 4, "not valid UTF-8"},
    {"overlong UTF-8", kHead + "title: \xC0\xAF\npatch: 1\nend\n", 2, "not valid UTF-8"},
    {"a surrogate", kHead + "title: \xED\xA0\x80\npatch: 1\nend\n", 2, "not valid UTF-8"},
    {"a zero byte", kHead + std::string("title: A\0B\npatch: 1\nend\n", 24), 2, "control character"},
    {"title too long", kHead + "title: " + std::string(101, 'x') + "\npatch: 1\nend\n", 2,
     "longer than 100 characters"},
    {"note line too long", kHead + kSong + "note: " + std::string(201, 'x') + "\nend\n", 4,
     "longer than 200 characters"},
    {"too many note lines",
     kHead + kSong +
         [] {
           std::string lines;
           for (int i = 0; i < 13; ++i) lines += "note: n\n";
           return lines;
         }() +
         "end\n",
     16, "at most 12 lines"},
    {"129 songs",
     kHead +
         [] {
           std::string songs;
           for (int i = 0; i < 129; ++i) songs += "title: s\npatch: 1\n";
           return songs;
         }() +
         "end\n",
     2 + 128 * 2, "at most 128 songs"},
};

TEST(SetlistFile, BadInputsNameTheLineAndLoadNothing) {
  CTempFolder dir;
  for (const BadInput& bad : kBadInputs) {
    SCOPED_TRACE(bad.what);
    WriteBytes(dir.File("bad.setlist"), Bytes(bad.text));
    Setlist setlist = Loaded();
    const SetlistError error = ReadSetlist(dir.File("bad.setlist"), setlist);
    EXPECT_FALSE(error.Ok());
    // The file itself could be read; the fault lies in its content, so it is told by line and
    // reason only.
    EXPECT_EQ(error.file, FileError::kNone);
    EXPECT_EQ(error.line, bad.line);
    EXPECT_NE(error.reason.find(bad.reason), std::string::npos) << error.reason;
    const std::string message = SetlistErrorText(error, "/gig/bad.setlist", false);
    EXPECT_TRUE(message.starts_with("/gig/bad.setlist\nline " + std::to_string(bad.line) + ": ")) << message;
    EXPECT_TRUE(message.ends_with(".\nThe setlist was not opened.")) << message;
    EXPECT_EQ(setlist, Loaded());
  }
}

TEST(SetlistFile, AHugeFileIsRefusedBeforeItIsRead) {
  CTempFolder dir;
  std::string text = kHead + kSong + "end\n";
  // Adds as many bytes as the whole limit to a complete setlist, so the file is certain to exceed
  // it.
  text += std::string(kSetlistFileMax, '#');
  WriteBytes(dir.File("huge.setlist"), Bytes(text));
  Setlist setlist = Loaded();
  const SetlistError error = ReadSetlist(dir.File("huge.setlist"), setlist);
  EXPECT_EQ(error.file, FileError::kTooLarge);
  // A file error gives the common message for files, with no line number.
  EXPECT_EQ(SetlistErrorText(error, "huge.setlist", false),
            FileErrorText(FileError::kTooLarge, "huge.setlist"));
  EXPECT_EQ(setlist, Loaded());
}

TEST(SetlistFile, APipeIsNeitherReadNorReplaced) {
  CTempFolder dir;
  const std::string path = dir.File("pipe.setlist");
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  // In a child process, which the alarm ends should the read wait for a
  // writer (a safety net that a correct reader never reaches).
  EXPECT_EXIT(
      {
        ::alarm(60);
        Setlist setlist = Loaded();
        const SetlistError error = ReadSetlist(path, setlist);
        std::_Exit(error.file == FileError::kNotRegularFile && setlist == Loaded() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  // A save that renamed a new file over this path could succeed and turn the pipe into a regular
  // file, so the file type is checked afterwards.
  EXPECT_EQ(WriteSetlist(path, Gig()).file, FileError::kNotRegularFile);
  struct stat info {};
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(SetlistFile, ASaveKeepsThePermissionsAndAFailedSaveKeepsTheFile) {
  CTempFolder dir;
  const std::string path = dir.File("gig.setlist");
  ASSERT_TRUE(WriteSetlist(path, Setlist{}).Ok());
  // Set after the first save, so the second has an existing mode to keep.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(WriteSetlist(path, Gig()).Ok());
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The wider mask also covers the set-user-ID, set-group-ID and sticky bits, which must stay
  // clear.
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  SetAtomicWriteFault(ENOSPC);
  const SetlistError error = WriteSetlist(path, Setlist{});
  // Cleared before the checks, so the fault covers just this one save.
  SetAtomicWriteFault(0);
  EXPECT_EQ(error.file, FileError::kDiskFull);
  EXPECT_EQ(SetlistErrorText(error, path, true), FileErrorText(FileError::kDiskFull, path));
  // The gig from the save before must still be there, not the empty setlist that failed to be
  // written.
  EXPECT_EQ(Text(ReadBytes(path)), Text(ReadBytes(KORU_FIXTURES "/gig.setlist")));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"gig.setlist"});
}

TEST(SetlistFile, WritingRefusesWhatTheReaderWouldRefuseAndWritesNothing) {
  // Here song is the one-based number of the song at fault, or 0 when the setlist as a whole is
  // refused.
  struct Case {
    const char* what;
    Setlist setlist;
    size_t song;
    const char* reason;
  };
  Setlist tooMany;
  tooMany.songs.resize(kSetlistMaxSongs + 1);
  std::string manyLines;
  // The bound is inclusive, so this makes 13 lines where 12 are allowed.
  for (size_t i = 0; i <= kSetlistNoteLinesMax; ++i) manyLines += "n\n";
  // Patch 128 in memory would be number 129 in the file, one past the end. In the case of patch -1
  // the first song is valid, so the error must name song 2.
  const Case cases[] = {
      {"129 songs", tooMany, 0, "at most 128 songs"},
      {"patch 129", Setlist{{{"A", 128, ""}}}, 1, "not a patch number"},
      {"patch -1", Setlist{{{"A", 0, ""}, {"B", -1, ""}}}, 2, "not a patch number"},
      {"Latin-1 title", Setlist{{{"Caf\xE9", 0, ""}}}, 1, "not valid UTF-8"},
      {"long title", Setlist{{{std::string(101, 'x'), 0, ""}}}, 1, "longer than 100"},
      {"many note lines", Setlist{{{"A", 0, manyLines}}}, 1, "at most 12 lines"},
  };
  CTempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SetlistError error = WriteSetlist(dir.File("out.setlist"), c.setlist);
    EXPECT_EQ(error.song, c.song);
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    // The last argument selects the closing sentence: true for a failed save, false for a failed
    // open.
    EXPECT_TRUE(SetlistErrorText(error, "out.setlist", true).ends_with(".\nThe setlist was not saved."));
    // Checked in each round, because the folder is shared and a file left by one case would
    // disturb the next.
    EXPECT_TRUE(dir.Entries().empty());
  }
}

// A title or note with a line break, other control characters or blanks at
// the ends is written as the reader takes it back, never as a broken line.
TEST(SetlistFile, LineBreaksInATitleAndBlanksAtTheEndsAreWrittenAsOneCleanLine) {
  // The break inside the title becomes one blank and the blanks at its ends go. The note's CR LF
  // separates two lines, each trimmed, and the control character at the end is dropped. Patch 5 is
  // written as 6.
  Setlist setlist{{{"  Two\nLines\t", 5, " first \r\nsecond\x01"}}};
  const std::string text = FormatSetlist(setlist);
  EXPECT_NE(text.find("\ntitle: Two Lines\npatch: 6\nnote: first\nnote: second\n\nend\n"), std::string::npos)
      << text;
  Setlist read;
  ASSERT_TRUE(ParseSetlist(Bytes(text), read).Ok());
  // What comes back is the tidied text, not the original strings. The extra parentheses keep the
  // macro from splitting its argument at the commas inside the braces.
  EXPECT_EQ(read, (Setlist{{{"Two Lines", 5, "first\nsecond"}}}));
}

}  // namespace
