// The files the installer copies, in order, with where each goes and when.
#pragma once

#include <array>
#include <string>

enum class CopyDestination { kSettingsDir, kProgramDir };
enum class CopyRule { kOnlyIfMissing, kAlways };

struct CopyStep {
  const char* name;  // the same name on the medium and at the destination
  CopyDestination destination;
  CopyRule rule;
};

// The user's settings and the default patchbank survive a reinstallation;
// the program, its libraries, help and read-me are replaced.
inline constexpr std::array<CopyStep, 8> kCopyTable{{
    {"KORU.INI", CopyDestination::kSettingsDir, CopyRule::kOnlyIfMissing},
    {"koru", CopyDestination::kProgramDir, CopyRule::kAlways},
    {"KORU.HLP", CopyDestination::kProgramDir, CopyRule::kAlways},
    {"KORU.PBK", CopyDestination::kProgramDir, CopyRule::kOnlyIfMissing},
    {"liblivefilter.so", CopyDestination::kProgramDir, CopyRule::kAlways},
    {"libkoruplatform.so", CopyDestination::kProgramDir, CopyRule::kAlways},
    {"libkorufiles.so", CopyDestination::kProgramDir, CopyRule::kAlways},
    {"README.ASC", CopyDestination::kProgramDir, CopyRule::kAlways},
}};

// Every path is built in a buffer of this many bytes, terminating zero
// included.
inline constexpr size_t kPathBufferSize = 260;

// "Copy " and the name, padded with blanks so that each text covers the one
// drawn before it.
std::string ProgressText(const CopyStep& step);
