// SPDX-License-Identifier: GPL-3.0-or-later
// KORU's licence as the program names it: --version and the About box.
#pragma once

inline constexpr const char* kLicenceId = "GPL-3.0-or-later";
inline constexpr const char* kLicenceName = "GNU General Public License, version 3 or later";
