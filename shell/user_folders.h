// SPDX-License-Identifier: GPL-3.0-or-later
// Where KORU keeps the user's work when nobody chose a folder for it (the
// menu entry, the user unit: --data-folder), and where the installation lies
// that KORU never writes into. Standard library, files/ and records/ only.
// UI thread or main; blocks on the file system.
#pragma once

#include <string>

// The name the example bank is copied under into a new data folder.
inline constexpr const char* kDataFolderBank = "KORU.PBK";

// $XDG_DATA_HOME/koru, else $HOME/.local/share/koru (an XDG_DATA_HOME that
// is not absolute is ignored, as the XDG rules say); empty when neither
// variable helps.
std::string UserDataFolder();

// The installation's data folder, share/koru beside the program's own bin
// folder (help, example bank), made canonical; empty when the program cannot
// tell where it lies or there is no such folder.
std::string InstallDataFolder();

// Makes 'folder' with its parents and, unless a KORU.PBK in any case of the
// name is already there, copies 'exampleBank' in as KORU.PBK (never over an
// existing file); without an example it writes the starter bank. False,
// with 'note' saying why, when the folder cannot be made; a copy that fails
// is told in 'note' too, but the folder serves.
bool PrepareDataFolder(const std::string& folder, const std::string& exampleBank, std::string& note);

// True when 'path' is 'folder' or lies below it. Both are made absolute
// and normal, links resolved as far as they exist, so a path that does not
// exist yet is judged by its folder.
bool IsInsideFolder(const std::string& path, const std::string& folder);
