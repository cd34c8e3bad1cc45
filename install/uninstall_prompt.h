// SPDX-License-Identifier: GPL-3.0-or-later
// The uninstaller's questions and its report, as message boxes with the
// installer's icon.
#pragma once

#include <string>

#include "uninstaller.h"

// Asks whether to remove KORU from programDir; 'removeUserFiles' gets the
// answer of the box's check box. False when the user cancels.
bool AskToUninstall(const std::string& programDir, bool& removeUserFiles);

// What was removed, what was kept and what could not be removed.
std::string UninstallReport(const std::string& programDir, const UninstallResult& result);
void ShowUninstallReport(const std::string& programDir, const UninstallResult& result);
