// SPDX-License-Identifier: GPL-3.0-or-later
// Patch names as text: the stored bytes are Latin-1, up to the zero byte and
// never more than 30 characters; text files and the console get UTF-8.
#pragma once

#include <string>

#include "patch_record.h"

// The name bytes of a stored record (Latin-1).
std::string StoredName(const char (&name)[31]);
// Latin-1 bytes as UTF-8 text.
std::string Latin1ToUtf8(const std::string& latin1);
