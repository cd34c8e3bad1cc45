// SPDX-License-Identifier: GPL-3.0-or-later
// The command text that registers KORU's program group with the program
// manager, and the names of what it creates.
#pragma once

#include <array>
#include <string>

// The group, as CreateGroup names it and the folder the menu files get.
inline constexpr const char* kGroupName = "KORU - MIDI Master";
inline constexpr const char* kGroupFile = "KORU.GRP";
inline constexpr const char* kGroupId = "koru";

// The items in their order: the program, the help, the read-me, KORU.INI
// and the uninstaller.
inline constexpr std::array<const char*, 5> kGroupItemNames{"MIDI - Controller", "Owner manual", "read me",
                                                            "Edit KORU.INI", "Uninstall KORU"};

// An argument of a program manager command: in double quotes, a quote or a
// backslash inside taking a backslash, so no text can end the argument, the
// command or the text early.
std::string QuoteCommandArgument(const std::string& argument);

// CreateGroup, ShowGroup and the five AddItem commands: the program item
// (started in programDir), the help, the read-me in programDir, KORU.INI in
// settingsDir and the uninstaller in programDir; the group and every item
// carry KORU's icon. Paths go into the command lines quoted by the desktop
// entries' Exec rules, and each command line is one quoted argument.
std::string BuildGroupCommands(const std::string& programDir, const std::string& settingsDir);
