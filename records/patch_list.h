// SPDX-License-Identifier: GPL-3.0-or-later
// The patch list export: a text file with the names of all 128 patches,
// every line ending in CR LF, in UTF-8 (names are converted from Latin-1).
//   "-- KORU Master Keyboard Controller --", two empty lines,
//   "Patchbank - " and the patchbank's path (empty for a new one), an empty
//   line, then per patch "%3i - %s" with its number and name.
#pragma once

#include <string>

#include "file_error.h"
#include "patchbank_file.h"

// The whole text of the export.
std::string FormatPatchList(const std::string& patchbankPath, const PatchPointers& records);
// Writes the export atomically: either the whole list is there or the
// previous file is, never a cut list.
FileError WritePatchList(const std::string& path, const std::string& patchbankPath,
                         const PatchPointers& records);
