// SPDX-License-Identifier: GPL-3.0-or-later
// The one atomic writer against the odd targets a user's files can be: pipes
// and sockets, links to them, links that name no file yet, the longest
// names, files with their own owner and permission bits. Every target is
// made in the test's own folder.
#include "atomic_file.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The checks tell the outcome of a save by these two: kOld still in place means the target was
// left alone, kNew means the whole of the new contents arrived.
const std::vector<uint8_t> kOld = PatternBytes(300, 1);
const std::vector<uint8_t> kNew = PatternBytes(2070, 2);

bool IsFifo(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a link to a pipe is not taken for the pipe itself. A missing
  // path gives false.
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool IsSocket(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A listening-free socket file bound at 'path'; the descriptor may close at
// once, the file stays.
void MakeSocketFile(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The name must be shorter than sun_path, not just as long, so that a zero byte from the
  // initialisation above still ends it after the copy.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::copy(path.begin(), path.end(), address.sun_path);
  // bind alone creates the file; no listen is needed. The ASSERT macros return from the function
  // without a value, so this helper has to be void.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << errno;
  ::close(fd);
}

// One odd target: how it is made in the folder, the name the save is given,
// what the save must report, and what must hold afterwards.
struct OddTarget {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::function<void(const CTempFolder&)> make;
  // A name inside the test's folder, not a full path; the test joins the two.
  std::string saveTo;
  FileError expected;
  std::function<void(const CTempFolder&)> check;
  // GoogleTest finds this by argument lookup and prints the case's name instead of a dump of the
  // object's bytes.
  friend void PrintTo(const OddTarget& t, std::ostream* os) { *os << t.name; }
};

// Takes a copy to sort, because the order in which a folder lists its entries is not fixed.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// 246 + 4 characters fit the usual limit of 255 bytes for a file name, but leave little room for a
// temporary name made by adding to this one. These strings must stay above kOddTargets, which
// copies them when it is initialised.
const std::string kLongName = std::string(246, 'n') + ".pbk";     // 250 characters
const std::string kLongestName = std::string(251, 'n') + ".pbk";  // 255
const std::string kTooLongName = std::string(252, 'n') + ".pbk";  // 256

// Each row runs as a test of its own in a fresh folder. Where a check compares the full list of
// entries, it also proves that the save left no temporary file beside the target.
const OddTarget kOddTargets[] = {
    {"RegularFileIsReplaced", [](const CTempFolder& d) { WriteBytes(d.File("KORU.PBK"), kOld); }, "KORU.PBK",
     FileError::kNone,
     [](const CTempFolder& d) {
       EXPECT_EQ(ReadBytes(d.File("KORU.PBK")), kNew);
       EXPECT_EQ(d.Entries(), std::vector<std::string>{"KORU.PBK"});
     }},
    {"FifoIsRefusedAndStaysAFifo",
     [](const CTempFolder& d) { ASSERT_EQ(::mkfifo(d.File("koru.cfg").c_str(), 0644), 0); }, "koru.cfg",
     FileError::kNotRegularFile,
     [](const CTempFolder& d) {
       // Both ways of going wrong are covered: a rename over the pipe would turn it into a regular
       // file, and opening it for writing could block for want of a reader.
       EXPECT_TRUE(IsFifo(d.File("koru.cfg")));
       EXPECT_EQ(d.Entries(), std::vector<std::string>{"koru.cfg"});
     }},
    {"LinkToAFifoIsRefusedAndBothStay",
     [](const CTempFolder& d) {
       ASSERT_EQ(::mkfifo(d.File("pipe").c_str(), 0644), 0);
       // A relative link target is resolved from the folder the link is in, not from the working
       // directory of the test.
       fs::create_symlink("pipe", d.File("KORU.INI"));
     },
     "KORU.INI", FileError::kNotRegularFile,
     [](const CTempFolder& d) {
       EXPECT_TRUE(fs::is_symlink(d.File("KORU.INI")));
       EXPECT_TRUE(IsFifo(d.File("pipe")));
       EXPECT_EQ(Sorted(d.Entries()), (std::vector<std::string>{"KORU.INI", "pipe"}));
     }},
    {"LinkToALinkToAFifoIsRefused",
     [](const CTempFolder& d) {
       ASSERT_EQ(::mkfifo(d.File("pipe").c_str(), 0644), 0);
       fs::create_symlink("pipe", d.File("middle"));
       // The chain mixes both kinds of link: list.txt names middle by the path File gives, and
       // middle names pipe relatively. The kind that counts is that of the file at the end.
       fs::create_symlink(d.File("middle"), d.File("list.txt"));
     },
     "list.txt", FileError::kNotRegularFile,
     [](const CTempFolder& d) {
       EXPECT_TRUE(fs::is_symlink(d.File("list.txt")));
       EXPECT_TRUE(fs::is_symlink(d.File("middle")));
       EXPECT_TRUE(IsFifo(d.File("pipe")));
     }},
    {"SocketIsRefusedAndStays", [](const CTempFolder& d) { MakeSocketFile(d.File("KORU.PBK")); }, "KORU.PBK",
     FileError::kNotRegularFile,
     [](const CTempFolder& d) {
       EXPECT_TRUE(IsSocket(d.File("KORU.PBK")));
       EXPECT_EQ(d.Entries(), std::vector<std::string>{"KORU.PBK"});
     }},
    {"FolderKeepsTheSaveFailedMessage",
     [](const CTempFolder& d) { fs::create_directory(d.File("KORU.PBK")); }, "KORU.PBK",
     FileError::kSaveFailed,
     [](const CTempFolder& d) {
       // A folder is not a regular file either, yet it is reported as kSaveFailed and not as
       // kNotRegularFile.
       EXPECT_TRUE(fs::is_directory(d.File("KORU.PBK")));
       EXPECT_EQ(d.Entries(), std::vector<std::string>{"KORU.PBK"});
     }},
    {"DanglingLinkIsSavedThroughToItsTarget",
     [](const CTempFolder& d) {
       // The folder banks is made but live.pbk in it is not, so the link dangles and the save has
       // to create the file it names.
       fs::create_symlink("banks/live.pbk", d.File("link.pbk"));
       fs::create_directory(d.File("banks"));
     },
     "link.pbk", FileError::kNone,
     [](const CTempFolder& d) {
       // The link must survive: a rename onto the link's own name would replace the link and leave
       // its target unwritten.
       EXPECT_TRUE(fs::is_symlink(d.File("link.pbk")));
       EXPECT_EQ(ReadBytes(d.File("banks/live.pbk")), kNew);
       EXPECT_EQ(Sorted(d.Entries()), (std::vector<std::string>{"banks", "link.pbk"}));
     }},
    {"DanglingAbsoluteLinkThroughALinkIsSavedThrough",
     [](const CTempFolder& d) {
       // Two hops to a file that does not exist yet: koru.cfg names middle relatively, and middle
       // names target.cfg by the path File gives. Both links must remain and the last name
       // receives the bytes.
       fs::create_symlink(d.File("target.cfg"), d.File("middle"));
       fs::create_symlink("middle", d.File("koru.cfg"));
     },
     "koru.cfg", FileError::kNone,
     [](const CTempFolder& d) {
       EXPECT_TRUE(fs::is_symlink(d.File("koru.cfg")));
       EXPECT_TRUE(fs::is_symlink(d.File("middle")));
       EXPECT_EQ(ReadBytes(d.File("target.cfg")), kNew);
     }},
    {"LinkToAFileIsSavedThrough",
     [](const CTempFolder& d) {
       WriteBytes(d.File("real.pbk"), kOld);
       fs::create_symlink("real.pbk", d.File("link.pbk"));
     },
     "link.pbk", FileError::kNone,
     [](const CTempFolder& d) {
       EXPECT_TRUE(fs::is_symlink(d.File("link.pbk")));
       EXPECT_EQ(ReadBytes(d.File("real.pbk")), kNew);
     }},
    {"NameOf250CharactersSaves", [](const CTempFolder&) {}, kLongName, FileError::kNone,
     [](const CTempFolder& d) {
       EXPECT_EQ(ReadBytes(d.File(kLongName)), kNew);
       EXPECT_EQ(d.Entries(), std::vector<std::string>{kLongName});
     }},
    {"LongestNameReplacesItsFile", [](const CTempFolder& d) { WriteBytes(d.File(kLongestName), kOld); },
     kLongestName, FileError::kNone,
     [](const CTempFolder& d) {
       // At 255 characters nothing can be added to the name, so this passes only if the temporary
       // name is not an extension of it.
       EXPECT_EQ(ReadBytes(d.File(kLongestName)), kNew);
       EXPECT_EQ(d.Entries(), std::vector<std::string>{kLongestName});
     }},
    {"NameTooLongIsReportedAsSuch", [](const CTempFolder&) {}, kTooLongName, FileError::kNameTooLong,
     [](const CTempFolder& d) { EXPECT_TRUE(d.Entries().empty()); }},
};

// Needs no members of its own; it gives the parameterised suite its name.
class AtomicWriterOddTarget : public testing::TestWithParam<OddTarget> {};

TEST_P(AtomicWriterOddTarget, SavesOnlyWhereARegularFileIsOrWillBe) {
  CTempFolder dir;
  ASSERT_FALSE(dir.Path().empty());
  GetParam().make(dir);
  // An EXPECT, so that check still runs after a wrong result and shows what the save did to the
  // folder.
  EXPECT_EQ(WriteFileAtomically(dir.File(GetParam().saveTo), kNew), GetParam().expected);
  GetParam().check(dir);
}

INSTANTIATE_TEST_SUITE_P(Targets, AtomicWriterOddTarget, testing::ValuesIn(kOddTargets),
                         [](const testing::TestParamInfo<OddTarget>& info) { return info.param.name; });

TEST(AtomicWriter, ARefusedTargetNamesItsKindInTheMessage) {
  const std::string text = FileErrorText(FileError::kNotRegularFile, "/b/koru.cfg");
  // rfind with position 0 can match only at the very start, so this tests that the text begins
  // with the path on a line of its own.
  EXPECT_EQ(text.rfind("/b/koru.cfg\n", 0), 0u) << text;
  EXPECT_NE(text.find("not a regular file"), std::string::npos) << text;
}

// The permission bits and, where the process may set them, owner and group
// of the file that is replaced.
class AtomicWriterKeeps : public testing::Test {
 protected:
  void SetUp() override { WriteBytes(m_dir.File("KORU.PBK"), kOld); }
  // Saves over the file from SetUp and returns the status of whatever then has that name. It uses
  // EXPECT throughout because the ASSERT macros cannot be used in a function that returns a value.
  struct stat Saved() {
    EXPECT_EQ(WriteFileAtomically(m_dir.File("KORU.PBK"), kNew), FileError::kNone);
    EXPECT_EQ(ReadBytes(m_dir.File("KORU.PBK")), kNew);
    struct stat st {};
    EXPECT_EQ(::stat(m_dir.File("KORU.PBK").c_str(), &st), 0);
    return st;
  }
  CTempFolder m_dir;
};

TEST_F(AtomicWriterKeeps, PermissionBits) {
  // chmod is not subject to the umask, so every mode is set exactly. Under a umask of 022 a file
  // merely created with 0664 would end up as 0644, and the comparison would fail.
  for (const mode_t mode : {0640u, 0600u, 0664u, 0604u}) {
    ASSERT_EQ(::chmod(m_dir.File("KORU.PBK").c_str(), mode), 0);
    // 07777 drops the file type bits from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(Saved().st_mode & 07777, mode) << std::oct << mode;
  }
}

TEST_F(AtomicWriterKeeps, OwnerAndGroupOfAFileOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user to test with";
  // Plain numbers are enough here; no account with these ids has to exist.
  ASSERT_EQ(::chown(m_dir.File("KORU.PBK").c_str(), 4321, 8765), 0);
  ASSERT_EQ(::chmod(m_dir.File("KORU.PBK").c_str(), 0640), 0);
  const struct stat st = Saved();
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
  // The mode is checked together with the owner, because keeping one must not cost the other.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A group of the user's other than 'current'; 'current' when there is none.
gid_t OtherGroup(gid_t current) {
  // The superuser may give a file to any group, so a fixed number will do.
  if (::geteuid() == 0) return 8765;
  // A size of 0 asks only for the count. The error value -1 is raised to 0, since as a size_t it
  // would ask for a huge vector.
  std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
  // The second call fills the vector and returns how many groups it stored, and the vector is cut
  // to that number.
  groups.resize(size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
  for (const gid_t group : groups)
    if (group != current) return group;
  return current;
}

TEST_F(AtomicWriterKeeps, GroupOfTheUsersOwnFile) {
  struct stat before {};
  ASSERT_EQ(::stat(m_dir.File("KORU.PBK").c_str(), &before), 0);
  const gid_t other = OtherGroup(before.st_gid);
  if (other == before.st_gid) GTEST_SKIP() << "the user belongs to one group only";
  // An owner of -1 leaves the owner as it is. A user may move their own file to another group they
  // belong to, so this needs no special rights.
  ASSERT_EQ(::chown(m_dir.File("KORU.PBK").c_str(), uid_t(-1), other), 0);
  EXPECT_EQ(Saved().st_gid, other);
}

TEST_F(AtomicWriterKeeps, AReadOnlyFileIsRefusedAsReadOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write every file";
  // Replacing a file by a rename needs write permission on the folder only, so the file's own 0444
  // would not stop it. The refusal has to come from the writer's own check.
  ASSERT_EQ(::chmod(m_dir.File("KORU.PBK").c_str(), 0444), 0);
  EXPECT_EQ(WriteFileAtomically(m_dir.File("KORU.PBK"), kNew), FileError::kReadOnly);
  EXPECT_EQ(ReadBytes(m_dir.File("KORU.PBK")), kOld);
  EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"KORU.PBK"});
}

TEST(AtomicWriter, TemporaryNameIsShortForAnyTargetName) {
  CTempFolder dir;
  CAtomicFile file;
  // Only created, never committed: the test looks at the temporary name alone. file is declared
  // after dir, so it is destroyed while the folder still exists.
  ASSERT_EQ(file.Create(dir.File(kLongestName), true), FileError::kNone);
  const std::string temporary = fs::path(file.TemporaryPath()).filename().string();
  EXPECT_LT(temporary.size(), 64u) << temporary;
  // The temporary file must be in the target's folder, since a rename is atomic only within one
  // file system.
  EXPECT_EQ(fs::path(file.TemporaryPath()).parent_path(), fs::path(dir.Path()));
}

// The migration tools' writer of a new file (replace false) refuses a pipe
// as well, and never replaces an existing file.
TEST(AtomicWriter, NewFileWriterNeverReplacesAndRefusesAPipe) {
  CTempFolder dir;
  ASSERT_EQ(::mkfifo(dir.File("koru.c32").c_str(), 0644), 0);
  CAtomicFile pipe;
  // The pipe is refused by Create already, before any byte is written.
  EXPECT_EQ(pipe.Create(dir.File("koru.c32"), false), FileError::kNotRegularFile);
  EXPECT_TRUE(IsFifo(dir.File("koru.c32")));
  WriteBytes(dir.File("BANK.B32"), kOld);
  CAtomicFile file;
  // An existing regular file does not stop Create; the refusal comes from Commit, which must leave
  // the old bytes in place.
  ASSERT_EQ(file.Create(dir.File("BANK.B32"), false), FileError::kNone);
  file.Write(kNew);
  EXPECT_NE(file.Commit(), FileError::kNone);
  EXPECT_EQ(ReadBytes(dir.File("BANK.B32")), kOld);
  // file is still in scope here, so the failed Commit itself must have removed the temporary file,
  // not the destructor.
  EXPECT_EQ(Sorted(dir.Entries()), (std::vector<std::string>{"BANK.B32", "koru.c32"}));
}

}  // namespace

namespace {

// A process id that ran and ended: a child that exited at once and was
// waited for.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  // _exit ends the child without running the exit handlers or flushing the output buffers it
  // copied from the test process.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The id is returned only after the wait, because a child that has ended but was not waited for
  // still holds its process id.
  return child;
}

void Touch(const std::string& path) { WriteBytes(path, kOld); }

}  // namespace

// A kill during a save leaves its temporary file. The next write to that
// folder removes the temporary files of processes that no longer run, and
// nothing else: not this process's, not a running one's, not a name that
// only looks like one, not a folder or a link of that name.
TEST(AtomicWriter, StaleTemporariesOfEndedProcessesGoWhenTheFolderIsWritten) {
  CTempFolder folder;
  const std::string dead = std::to_string(EndedProcess());
  // The parent process stands for another running program, as it normally outlives the test.
  const std::string alive = std::to_string(::getppid());
  const std::string self = std::to_string(::getpid());
  // The full pattern is .koru-, the process id, a dash, a number and .tmp. Both a zero and a
  // number of several digits must match.
  const std::vector<std::string> stale{".koru-" + dead + "-0.tmp", ".koru-" + dead + "-17.tmp"};
  // The first two names fit the pattern but belong to running processes. Most of the others break
  // it in one place: text after .tmp, no leading dot, a number that is missing or not digits, no
  // process id, a plus sign, a leading zero, a missing dash, or capitals. A lenient number parser
  // would read the plus sign and leading zeros as the dead process's id.
  const std::vector<std::string> kept{".koru-" + alive + "-3.tmp",
                                      ".koru-" + self + "-999999.tmp",
                                      ".koru-" + dead + "-1.tmp.bak",
                                      "koru-" + dead + "-1.tmp",
                                      ".koru-" + dead + "-x.tmp",
                                      ".koru-" + dead + "-.tmp",
                                      ".koru--1.tmp",
                                      ".koru-+" + dead + "-1.tmp",
                                      ".koru-0" + dead + "-1.tmp",
                                      ".koru-" + dead + "-01.tmp",
                                      ".koru-" + dead + "1.tmp",
                                      ".KORU-" + dead + "-1.tmp",
                                      ".koru-" + dead + "-2.tmp2",
                                      "live.pbk"};
  for (const std::string& name : stale) Touch(folder.File(name));
  for (const std::string& name : kept) Touch(folder.File(name));
  // These two names fit the pattern and carry the ended process's id, so only the kind of entry, a
  // folder and a link, can save them.
  const std::string notAFile = ".koru-" + dead + "-5.tmp";
  ASSERT_EQ(::mkdir(folder.File(notAFile).c_str(), 0755), 0);
  const std::string link = ".koru-" + dead + "-6.tmp";
  ASSERT_EQ(::symlink("live.pbk", folder.File(link).c_str()), 0);

  // The save to an unrelated new name is what sets off the cleaning.
  ASSERT_EQ(WriteFileAtomically(folder.File("koru.cfg"), kNew), FileError::kNone);
  // The list is compared in full, so it fails both when a stale file remains and when anything
  // else was removed or a new temporary file was left behind.
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {notAFile, link, "koru.cfg"});
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> entries = folder.Entries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, expected);
  // live.pbk is also what the link points to, so its bytes show that nothing was written or
  // removed through the link.
  EXPECT_EQ(ReadBytes(folder.File("live.pbk")), kOld);
}
