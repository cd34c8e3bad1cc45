// SPDX-License-Identifier: GPL-3.0-or-later
// Text encodings of files users edit by hand: UTF-8, and Latin-1 for older
// files written by other editors.
#pragma once

#include <string>
#include <string_view>

// True when 'text' is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). Any thread.
bool IsValidUtf8(std::string_view text);

// Every byte as the Latin-1 character of that number, written in UTF-8.
std::string Latin1ToUtf8(std::string_view text);

// 'text' itself when it is valid UTF-8, else read as Latin-1.
std::string AsUtf8(std::string_view text);
