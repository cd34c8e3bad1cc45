// SPDX-License-Identifier: GPL-3.0-or-later
// The expanding copy: a file stored SZDD-compressed (the format of the old
// compress.exe, made here with mscompress) is written expanded, any other
// file unchanged.
#pragma once

#include <string>

// Copies source to destination. The destination is written beside itself
// under a temporary name and then renamed over the old file, so a running
// program can be replaced and a copy onto itself loses nothing. The copy
// keeps the source's permissions (plus the owner's write permission).
// False when the source cannot be read, is damaged, or the destination cannot
// be written; an old destination is then left as it was. UI thread; blocks.
bool CopyExpanded(const std::string& source, const std::string& destination);

// True when the file starts with one of the SZDD signatures.
bool IsSzddFile(const std::string& path);
