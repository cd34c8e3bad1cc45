// SPDX-License-Identifier: GPL-3.0-or-later
// The files the installer copies, in order, with where each goes and when.
#pragma once

#include <array>
#include <string>

enum class CopyDestination { kSettingsDir, kProgramDir, kIconDir };
enum class CopyRule { kOnlyIfMissing, kAlways };

struct CopyStep {
  const char* name;  // the same name on the medium and at the destination
  CopyDestination destination;
  CopyRule rule;
};

// The user's settings and the default patchbank survive a reinstallation;
// the program, its libraries, help, read-me, uninstaller and icon are
// replaced.
inline constexpr std::array<CopyStep, 10> kCopyTable{{
    {"KORU.INI", CopyDestination::kSettingsDir, CopyRule::kOnlyIfMissing},
    {"koru", CopyDestination::kProgramDir, CopyRule::kAlways},
    {"KORU.HLP", CopyDestination::kProgramDir, CopyRule::kAlways},
    {"KORU.PBK", CopyDestination::kProgramDir, CopyRule::kOnlyIfMissing},
    {"liblivefilter.so", CopyDestination::kProgramDir, CopyRule::kAlways},
    {"libkoruplatform.so", CopyDestination::kProgramDir, CopyRule::kAlways},
    {"libkorufiles.so", CopyDestination::kProgramDir, CopyRule::kAlways},
    {"README.ASC", CopyDestination::kProgramDir, CopyRule::kAlways},
    {"uninstall", CopyDestination::kProgramDir, CopyRule::kAlways},
    {"koru.svg", CopyDestination::kIconDir, CopyRule::kAlways},
}};

// The name of the program icon in the icon theme (the file koru.svg).
inline constexpr const char* kIconName = "koru";

// Every path is built in a buffer of this many bytes, terminating zero
// included.
inline constexpr size_t kPathBufferSize = 260;

// "Copy " and the name, padded with blanks so that each text covers the one
// drawn before it.
std::string ProgressText(const CopyStep& step);
