// SPDX-License-Identifier: GPL-3.0-or-later
// koru's command line: what each accepted form runs, and what each refused
// form says (those end with exit status 2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

using Args = std::vector<std::string>;
using Action = CCommandLine::Action;

// One row of the table: the arguments after the program name, then every field the parse must
// yield. The setlist stands last with an empty default, so rows without a setlist can leave it out
// and still have it checked as empty.
struct Accepted {
  Args arguments;
  Action action;
  bool headless;
  std::string clientName;
  std::string bank;
  std::vector<int32_t> playlist;
  std::string setlist{};
};

class CommandLineAccepted : public ::testing::TestWithParam<Accepted> {};

// The whole result is compared, so an option that spills into another field fails too. The
// parser's error is streamed with the action, so a form refused by mistake shows its reason.
TEST_P(CommandLineAccepted, Runs) {
  const Accepted& c = GetParam();
  const CCommandLine line = ParseCommandLine(c.arguments);
  EXPECT_EQ(line.action, c.action) << line.error;
  EXPECT_EQ(line.headless, c.headless);
  EXPECT_EQ(line.clientName, c.clientName);
  EXPECT_EQ(line.bank, c.bank);
  EXPECT_EQ(line.playlist, c.playlist);
  EXPECT_EQ(line.setlist, c.setlist);
  EXPECT_TRUE(line.error.empty());
}

// Patch numbers are typed from 1 and kept from 0: "10,20,30" becomes {9, 19, 29}, and "1,128,1"
// becomes {0, 127, 0} with its repeat kept. After "--" a leading dash belongs to a file name, and
// a lone "-" is a name as well. --help and --version win over what follows them: neither --bogus
// nor the second patchbank is refused, while a bank read before --help stays in the result.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineAccepted,
    ::testing::Values(
        Accepted{{}, Action::kRun, false, "", "", {}},
        Accepted{{"live.pbk"}, Action::kRun, false, "", "live.pbk", {}},
        Accepted{{"My Songs/live set.pbk"}, Action::kRun, false, "", "My Songs/live set.pbk", {}},
        Accepted{{"--headless"}, Action::kRun, true, "", "", {}},
        Accepted{{"--headless", "live.pbk"}, Action::kRun, true, "", "live.pbk", {}},
        Accepted{{"live.pbk", "--headless"}, Action::kRun, true, "", "live.pbk", {}},
        Accepted{{"--name", "stage-left", "--headless"}, Action::kRun, true, "stage-left", "", {}},
        Accepted{{"--name=KORU 2"}, Action::kRun, false, "KORU 2", "", {}},
        Accepted{{"--playlist", "10,20,30"}, Action::kRun, false, "", "", {9, 19, 29}},
        Accepted{{"--playlist=1,128,1"}, Action::kRun, false, "", "", {0, 127, 0}},
        Accepted{{"--headless", "--setlist", "gig.setlist", "live.pbk"},
                 Action::kRun,
                 true,
                 "",
                 "live.pbk",
                 {},
                 "gig.setlist"},
        Accepted{
            {"--setlist=My Gigs/Friday.setlist"}, Action::kRun, false, "", "", {}, "My Gigs/Friday.setlist"},
        Accepted{{"--", "-odd.pbk"}, Action::kRun, false, "", "-odd.pbk", {}},
        Accepted{{"-"}, Action::kRun, false, "", "-", {}},
        Accepted{{"--help"}, Action::kHelp, false, "", "", {}},
        Accepted{{"--version", "--bogus"}, Action::kVersion, false, "", "", {}},
        Accepted{{"live.pbk", "--help", "other.pbk"}, Action::kHelp, false, "", "live.pbk", {}}));

// The error is the bare reason, without the program's name or the hint that UsageErrorText puts
// around it.
struct Refused {
  Args arguments;
  std::string error;
};

class CommandLineRefused : public ::testing::TestWithParam<Refused> {};

// Each refusal is checked twice: as kept in the result, and as printed, with "koru: " before it
// and the --help hint on a line of its own.
TEST_P(CommandLineRefused, SaysWhy) {
  const CCommandLine line = ParseCommandLine(GetParam().arguments);
  EXPECT_EQ(line.action, Action::kUsageError);
  EXPECT_EQ(line.error, GetParam().error);
  EXPECT_EQ(UsageErrorText(line),
            "koru: " + GetParam().error + "\nTry 'koru --help' for more information.\n");
}

// Several rows sit just past a limit: 64 bytes for a name that may have 63, and patches 0 and 129
// around the range 1-128. A missing value and an empty one get different texts, an unknown option
// is named without its "=1", and one bad entry refuses the whole list.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineRefused,
    ::testing::Values(
        Refused{{"--bogus"}, "unknown option '--bogus'"}, Refused{{"-x", "live.pbk"}, "unknown option '-x'"},
        Refused{{"--bogus=1"}, "unknown option '--bogus'"},
        Refused{{"--headless=yes"}, "option '--headless' takes no value"},
        Refused{{"--name"}, "option '--name' needs a value"},
        Refused{{"--name="}, "the MIDI client name of --name is empty"},
        Refused{{"--name", "a:b"}, "the MIDI client name of --name may not hold ':' or control characters"},
        Refused{{"--name", std::string(64, 'k')}, "the MIDI client name of --name is longer than 63 bytes"},
        Refused{{"a.pbk", "b.pbk"}, "only one patchbank can be opened ('a.pbk' and 'b.pbk')"},
        Refused{{""}, "the patchbank name is empty"},
        Refused{{"--playlist", "0"}, "--playlist takes patch numbers 1-128 separated by commas, not '0'"},
        Refused{{"--playlist", "1,,2"},
                "--playlist takes patch numbers 1-128 separated by commas, not '1,,2'"},
        Refused{{"--playlist", "129"}, "--playlist takes patch numbers 1-128 separated by commas, not '129'"},
        Refused{{"--playlist", "5x"}, "--playlist takes patch numbers 1-128 separated by commas, not '5x'"},
        Refused{{"--setlist"}, "option '--setlist' needs a value"},
        Refused{{"--setlist="}, "the setlist of --setlist is empty"},
        Refused{{"--setlist", "a.setlist", "--playlist", "1"},
                "--setlist and --playlist cannot be given together"},
        Refused{{"--headless", "--screenshots", "out"},
                "--screenshots needs the windows and cannot run with --headless"}));

TEST(CommandLine, APlaylistHoldsAtMost128Patches) {
  std::string list = "1";
  // The first "1" and 128 further entries make 129, one too many.
  for (int i = 0; i < 128; ++i) list += ",2";
  const CCommandLine line = ParseCommandLine({"--playlist", list});
  EXPECT_EQ(line.action, Action::kUsageError);
  EXPECT_EQ(line.error, "--playlist holds at most 128 patches");
  // Cutting two characters drops the last ",2", which leaves exactly 128 entries, the longest list
  // accepted.
  list.resize(list.size() - 2);
  EXPECT_EQ(ParseCommandLine({"--playlist", list}).playlist.size(), 128u);
}

TEST(CommandLine, HelpNamesEveryOptionAndVersionTheRelease) {
  const std::string help = HelpText();
  // Searching backwards from position 0 can match only at the very start, so the usage line has to
  // come first.
  EXPECT_EQ(help.rfind("Usage: koru [OPTION]... [PATCHBANK]\n", 0), 0u);
  for (const char* option : {"--headless", "--name NAME", "--playlist", "--help", "--version"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  const std::string version = VersionText();
  // Compares the first line with its newline. Without any newline, npos + 1 wraps to 0 and the
  // empty string fails the comparison.
  EXPECT_EQ(version.substr(0, version.find('\n') + 1), "koru " KORU_VERSION "\n");
  EXPECT_NE(version.find("GPL-3.0-or-later: GNU General Public License, version 3 or later"),
            std::string::npos)
      << version;
}

}  // namespace

// Started as koru-headless (the link a session manager starts without
// arguments), KORU runs as with --headless; only that name says so.
TEST(CommandLine, TheNameKoruHeadlessMeansHeadless) {
  for (const char* name : {"koru-headless", "/usr/bin/koru-headless", "./build/bin/koru-headless"})
    EXPECT_TRUE(IsHeadlessProgramName(name)) << name;
  // Only the last part of the path counts, and it must match in full: a prefix, a suffix or a
  // folder of that name is not enough.
  for (const char* name :
       {"koru", "/usr/bin/koru", "koru-headless.sh", "xkoru-headless", "koru-headless/koru", ""})
    EXPECT_FALSE(IsHeadlessProgramName(name)) << name;
  const CCommandLine line = ParseCommandLine({"live.pbk"}, true);
  EXPECT_EQ(line.action, CCommandLine::Action::kRun);
  EXPECT_TRUE(line.headless);
  EXPECT_EQ(line.bank, "live.pbk");
  EXPECT_FALSE(ParseCommandLine({}, false).headless);
  // Headless by name clashes with --screenshots just as the option does.
  EXPECT_EQ(ParseCommandLine({"--screenshots", "shots"}, true).action, CCommandLine::Action::kUsageError);
}
