// SPDX-License-Identifier: GPL-3.0-or-later
// banknarrow and bankwiden as the user runs them: in a folder of their own,
// with koru.cfg and the patchbank beside them.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "bank_fixture.h"
#include "config_file.h"
#include "file_bytes.h"
#include "older_layouts.h"
#include "temp_folder.h"

namespace {

// Runs the two command line tools through a shell and checks their exit codes, their exact output
// and the files they leave. Each test fills a temporary folder, calls RunTool with the folder as
// working folder, and reads the files back. PlainBank and SampleConfig supply contents that fit
// both layouts, so a round trip can be compared byte for byte. The lengths used throughout are
// 174080 and 2070 bytes for a 32-bit bank and config, 129024 and 1038 for the 16-bit ones.
struct ToolRun {
  int exitCode = -1;
  std::string output;
};

// Runs a tool with its working folder set to 'folder'. The time limit is
// only a safety net for a tool that would wait on a pipe for ever.
ToolRun RunTool(const char* tool, const std::string& folder, const std::string& arguments = "") {
  // Empty 'arguments' start the tool with no argument at all, which the usage tests need.
  const std::string command = "cd '" + folder + "' && timeout 120 '" + tool + "' " + arguments;
  ToolRun run;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  // A run stopped by the time limit gives timeout's own code, 124; -1 stands for a shell that did
  // not exit normally or a pipe that could not be opened.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Must stay above the two banners built from it: globals of one file are initialised in the order
// they are written.
const std::string kBanner = "KORU Patchbank and \"koru.cfg\" File Migrating Tool\n";
const std::string kNarrowBanner = kBanner + "KORU 32 to 16 bit\n\n";
const std::string kWidenBanner = kBanner + "KORU 16 to 32 bit\n\n";

// A 32-bit bank whose switches are 0 or 1 and whose reserved integers are 1,
// with every byte field varied; patch n named "Patch n".
std::vector<uint8_t> PlainBank() {
  CTestBank bank;
  bank.SetBytes(PatternBytes(kPatchbankFileSize, 21));
  for (int i = 0; i < kPatches; ++i) {
    PatchRecord& r = bank[i];
    // Replaces the pattern in the integer fields: a 16-bit field cannot hold an arbitrary 32-bit
    // value, while 0 and 1 come back unchanged from a round trip.
    for (int f = 0; f < kFilters; ++f) {
      r.keyAftertouchOn[f] = (i + f) & 1;
      r.channelAftertouchOn[f] = (i + f + 1) & 1;
      r.pitchBendOn[f] = f & 1;
      r.sustainPedalOn[f] = i & 1;
      r.volumeSliderOn[f] = (f >> 1) & 1;
      r.modWheelOn[f] = (i >> 1) & 1;
      // Shifts with the patch: the first patch has filters 0, 3 and so on switched on, the second
      // 1, 4 and so on.
      r.filterOn[f] = (f + 2 * i) % 3 == 0;
      for (int a = 0; a < 4; ++a) r.reserved961[a][f] = 1;
    }
    // snprintf writes no further than the terminator, so pattern bytes would otherwise remain
    // behind the name.
    std::memset(r.name, 0, sizeof r.name);
    std::snprintf(r.name, sizeof r.name, "Patch %d", i + 1);
  }
  return bank.Bytes();
}

std::string ConvertLines() {
  std::string lines;
  for (int i = 1; i <= kPatches; ++i) lines += "Convert Patch: Patch " + std::to_string(i) + "\n";
  return lines;
}

// The largest value here is 255, so everything fits into 16 bits and survives narrowing and
// widening.
ConfigFile SampleConfig() {
  ConfigFile c{};
  for (int i = 0; i < 256; ++i) {
    c.voiceSetIndex[i] = i % 5;
    c.panicWithNotes[i] = i % 3 == 0;
  }
  c.routes[0] = ControllerRoute{1, 2, 3, 15, 74};
  c.routes[1] = ControllerRoute{0, 0xFF, 0xFF, 255, 0xFF};
  return c;
}

TEST(Banknarrow, NarrowsA32BitBankKeepsTheSourceAndPrintsEveryPatch) {
  CTempFolder dir;
  const auto bank = PlainBank();
  WriteBytes(dir.File("BANK.PBK"), bank);
  const ToolRun run = RunTool(BANKNARROW, dir.Path(), "BANK");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, kNarrowBanner + ConvertLines() +
                            "Patchbank BANK.PBK is migrated.\n"
                            "Old BANK.PBK is saved as BANK.B32\n");
  EXPECT_EQ(ReadBytes(dir.File("BANK.B32")), bank);
  const auto narrow = ReadBytes(dir.File("BANK.PBK"));
  // Stops the test on a wrong length, as the lines below index into the data. 129024 is 128
  // patches of 1008 bytes.
  ASSERT_EQ(narrow.size(), 129024u);
  // Patch 2: name at 1008 + 977, filterOn[0] (16-bit) at 1008 + 897.
  EXPECT_STREQ(reinterpret_cast<const char*>(&narrow[1008 + 977]), "Patch 2");
  // In the 32-bit bank a patch takes 1360 bytes (174080 / 128), so patch 2 starts at 1360; it is
  // copied into a record to read its fields.
  PatchRecord second{};
  std::memcpy(&second, &bank[1360], sizeof second);
  EXPECT_EQ(narrow[1008 + 897], uint8_t(second.filterOn[0]));
  // The integers begin at offset 145 of a patch. Up to there both layouts hold the same bytes.
  EXPECT_EQ(std::memcmp(&narrow[1008], &bank[1360], 145), 0);  // leading bytes unchanged
}

// The same 16 bits, 0xFFFF, must become -1 in a switch or a set index but 65535 in a route's port,
// so the two kinds of field need different widening.
TEST(Bankwiden, SignExtendsSwitchesAndZeroExtendsTheRoutePort) {
  CTempFolder dir;
  std::vector<uint8_t> bank(129024, 0);
  bank[145] = bank[146] = 0xFF;  // patch 1 keyAftertouchOn[0] = 0xFFFF
  // Eight bytes: seven characters and the terminator.
  std::memcpy(&bank[977], "Old One", 8);
  WriteBytes(dir.File("OLD.PBK"), bank);
  std::vector<uint8_t> config(1038, 0);
  config[0] = config[1] = 0xFF;        // set index -1
  // Two tables of 256 two-byte entries fill bytes 0 to 1023, so the first route starts at 1024.
  config[1024] = 1;                    // route 1 on
  config[1028] = config[1029] = 0xFF;  // route 1 port 0xFFFF
  WriteBytes(dir.File("koru.cfg"), config);

  const ToolRun run = RunTool(BANKWIDEN, dir.Path(), "OLD");
  EXPECT_EQ(run.exitCode, 0);
  // rfind with position 0 matches only at the start of the output. The config is reported before
  // the patches, and patch 2, all zero bytes, prints an empty name.
  EXPECT_EQ(run.output.rfind(kWidenBanner + "KORU.CFG migrated.Old KORU.CFG is saved as KORU.C16\n"
                                            "Convert Patch: Old One\nConvert Patch: \n",
                             0),
            0u)
      << run.output;
  EXPECT_TRUE(
      run.output.ends_with("Patchbank OLD.PBK is migrated.\n"
                           "Old OLD.PBK is saved as OLD.B16\n"));

  const auto wide = ReadBytes(dir.File("OLD.PBK"));
  ASSERT_EQ(wide.size(), 174080u);
  PatchRecord first{};
  std::memcpy(&first, wide.data(), sizeof first);
  // The plus yields a plain value. EXPECT_EQ takes its arguments by reference, and this 4-byte
  // integer lies at the odd offset 145.
  EXPECT_EQ(+first.keyAftertouchOn[0], -1);
  EXPECT_STREQ(first.name, "Old One");
  EXPECT_EQ(ReadBytes(dir.File("OLD.B16")), bank);

  const auto cfg = ReadBytes(dir.File("koru.cfg"));
  ASSERT_EQ(cfg.size(), 2070u);
  ConfigFile c{};
  std::memcpy(&c, cfg.data(), sizeof c);
  EXPECT_EQ(+c.voiceSetIndex[0], -1);
  EXPECT_EQ(+c.routes[0].on, 1u);
  EXPECT_EQ(+c.routes[0].outPort, 65535u);
  EXPECT_EQ(ReadBytes(dir.File("koru.c16")), config);
}

TEST(Migration, NarrowThenWidenRestoresBankAndConfigByteForByte) {
  CTempFolder dir;
  const auto bank = PlainBank();
  const auto config = BytesOf(SampleConfig());
  WriteBytes(dir.File("LIVE.PBK"), bank);
  WriteBytes(dir.File("koru.cfg"), config);
  ASSERT_EQ(RunTool(BANKNARROW, dir.Path(), "LIVE").exitCode, 0);
  // Shows that the first run did convert the config; without this the final comparison would also
  // pass if neither tool had touched it.
  EXPECT_EQ(ReadBytes(dir.File("koru.cfg")).size(), 1038u);
  ASSERT_EQ(RunTool(BANKWIDEN, dir.Path(), "LIVE").exitCode, 0);
  EXPECT_EQ(ReadBytes(dir.File("LIVE.PBK")), bank);
  EXPECT_EQ(ReadBytes(dir.File("koru.cfg")), config);
  // The second run saves its sources under .B16 and .c16, so the files saved by the first run are
  // still the originals.
  EXPECT_EQ(ReadBytes(dir.File("LIVE.B32")), bank);
  EXPECT_EQ(ReadBytes(dir.File("koru.c32")), config);
}

// A tool paired with a config length it does not convert: bankwiden takes 1038 bytes, banknarrow
// 2070.
struct ConfigRule {
  const char* tool;
  size_t configSize;
  // Found by GoogleTest when it prints a parameter; otherwise it would show the struct's raw
  // bytes.
  friend void PrintTo(const ConfigRule& r, std::ostream* os) { *os << r.configSize << " bytes"; }
};

class ConfigOfTheOtherLayout : public testing::TestWithParam<ConfigRule> {};

TEST_P(ConfigOfTheOtherLayout, IsLeftAloneAndThePatchbankStepStillRuns) {
  CTempFolder dir;
  const auto config = PatternBytes(GetParam().configSize, 4);
  WriteBytes(dir.File("koru.cfg"), config);
  // No patchbank of this name exists, so exit code 1 and the last message come from the patchbank
  // step, which proves that the run went past the config.
  const ToolRun run = RunTool(GetParam().tool, dir.Path(), "NONE");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.output.ends_with("\nThere is no Patchbank NONE.PBK\n")) << run.output;
  EXPECT_EQ(run.output.find("KORU.CFG"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.File("koru.cfg")), config);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"koru.cfg"});
}

// Each tool meets a config already in its target layout and one of a length that fits neither,
// among them an empty file.
INSTANTIATE_TEST_SUITE_P(Rules, ConfigOfTheOtherLayout,
                         testing::Values(ConfigRule{BANKWIDEN, 2070}, ConfigRule{BANKNARROW, 1038},
                                         ConfigRule{BANKWIDEN, 100}, ConfigRule{BANKNARROW, 0}),
                         [](const testing::TestParamInfo<ConfigRule>& info) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ, so the path is cut to the file name and the length is added,
                           // as in bankwiden_2070.
                           return std::filesystem::path(info.param.tool).filename().string() + "_" +
                                  std::to_string(info.param.configSize);
                         });

TEST(Migration, ASecondRunStopsWithTheWrongLengthMessageAndKeepsTheSavedFile) {
  CTempFolder dir;
  const auto bank = PlainBank();
  WriteBytes(dir.File("BANK.PBK"), bank);
  ASSERT_EQ(RunTool(BANKNARROW, dir.Path(), "BANK").exitCode, 0);
  const auto converted = ReadBytes(dir.File("BANK.PBK"));
  const ToolRun second = RunTool(BANKNARROW, dir.Path(), "BANK");
  EXPECT_EQ(second.exitCode, 1);
  // BANK.B32 exists as well by now, yet the message is about the length: that check comes before
  // the one for the saved name.
  EXPECT_EQ(second.output, kNarrowBanner + "File BANK.PBK is not a KORU 32 bit patchbank.\n");
  EXPECT_EQ(ReadBytes(dir.File("BANK.B32")), bank);
  EXPECT_EQ(ReadBytes(dir.File("BANK.PBK")), converted);

  // The tool appends .PBK to whatever it is given, even a name that already has an extension.
  const ToolRun wide = RunTool(BANKWIDEN, dir.Path(), "BANK.B32");  // BANK.B32.PBK: none
  EXPECT_EQ(wide.output, kWidenBanner + "There is no Patchbank BANK.B32.PBK\n");
}

TEST(Migration, AnExistingSavedPatchbankIsNeverReplaced) {
  CTempFolder dir;
  const auto bank = PlainBank();
  const std::vector<uint8_t> saved = {'k', 'e', 'e', 'p'};
  WriteBytes(dir.File("BANK.PBK"), bank);
  WriteBytes(dir.File("BANK.B32"), saved);
  const ToolRun run = RunTool(BANKNARROW, dir.Path(), "BANK");
  EXPECT_EQ(run.exitCode, 1);
  // The bank has the right length here, so only the existing BANK.B32 stops the run, and it does
  // so before either file is changed.
  EXPECT_EQ(run.output, kNarrowBanner + "Cannot save BANK.PBK as BANK.B32, nothing is migrated.\n");
  EXPECT_EQ(ReadBytes(dir.File("BANK.B32")), saved);
  EXPECT_EQ(ReadBytes(dir.File("BANK.PBK")), bank);
}

TEST(Migration, AnExistingSavedConfigIsNeverReplaced) {
  CTempFolder dir;
  const auto config = BytesOf(SampleConfig());
  const std::vector<uint8_t> saved = {'o', 'l', 'd'};
  WriteBytes(dir.File("koru.cfg"), config);
  WriteBytes(dir.File("koru.c32"), saved);
  const ToolRun run = RunTool(BANKNARROW, dir.Path());
  // Unlike the patchbank step, the config step says nothing when its saved name is taken; the
  // output goes straight from the banner to the usage.
  EXPECT_EQ(run.output, kNarrowBanner +
                            "Usage: banknarrow [Patchbank]\n"
                            "[Patchbank] = Filename without Extension (.PBK) !\n");
  EXPECT_EQ(ReadBytes(dir.File("koru.cfg")), config);
  EXPECT_EQ(ReadBytes(dir.File("koru.c32")), saved);
}

// What one tool prints and returns without an argument. 'message' is the text that follows
// "KORU.CFG migrated." and 'configSize' the length the tool converts.
struct Usage {
  const char* tool;
  const char* banner;
  const char* line;
  int exitCode;
  size_t configSize;
  const char* savedConfig;
  const char* message;
  friend void PrintTo(const Usage& u, std::ostream* os) { *os << "exit code " << u.exitCode; }
};

class WithoutArgument : public testing::TestWithParam<Usage> {};

TEST_P(WithoutArgument, ConvertsTheConfigThenPrintsUsage) {
  const Usage& u = GetParam();
  CTempFolder dir;
  // Zeros will do, since the config is recognised by its length.
  WriteBytes(dir.File("koru.cfg"), std::vector<uint8_t>(u.configSize, 0));
  const ToolRun run = RunTool(u.tool, dir.Path());
  EXPECT_EQ(run.exitCode, u.exitCode);
  // u.banner ends with one line break; the second one, which makes the blank line, is at the start
  // of the next literal.
  EXPECT_EQ(run.output, kBanner + u.banner + "\nKORU.CFG migrated." + u.message + u.line +
                            "[Patchbank] = Filename without Extension (.PBK) !\n");
  EXPECT_TRUE(std::filesystem::exists(dir.File(u.savedConfig)));
  EXPECT_NE(ReadBytes(dir.File("koru.cfg")).size(), u.configSize);
}

// The exit codes differ although both runs convert the config: without an argument banknarrow
// returns 1 and bankwiden 0.
INSTANTIATE_TEST_SUITE_P(
    Tools, WithoutArgument,
    testing::Values(Usage{BANKNARROW, "KORU 32 to 16 bit\n", "Usage: banknarrow [Patchbank]\n", 1, 2070,
                          "koru.c32", "Old KORU.CFG is saved as KORU.C32\n"},
                    Usage{BANKWIDEN, "KORU 16 to 32 bit\n", "Usage: bankwiden [Patchbank]\n", 0, 1038,
                          "koru.c16", "Old KORU.CFG is saved as KORU.C16\n"}),
    [](const testing::TestParamInfo<Usage>& info) {
      return std::filesystem::path(info.param.tool).filename().string();
    });

TEST(Migration, ANameTooLongForAFileEndsWithAMessageAndExitCodeOne) {
  CTempFolder dir;
  const std::string longName(252, 'n');  // 256 characters with ".PBK"
  for (const char* tool : {BANKNARROW, BANKWIDEN}) {
    const ToolRun run = RunTool(tool, dir.Path(), longName);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("is too long: a patchbank file name holds at most 255 characters.\n"),
              std::string::npos)
        << run.output;
  }
  // The longest name allowed: 251 characters and ".PBK" make 255, so the run passes the length
  // check and merely finds no file.
  const ToolRun fits = RunTool(BANKNARROW, dir.Path(), std::string(251, 'n'));
  EXPECT_EQ(fits.output, kNarrowBanner + "There is no Patchbank " + std::string(251, 'n') + ".PBK\n");
  EXPECT_TRUE(dir.Entries().empty());
}

// KORU saves live.pbk; the user types the name without its extension, as
// for LIVE.PBK.
struct CaseOfExtension {
  const char* tool;
  size_t sourceSize;
  const char* savedExtension;
  friend void PrintTo(const CaseOfExtension& c, std::ostream* os) { *os << c.tool; }
};

class ExtensionOfAnyCase : public testing::TestWithParam<CaseOfExtension> {};

TEST_P(ExtensionOfAnyCase, FindsThePatchbankKoruSavedAndNamesIt) {
  const CaseOfExtension& c = GetParam();
  CTempFolder dir;
  // Any bytes serve as a bank here, as long as the length is the one the tool converts.
  const auto bank = PatternBytes(c.sourceSize, 8);
  WriteBytes(dir.File("live.pbk"), bank);
  const ToolRun run = RunTool(c.tool, dir.Path(), "live");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string saved = std::string("live") + c.savedExtension;
  EXPECT_TRUE(
      run.output.ends_with("Patchbank live.pbk is migrated.\nOld live.pbk is saved as " + saved + "\n"))
      << run.output;
  EXPECT_EQ(ReadBytes(dir.File(saved)), bank);
  EXPECT_NE(ReadBytes(dir.File("live.pbk")).size(), c.sourceSize);
  // The converted bank takes the name that was found, live.pbk, and not the upper-case form that
  // is looked for first.
  EXPECT_FALSE(std::filesystem::exists(dir.File("live.PBK")));
}

// With both spellings present, live.PBK is converted and live.pbk must keep its bytes. The two
// files get different patterns, so a mix-up would show.
TEST_P(ExtensionOfAnyCase, TheExactNameComesFirstAndTheOtherIsLeftAlone) {
  const CaseOfExtension& c = GetParam();
  CTempFolder dir;
  const auto other = PatternBytes(c.sourceSize, 9);
  WriteBytes(dir.File("live.PBK"), PatternBytes(c.sourceSize, 8));
  WriteBytes(dir.File("live.pbk"), other);
  const ToolRun run = RunTool(c.tool, dir.Path(), "live");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(run.output.ends_with("Patchbank live.PBK is migrated.\nOld live.PBK is saved as live" +
                                   std::string(c.savedExtension) + "\n"))
      << run.output;
  EXPECT_EQ(ReadBytes(dir.File("live.pbk")), other);
}

// Each tool gets a bank of the length it accepts, so both tests reach the conversion.
INSTANTIATE_TEST_SUITE_P(Tools, ExtensionOfAnyCase,
                         testing::Values(CaseOfExtension{BANKNARROW, 174080, ".B32"},
                                         CaseOfExtension{BANKWIDEN, 129024, ".B16"}),
                         [](const testing::TestParamInfo<CaseOfExtension>& info) {
                           return std::filesystem::path(info.param.tool).filename().string();
                         });

TEST(Migration, OnlyTheExtensionIsFoundWhateverItsCase) {
  CTempFolder dir;
  WriteBytes(dir.File("LIVE.pbk"), PlainBank());
  const ToolRun run = RunTool(BANKNARROW, dir.Path(), "live");
  EXPECT_EQ(run.exitCode, 1);
  // The base name must match exactly: "live" does not find LIVE.pbk. With no match the message
  // names the default extension, .PBK.
  EXPECT_TRUE(run.output.ends_with("There is no Patchbank live.PBK\n")) << run.output;
}

// Pipes named like the files are passed over, not waited on.
TEST(Migration, PipesNamedKoruCfgOrThePatchbankAreNotOpened) {
  CTempFolder dir;
  // Nothing ever opens the other end, so a tool that opened the pipe for reading in the usual
  // blocking way would hang until RunTool's time limit.
  ASSERT_EQ(::mkfifo(dir.File("koru.cfg").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(dir.File("live.pbk").c_str(), 0644), 0);
  const ToolRun run = RunTool(BANKNARROW, dir.Path(), "live");
  EXPECT_EQ(run.exitCode, 1);
  // The message says live.pbk, not live.PBK: the name was found in the folder, but a pipe does not
  // count as a patchbank.
  EXPECT_EQ(run.output, kNarrowBanner + "There is no Patchbank live.pbk\n");
  // Both are still pipes under their own names, so neither was moved aside or replaced.
  EXPECT_TRUE(std::filesystem::is_fifo(dir.File("koru.cfg")));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.File("live.pbk")));
}

}  // namespace
