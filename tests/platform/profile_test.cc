// SPDX-License-Identifier: GPL-3.0-or-later
// The private profile behaves like a Windows private profile, because users
// edit KORU.INI by hand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "atomic_file.h"
#include "private_profile.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder and a path for KORU.INI in it. A test puts raw bytes
// there, works through a CPrivateProfile on the same path, and then compares either the values
// that come back or the exact bytes on disk. No file is made beforehand, so a test that skips
// WriteFile starts with a missing profile. The table-driven suites below derive from this fixture
// and add only their parameter.
class ProfileTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body. Without it an empty folder name
  // would turn m_path into "/KORU.INI", in the root folder.
  void SetUp() override { ASSERT_FALSE(m_dir.empty()); }
  // The fault is set by a free function and outlives the test object. TearDown also runs after a
  // failed ASSERT, so a test that left early cannot make the saves of the next one fail.
  void TearDown() override { SetAtomicWriteFault(0); }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before the next line reads it. An existing file is truncated and refilled in place.
  void WriteFile(const std::string& bytes) { std::ofstream(m_path, std::ios::binary) << bytes; }
  std::string ReadFile() const {
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Counts the direct entries of the folder, links and helper files included, so the expected
  // number depends on what else the test put there.
  size_t FilesInFolder() const {
    return size_t(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
  }

  // The three members are initialised in this order and each needs the one before it; do not
  // reorder them.
  CTempFolder m_folder{"koru-profile"};
  const std::string m_dir = m_folder.Path();
  const std::string m_path = m_dir + "/KORU.INI";
};

// ---- reads ---------------------------------------------------------------

struct ReadCase {
  // Also becomes the suffix of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* expected;  // nullptr: the default "<none>" comes back
};

// Names match without regard to case, and the search ends at the first section that matches: in
// "[S] A=1 [s] Key=2" the Key is not found, because [s] is the same section name a second time.
// Stray CRs count as blanks at the ends of names and values, so "Key\r=value\r\r\n" gives "value".
// Bytes that are not UTF-8 are taken as Latin-1: FC comes back as C3 BC.
const ReadCase kReadCases[] = {
    {"exact", "[Settings]\nKey=value\n", "Settings", "Key", "value"},
    {"section_case", "[SETTINGS]\nKey=value\n", "settings", "Key", "value"},
    {"key_case", "[Settings]\nPROG. CHANGE CHANNEL=5\n", "Settings", "Prog. Change Channel", "5"},
    {"blanks_around", "  [ Settings ]  \n  Key  =   value  \n", "Settings", "Key", "value"},
    {"inner_blanks_kept", "[S]\nKey=a  b\n", "S", "Key", "a  b"},
    {"double_quotes_dropped", "[S]\nKey=\" padded \"\n", "S", "Key", " padded "},
    {"single_quotes_dropped", "[S]\nKey='x'\n", "S", "Key", "x"},
    {"unmatched_quote_kept", "[S]\nKey=\"x\n", "S", "Key", "\"x"},
    {"equals_in_value", "[S]\nKey=a=b\n", "S", "Key", "a=b"},
    {"empty_value", "[S]\nKey=\n", "S", "Key", ""},
    {"missing_key", "[S]\nOther=1\n", "S", "Key", nullptr},
    {"missing_section", "[T]\nKey=1\n", "S", "Key", nullptr},
    {"key_of_other_section", "[T]\nKey=1\n[S]\nOther=2\n", "S", "Key", nullptr},
    {"first_of_duplicates", "[S]\nKey=1\nKey=2\n", "S", "Key", "1"},
    {"second_section_of_a_name_unread", "[S]\nA=1\n[s]\nKey=2\n", "S", "Key", nullptr},
    {"first_section_of_a_name_read", "[S]\nKey=1\n[T]\n[S]\nKey=2\n", "s", "KEY", "1"},
    {"comment_is_no_key", "[S]\n;Key=1\n", "S", "Key", nullptr},
    {"crlf_lines", "[S]\r\nKey=value\r\n", "S", "Key", "value"},
    // A file that went through two CR LF conversions: its lines end in CR CR LF.
    {"cr_cr_lf_value", "[S]\r\r\nKey=value\r\r\n", "S", "Key", "value"},
    {"cr_cr_lf_section", "[Opend Ports]\r\r\nIn_0=Keys\r\r\n", "opend ports", "In_0", "Keys"},
    {"cr_cr_lf_key", "[S]\r\r\nKey\r=value\r\r\n", "S", "Key", "value"},
    {"cr_cr_lf_quoted", "[S]\r\r\nKey=\" x \"\r\r\n", "S", "Key", " x "},
    {"cr_cr_lf_last_line", "[S]\r\r\nKey=value\r\r", "S", "Key", "value"},
    {"no_final_line_end", "[S]\nKey=value", "S", "Key", "value"},
    {"utf8_bom", "\xEF\xBB\xBF[S]\nKey=value\n", "S", "Key", "value"},
    {"utf8_value", "[S]\nKey=Fl\xC3\xBCgel\n", "S", "Key", "Fl\xC3\xBCgel"},
    {"latin1_file", "[S]\nKey=Fl\xFCgel\n", "S", "Key", "Fl\xC3\xBCgel"},
    {"latin1_section", "[Fl\xFCgel]\n0=Grand\n", "Fl\xC3\xBCgel", "0", "Grand"},
    {"misspelt_section_exact", "[Opend Ports]\nOut_0=Synth\n", "Opend Ports", "Out_0", "Synth"},
    {"key_before_any_section", "Key=1\n[S]\n", "S", "Key", nullptr},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. A failure then shows the case's name and not the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ProfileReadTest : public ProfileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileReadTest, GetString) {
  const ReadCase& c = GetParam();
  WriteFile(c.file);
  CPrivateProfile profile(m_path);
  EXPECT_EQ(profile.GetString(c.section, c.key, "<none>"), c.expected ? c.expected : "<none>");
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct IntCase {
  const char* value;  // nullptr: no such key
  int defaultValue;
  int expected;
};

// The number is read from the front up to the first character that does not fit: "12abc" gives 12,
// and "0x10" gives 0, not the default 5, since the leading 0 is a digit. The default comes back
// only when there is no digit at all, as for "-" or "abc". Values beyond int stop at its limits;
// the lowest is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
const IntCase kIntCases[] = {
    {"7", 0, 7},
    {"-1", 123, -1},
    {"+5", 0, 5},
    {"12abc", 0, 12},
    {"", 123, 123},
    {nullptr, 97, 97},
    {"abc", 96, 96},
    {"-", 3, 3},
    {" 42 ", 0, 42},
    {"007", 0, 7},
    {"0x10", 5, 0},
    {"1 2", 0, 1},
    {"99999999999", 0, 2147483647},
    {"-99999999999", 0, -2147483647 - 1},
    {"\"15\"", 0, 15},
};

// Quotes the value so that an empty one, shown as "", differs from a key that is not there.
void PrintTo(const IntCase& c, std::ostream* os) {
  *os << (c.value ? '"' + std::string(c.value) + '"' : std::string("missing"));
}

class ProfileIntTest : public ProfileTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ProfileIntTest, GetInt) {
  const IntCase& c = GetParam();
  // A null value leaves the section without the key, while "" writes the key with nothing after
  // '='. The two take different ways through the reader and must both end at the default.
  WriteFile(c.value ? std::string("[Settings]\nPanic Control Change=") + c.value + "\n"
                    : std::string("[Settings]\n"));
  CPrivateProfile profile(m_path);
  EXPECT_EQ(profile.GetInt("Settings", "Panic Control Change", c.defaultValue), c.expected);
}

// Without a name generator the cases are numbered by their position, as values such as "-1" are no
// valid test names.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileIntTest, ::testing::ValuesIn(kIntCases));

// Reads are served from the last parse while the file is unchanged; a hand
// edit in between (another size, or another modification time) is seen.
TEST_F(ProfileTest, HandEditsBetweenReadsAreSeen) {
  WriteFile("[S]\nA=1\n");
  CPrivateProfile profile(m_path);
  EXPECT_EQ(profile.GetInt("S", "A", 0), 1);
  // The file grows from 8 to 9 bytes, so the size alone gives the edit away even if both writes
  // fall into the same tick of the file's clock.
  WriteFile("[S]\nA=22\n");
  EXPECT_EQ(profile.GetInt("S", "A", 0), 22);
  WriteFile("[S]\nA=33\n");
  // The size stays at 9 bytes here, so only the modification time can tell. It is set to a moment
  // in 2001, earlier than the last write under a normal clock: the profile must look for a
  // different time, not for a newer one. UTIME_OMIT leaves the access time alone.
  const timespec later[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, m_path.c_str(), later, 0), 0);
  EXPECT_EQ(profile.GetInt("S", "A", 0), 33);
  // Another profile object on the same file sees the same.
  EXPECT_EQ(CPrivateProfile(m_path).GetInt("S", "A", 0), 33);
}

// Here even the folder is missing. A GetString call without a default gives an empty string.
TEST_F(ProfileTest, MissingFileReadsDefaults) {
  CPrivateProfile profile(m_dir + "/absent/KORU.INI");
  EXPECT_EQ(profile.GetInt("Settings", "Panic Control Change", 123), 123);
  EXPECT_EQ(profile.GetString("Opend Ports", "Out_0", "x"), "x");
  EXPECT_EQ(profile.GetString("Opend Ports", "Out_0"), "");
}

// ---- writes --------------------------------------------------------------

struct WriteCase {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

// A replaced line keeps everything up to its '=' and loses all that follows: "  KEY = old ; x"
// becomes "  KEY =new", because "; x" belongs to the value. A new key goes after the last line of
// its section that is not blank, and a new section gets one blank line before it. A replaced line
// keeps its own line end, but a line added to a CR CR LF file ends in plain CR LF. A Latin-1 file
// is converted as a whole, lines that were not written to included.
const WriteCase kWriteCases[] = {
    {"new_file", "", "Opend Ports", "Out_0", "Synth", "[Opend Ports]\nOut_0=Synth\n"},
    {"replace_in_place", "[S]\nA=1\nKey=old\nB=2\n", "S", "Key", "new", "[S]\nA=1\nKey=new\nB=2\n"},
    {"replace_keeps_file_spelling", "[s]\n  KEY = old ; x\n", "S", "key", "new", "[s]\n  KEY =new\n"},
    {"replace_empty", "[S]\nKey=old\n", "S", "Key", "", "[S]\nKey=\n"},
    {"append_to_section_before_blank", "[S]\nA=1\n\n[T]\nB=2\n", "S", "Key", "v",
     "[S]\nA=1\nKey=v\n\n[T]\nB=2\n"},
    {"append_to_empty_section", "[S]\n[T]\n", "S", "Key", "v", "[S]\nKey=v\n[T]\n"},
    {"append_after_comment", "[S]\nA=1\n; note\n", "S", "Key", "v", "[S]\nA=1\n; note\nKey=v\n"},
    {"new_section_at_end", "[S]\nA=1\n", "Recent File List", "File1", "/x/a.pbk",
     "[S]\nA=1\n\n[Recent File List]\nFile1=/x/a.pbk\n"},
    {"new_section_after_blank", "[S]\nA=1\n\n", "T", "K", "v", "[S]\nA=1\n\n[T]\nK=v\n"},
    {"comments_and_unknown_kept", "; KORU settings\n[S]\n# hash\nnot a key\nA=1\n", "S", "A", "2",
     "; KORU settings\n[S]\n# hash\nnot a key\nA=2\n"},
    {"commented_key_untouched", "[S]\n;Key=1\n", "S", "Key", "2", "[S]\n;Key=1\nKey=2\n"},
    {"crlf_kept", "[S]\r\nA=1\r\n", "S", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
    {"cr_cr_lf_replaced_line_keeps_its_end", "[S]\r\r\nKey=old\r\r\nB=2\r\r\n", "S", "Key", "new",
     "[S]\r\r\nKey=new\r\r\nB=2\r\r\n"},
    {"cr_cr_lf_section_found", "[Opend Ports]\r\r\nIn_0=Keys\r\r\n", "Opend Ports", "Out_0", "Synth",
     "[Opend Ports]\r\r\nIn_0=Keys\r\r\nOut_0=Synth\r\n"},
    {"bom_kept", "\xEF\xBB\xBF[S]\nA=1\n", "S", "A", "2", "\xEF\xBB\xBF[S]\nA=2\n"},
    {"final_line_end_added", "[S]\nA=1", "S", "A", "2", "[S]\nA=2\n"},
    {"latin1_file_saved_as_utf8", "[S]\nName=Fl\xFCgel\nA=1\n", "S", "A", "2",
     "[S]\nName=Fl\xC3\xBCgel\nA=2\n"},
    {"latin1_value_saved_as_utf8", "[S]\n", "S", "Name", "Fl\xFCgel", "[S]\nName=Fl\xC3\xBCgel\n"},
    {"first_duplicate_replaced", "[S]\nK=1\nK=2\n", "S", "K", "3", "[S]\nK=3\nK=2\n"},
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class ProfileWriteTest : public ProfileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProfileWriteTest, WriteString) {
  const WriteCase& c = GetParam();
  // An empty text means that no file is created, so "new_file" saves to a path that does not exist
  // yet.
  if (*c.before) WriteFile(c.before);
  CPrivateProfile profile(m_path);
  ASSERT_TRUE(profile.WriteString(c.section, c.key, c.value));
  EXPECT_EQ(ReadFile(), c.after);
  EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file is left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The keys are read back in another case than they were written in. The -1 must return as a stored
// value and not be taken for a missing one, which would give 123.
TEST_F(ProfileTest, WrittenValuesReadBack) {
  CPrivateProfile profile(m_path);
  ASSERT_TRUE(profile.WriteInt("Settings", "Panic Control Change", -1));
  ASSERT_TRUE(profile.WriteInt("Settings", "Prog. Change Channel", 15));
  ASSERT_TRUE(profile.WriteString("Opend Ports", "In_0", "system:midi_capture_1"));
  EXPECT_EQ(profile.GetInt("settings", "panic control change", 123), -1);
  EXPECT_EQ(profile.GetInt("Settings", "Prog. Change Channel", 0), 15);
  EXPECT_EQ(profile.GetString("OPEND PORTS", "in_0"), "system:midi_capture_1");
  EXPECT_EQ(ReadFile(),
            "[Settings]\nPanic Control Change=-1\nProg. Change Channel=15\n\n"
            "[Opend Ports]\nIn_0=system:midi_capture_1\n");
}

// A line break, ']' in a section or '=' in a key would make the file say
// something else than was written (a new key, a new section).
TEST_F(ProfileTest, WritesThatWouldChangeTheStructureAreRefused) {
  const std::string before = "[S]\nA=1\n";
  WriteFile(before);
  CPrivateProfile profile(m_path);
  EXPECT_FALSE(profile.WriteString("Recent File List", "File1", "a.pbk\n[Settings]\nX=1"));
  // A CR alone counts as a line break too, not only LF.
  EXPECT_FALSE(profile.WriteString("Recent File List", "File1", "a.pbk\rX=1"));
  EXPECT_FALSE(profile.WriteString("S]\n[T", "K", "v"));
  EXPECT_FALSE(profile.WriteString("S", "K=v\nL", "w"));
  EXPECT_FALSE(profile.WriteString("S", "", "w"));
  EXPECT_FALSE(profile.WriteString("", "K", "w"));
  // Written out, this line would start with ';' and be a comment, so the key could never be read
  // back.
  EXPECT_FALSE(profile.WriteString("S", ";K", "w"));
  EXPECT_EQ(ReadFile(), before);
}

TEST_F(ProfileTest, InterruptedSaveLeavesTheOldFileIntact) {
  const std::string before = "; mine\n[Opend Ports]\nOut_0=Synth\n";
  WriteFile(before);
  CPrivateProfile profile(m_path);
  // The fault stays on until it is set to 0, so both writes below fail.
  SetAtomicWriteFault(ENOSPC);
  EXPECT_FALSE(profile.WriteString("Opend Ports", "Out_0", "Other synth with a longer name"));
  EXPECT_FALSE(profile.WriteInt("Settings", "Prog. Change Channel", 3));
  SetAtomicWriteFault(0);
  EXPECT_EQ(ReadFile(), before);
  EXPECT_EQ(FilesInFolder(), 1u) << "the half-written temporary file is removed";
  // The refused value must not linger in memory: a read after the failed save gives what the file
  // holds.
  EXPECT_EQ(profile.GetString("Opend Ports", "Out_0"), "Synth");
}

// The writes of one action are one atomic rewrite at the batch's end: the
// file stays as it was until then (a crash leaves it whole), reads see the
// new values meanwhile, an inner batch saves nothing, and the end replaces
// the file by a new one (temporary file, rename) with the same text that
// the writes one by one would have made.
TEST_F(ProfileTest, ABatchOfWritesIsOneAtomicRewriteAtItsEnd) {
  const std::string before = "; mine\r\n[Opend Ports]\r\nOut_0=Synth\r\n";
  WriteFile(before);
  // A second profile gets the same writes without a batch and supplies the expected text. It lies
  // in the same folder, which is why two files are counted at the end.
  const std::string single = m_dir + "/single.ini";
  std::ofstream(single, std::ios::binary) << before;
  CPrivateProfile oneByOne(single);
  CPrivateProfile profile(m_path);
  struct stat old {};
  ASSERT_EQ(stat(m_path.c_str(), &old), 0);
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } writes[] = {{"Opend Ports", "Out_0", "Other"},
                {"Opend Ports", "In_0", "Keys"},
                {"Settings", "Prog. Change Channel", "3"},
                {"opend ports", "OUT_0", "Last"}};
  {
    // Takes in the whole loop; the inner batches end in every round while this one is still open.
    // The last write names Out_0 in another case, so the line goes from Synth to Other to Last and
    // no second key appears.
    CPrivateProfile::CBatch batch(profile);
    for (const auto& w : writes) {
      {
        const CPrivateProfile::CBatch inner(profile);
        ASSERT_TRUE(profile.WriteString(w.section, w.key, w.value));
      }
      ASSERT_TRUE(oneByOne.WriteString(w.section, w.key, w.value));
      EXPECT_EQ(profile.GetString(w.section, w.key), w.value) << "read back inside the batch";
      EXPECT_EQ(ReadFile(), before) << "nothing is written before the batch ends";
    }
    // Four inner batches have ended by now, and none of them may have saved.
    EXPECT_EQ(profile.Rewrites(), 0u);
    EXPECT_TRUE(batch.Commit());
    // The second call reports success again without saving. The destructor that follows adds
    // nothing either, or the count below would be more than 1.
    EXPECT_TRUE(batch.Commit()) << "a batch ends once";
  }
  EXPECT_EQ(profile.Rewrites(), 1u);
  // Each of the four writes changes the text, so each one costs a rewrite of its own without a
  // batch.
  EXPECT_EQ(oneByOne.Rewrites(), std::size(writes));
  std::ifstream in(single, std::ios::binary);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(ReadFile(), expected.str());
  struct stat now {};
  ASSERT_EQ(stat(m_path.c_str(), &now), 0);
  // The new file is created while the old one still exists, so the two cannot share an inode
  // number.
  EXPECT_NE(now.st_ino, old.st_ino) << "replaced by a rename, not rewritten in place";
  EXPECT_EQ(FilesInFolder(), 2u) << "no temporary file is left";
  EXPECT_EQ(profile.GetString("Opend Ports", "Out_0"), "Last");
}

// A batch whose save fails keeps the old file, says so once and reports it.
TEST_F(ProfileTest, ABatchWhoseSaveFailsKeepsTheOldFile) {
  const std::string before = "[Opend Ports]\nOut_0=Synth\n";
  WriteFile(before);
  CPrivateProfile profile(m_path);
  int told = 0;
  profile.SetSaveFailureListener([&](FileError) { ++told; });
  {
    CPrivateProfile::CBatch batch(profile);
    // Inside a batch a write only changes the text in memory, so it succeeds; the failed save
    // shows at Commit.
    EXPECT_TRUE(profile.WriteString("Opend Ports", "Out_0", "Other"));
    EXPECT_TRUE(profile.WriteString("Opend Ports", "Out_1", "More"));
    SetAtomicWriteFault(ENOSPC);
    EXPECT_FALSE(batch.Commit());
    // Cleared while the batch is still alive: if its destructor tried the save again, that would
    // now succeed and the old text would be gone.
    SetAtomicWriteFault(0);
  }
  EXPECT_EQ(told, 1);
  EXPECT_EQ(ReadFile(), before);
  EXPECT_EQ(FilesInFolder(), 1u);
  EXPECT_EQ(profile.GetString("Opend Ports", "Out_0"), "Synth") << "after the batch, the file is read";
}

// A batch of writes that change nothing writes nothing.
TEST_F(ProfileTest, ABatchThatChangesNothingDoesNotRewrite) {
  WriteFile("[S]\nA=1\n");
  CPrivateProfile profile(m_path);
  {
    // No Commit here: the destructor ends the batch, and it too must see that the text is
    // unchanged.
    const CPrivateProfile::CBatch batch(profile);
    ASSERT_TRUE(profile.WriteInt("S", "A", 1));
  }
  EXPECT_EQ(profile.Rewrites(), 0u);
}

TEST_F(ProfileTest, SaveKeepsPermissionsAndFollowsALink) {
  const std::string real = m_dir + "/real.ini";
  std::ofstream(real) << "[S]\nA=1\n";
  // Differs from the 0644 that a usual umask gives a new file, so a save that drops the old mode
  // is noticed.
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  ASSERT_EQ(symlink(real.c_str(), m_path.c_str()), 0);
  CPrivateProfile profile(m_path);
  ASSERT_TRUE(profile.WriteInt("S", "A", 2));
  // A rename onto the link's own path would put a regular file in its place. The save has to find
  // the link's target first and replace that.
  EXPECT_TRUE(fs::is_symlink(m_path));
  struct stat st {};
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(profile.GetInt("S", "A", 0), 2);
}

// Two folder levels are missing, so creating only the last one would not do.
TEST_F(ProfileTest, SaveCreatesTheSettingsFolder) {
  CPrivateProfile profile(m_dir + "/config/koru/KORU.INI");
  ASSERT_TRUE(profile.WriteString("S", "K", "v"));
  EXPECT_EQ(profile.GetString("S", "K"), "v");
}

TEST_F(ProfileTest, SaveToAnUnwritablePlaceFails) {
  // Making a folder below a regular file fails for the superuser as well, so unlike a test with
  // permissions this one needs no skip.
  WriteFile("x");
  // A regular file stands where the folder should be.
  CPrivateProfile profile(m_path + "/KORU.INI");
  EXPECT_FALSE(profile.WriteString("S", "K", "v"));
}

// ---- files that cannot be read -----------------------------------------------

// A pipe named KORU.INI, directly or through a link, held open by no writer:
// a blocking open would wait for ever and hold up the start. It reads as
// empty at once, tells why, and a save leaves it a pipe.
TEST_F(ProfileTest, APipeReadsAsEmptyAtOnceAndIsNeverReplaced) {
  ASSERT_EQ(mkfifo((m_dir + "/pipe").c_str(), 0644), 0);
  // The link's target is relative and is looked up from the folder of the link, not from the
  // working directory.
  ASSERT_EQ(symlink("pipe", m_path.c_str()), 0);
  const std::string path = m_path;
  // In a child process, which the alarm ends should a read block (a safety
  // net that a correct reader never reaches).
  EXPECT_EXIT(
      {
        alarm(60);
        CPrivateProfile profile(path);
        const bool ok = profile.GetString("Opend Ports", "Out_0", "none") == "none" &&
                        profile.ReadError() == FileError::kNotRegularFile &&
                        !profile.WriteString("Opend Ports", "Out_0", "Synth");
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The child process worked on the same folder, so the parent sees here what the attempted save
  // left behind.
  EXPECT_TRUE(fs::is_symlink(m_path));
  EXPECT_TRUE(fs::is_fifo(m_dir + "/pipe"));
}

// A huge KORU.INI (1 GiB, sparse) is refused without being read, and kept.
TEST_F(ProfileTest, AProfileOverTheSaneSizeIsRefusedAndKept) {
  WriteFile("[Settings]\nProg. Change Channel=5\n");
  const off_t huge = off_t(1) << 30;
  // Extending the file adds a hole that reads as zeros and takes hardly any disk space. The valid
  // text is still at the front, so a reader that took only the first part would find 5 below and
  // not the default 0.
  ASSERT_EQ(truncate(m_path.c_str(), huge), 0);
  CPrivateProfile profile(m_path);
  EXPECT_EQ(profile.ReadError(), FileError::kTooLarge);
  EXPECT_EQ(profile.GetInt("Settings", "Prog. Change Channel", 0), 0);
  // Saving now would build the new file from an empty text and lose the old content, so the write
  // has to be refused.
  EXPECT_FALSE(profile.WriteInt("Settings", "Prog. Change Channel", 3));
  EXPECT_EQ(fs::file_size(m_path), uintmax_t(huge));
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ProfileTest, AProfileOfTheSaneSizeIsRead) {
  std::string text = "[Settings]\nProg. Change Channel=5\n[Filler]\n";
  // Each line has 1003 bytes, so the filling stops less than 1003 bytes below kMaxProfileSize and
  // never goes over it.
  const std::string line = "; " + std::string(1000, 'x') + "\n";
  while (text.size() + line.size() <= kMaxProfileSize) text += line;
  WriteFile(text);
  CPrivateProfile profile(m_path);
  EXPECT_EQ(profile.ReadError(), FileError::kNone);
  EXPECT_EQ(profile.GetInt("Settings", "Prog. Change Channel", 0), 5);
}

TEST_F(ProfileTest, AnUnreadableProfileIsNotOverwritten) {
  // File modes do not stop the superuser: the read would succeed and the expected error would not
  // come.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may read every file";
  const std::string before = "[Opend Ports]\nOut_0=Synth\n";
  WriteFile(before);
  // Leaves the file writable but not readable. The save must still refuse, since it could not
  // carry over the lines it was unable to read.
  ASSERT_EQ(chmod(m_path.c_str(), 0200), 0);
  CPrivateProfile profile(m_path);
  EXPECT_EQ(profile.ReadError(), FileError::kAccessDenied);
  EXPECT_FALSE(profile.WriteString("Settings", "Prog. Change Channel", "1"));
  // Gives back the right to read, which ReadFile needs for the comparison.
  ASSERT_EQ(chmod(m_path.c_str(), 0600), 0);
  EXPECT_EQ(ReadFile(), before);
}

// A first start has no file yet. This must stay apart from a failed read, because a failed read
// blocks saving and a missing file does not.
TEST_F(ProfileTest, AMissingProfileIsNoError) {
  CPrivateProfile profile(m_path);
  EXPECT_EQ(profile.ReadError(), FileError::kNone);
}

// ---- where the file is -----------------------------------------------------

class ScopedEnv {
 public:
  // A null value removes the variable for the lifetime of the object. The name is kept as a
  // pointer, so it must outlive the object, as a literal does.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    // The old value is copied before the variable changes, because setenv and unsetenv may
    // invalidate the pointer from getenv.
    if (const char* old = std::getenv(name)) m_old = old;
    m_had = std::getenv(name) != nullptr;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Objects end in reverse order, so nested ones for the same variable lead back step by step to
  // the first value.
  ~ScopedEnv() {
    if (m_had)
      setenv(m_name, m_old.c_str(), 1);
    else
      unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::string m_old;
  // Tells a variable that was not set from one that was set to an empty text; the first must be
  // removed again, not set to "".
  bool m_had = false;
};

// Both variables are set, and KORU_INI wins. It names the file itself, so no "koru" folder is
// added.
TEST(ProfilePath, KoruIniNamesTheFile) {
  ScopedEnv ini("KORU_INI", "/tmp/elsewhere.ini");
  ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
  EXPECT_EQ(CPrivateProfile::DefaultPath(), "/tmp/elsewhere.ini");
}

TEST(ProfilePath, SettingsFolderOfTheDesktop) {
  // A KORU_INI from the tester's own environment would override both folders checked below.
  ScopedEnv ini("KORU_INI", nullptr);
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(CPrivateProfile::DefaultPath(), "/tmp/cfg/koru/KORU.INI");
  }
  // With this variable gone, the path is built from HOME and ".config".
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv home("HOME", "/home/player");
  EXPECT_EQ(CPrivateProfile::DefaultPath(), "/home/player/.config/koru/KORU.INI");
}

}  // namespace
