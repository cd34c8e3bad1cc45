// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a file whose name differs from the expected one only in the case of
// its letters: KORU proposes and looks for names such as KORU.PBK, but users
// and other programs write koru.pbk or live.Pbk on file systems that tell
// the two apart.
#pragma once

#include <cstddef>
#include <string>

// The path of an entry in the folder of 'path' whose name equals the last
// part of 'path', its last 'caseFreeTail' characters (all of the name when
// larger) compared without regard to the case of ASCII letters. 'path' itself
// when it exists, else the first such entry in byte order; empty when there
// is none.
std::string FindFileIgnoringCase(const std::string& path, size_t caseFreeTail = std::string::npos);
