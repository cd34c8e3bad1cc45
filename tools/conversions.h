// SPDX-License-Identifier: GPL-3.0-or-later
// ConvertConfig and ConvertPatchbank of both directions. Each reads the
// source in full, writes the target as a new file that appears only when it
// is complete (it never replaces an existing file), and reports success.
#pragma once

#include <string>

bool NarrowConfigFile(const std::string& source, const std::string& target);
bool WidenConfigFile(const std::string& source, const std::string& target);
// Prints "Convert Patch: " and the name of every record converted.
bool NarrowPatchbankFile(const std::string& source, const std::string& target);
bool WidenPatchbankFile(const std::string& source, const std::string& target);
