// SPDX-License-Identifier: GPL-3.0-or-later
// What KORU does after start-up to keep its timing during a show: memory is
// locked when the profile's "Lock memory" (section "Settings", default 1)
// asks for it and the limits allow it; and what the user should know when
// the input thread may not run real-time or memory may not be locked, one
// line each (the window's status bar shows them once, the run without a
// window writes them to standard error).
#pragma once

#include <string>
#include <vector>

#include "memory_lock.h"

class CPrivateProfile;

inline constexpr const char* kLockMemoryKey = "Lock memory";

// UI thread, once, after start-up.
std::vector<std::string> SetUpRealtime(const CPrivateProfile& profile,
                                       const CMemoryLockCalls& calls = SystemMemoryLockCalls());
