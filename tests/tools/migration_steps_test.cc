// SPDX-License-Identifier: GPL-3.0-or-later
// The failure steps of the migration that a process run cannot provoke: a
// conversion that fails after the source was moved aside.
#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "atomic_file.h"
#include "conversions.h"
#include "directions.h"
#include "file_bytes.h"
#include "file_read.h"
#include "temp_folder.h"

namespace {

// Runs the migration inside the test process, where a write fault can be set that makes a
// conversion fail after its source was renamed. Each test works in a temporary folder made the
// current one, because the migration takes its file names relative to it. Run passes one argument,
// captures the printed text and reports the exit code.
class MigrationSteps : public testing::Test {
 protected:
  void SetUp() override {
    m_here = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.Path());
  }
  void TearDown() override {
    // The fault would otherwise stay set for the next test in this process.
    SetAtomicWriteFault(0);
    // Leaves the folder before m_dir's destructor removes it.
    std::filesystem::current_path(m_here);
  }
  // Runs the sequence with one argument and returns what it printed.
  std::string Run(const MigrationDirection& direction, const char* argument, int& exitCode) {
    // argv holds pointers to writable characters, so both strings are passed as local copies.
    char program[] = "tool";
    std::string copy = argument;
    char* argv[] = {program, copy.data(), nullptr};
    testing::internal::CaptureStdout();
    exitCode = RunMigration(direction, 2, argv);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }

  CTempFolder m_dir;
  std::filesystem::path m_here;
};

TEST_F(MigrationSteps, AFailedPatchbankConversionGivesTheSourceItsNameBack) {
  // 174080 bytes is the length of a 32-bit bank, so the run gets past the length check and fails
  // only at the write.
  const auto bank = PatternBytes(174080, 3);
  WriteBytes("BANK.PBK", bank);
  SetAtomicWriteFault(ENOSPC);
  int exitCode = -1;
  const std::string output = Run(kNarrowDirection, "BANK", exitCode);
  EXPECT_EQ(exitCode, 1);
  EXPECT_TRUE(output.ends_with("\nCannot migrate BANK.PBK.\n")) << output;
  EXPECT_EQ(ReadBytes("BANK.PBK"), bank);
  // The single entry shows that neither BANK.B32 nor a partly written file stays behind.
  EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"BANK.PBK"});
}

TEST_F(MigrationSteps, AFailedConfigConversionKeepsTheDataUnderTheSavedNameSilently) {
  const auto config = PatternBytes(1038, 8);
  WriteBytes("koru.cfg", config);
  // 100 bytes is no patchbank length, so this step ends with its own message and shows that the
  // run went on after the failed config.
  WriteBytes("OLD.PBK", PatternBytes(100, 1));
  SetAtomicWriteFault(EIO);
  int exitCode = -1;
  const std::string output = Run(kWidenDirection, "OLD", exitCode);
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(output,
            "KORU Patchbank and \"koru.cfg\" File Migrating Tool\nKORU 16 to 32 bit\n\n"
            "File OLD.PBK is not a KORU 16 bit patchbank.\n");
  EXPECT_EQ(ReadBytes("koru.c16"), config);
  EXPECT_FALSE(std::filesystem::exists("koru.cfg"));
}

TEST_F(MigrationSteps, ConversionsFailWithoutSourceOrWithAnExistingTarget) {
  EXPECT_FALSE(WidenConfigFile("none.c16", "koru.cfg"));
  EXPECT_FALSE(NarrowPatchbankFile("none.B32", "none.PBK"));
  WriteBytes("short.c32", PatternBytes(100, 2));
  EXPECT_FALSE(NarrowConfigFile("short.c32", "koru.cfg"));
  // A source of the right length, so that the refusal below comes from the existing target alone.
  WriteBytes("koru.c32", PatternBytes(2070, 2));
  WriteBytes("koru.cfg", {'x'});
  EXPECT_FALSE(NarrowConfigFile("koru.c32", "koru.cfg"));  // never replaced
  EXPECT_EQ(ReadBytes("koru.cfg"), std::vector<uint8_t>{'x'});
  EXPECT_TRUE(NarrowConfigFile("koru.c32", "new.cfg"));
  EXPECT_EQ(ReadBytes("new.cfg").size(), 1038u);
}

}  // namespace
