// SPDX-License-Identifier: GPL-3.0-or-later
// Small text files written whole: under a temporary name first, then renamed
// over the old file, so a reader never sees half a file.
#pragma once

#include <string>

// False when the file could not be written; an old file is kept then.
bool WriteTextFile(const std::string& path, const std::string& text);

// Creates the folder and any missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

// True when a file can be created in the folder (tried, not guessed from
// permission bits).
bool IsWritableFolder(const std::string& path);
