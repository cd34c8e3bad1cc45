// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting on another thread or process without depending on its speed: the
// limit is only a safety net, never part of what a test checks.
#pragma once

#include <functional>
#include <string>

// Waits until 'condition' holds; false when the limit passed first.
bool WaitFor(const std::function<bool()>& condition, int seconds = 30);

// A name no other client of this or another test process uses: the base,
// the process id and a serial number.
std::string UniqueClientName(const std::string& base);
