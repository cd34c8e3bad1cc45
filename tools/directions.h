// SPDX-License-Identifier: GPL-3.0-or-later
// The values that differ between banknarrow and bankwiden.
#pragma once

#include "migration.h"

extern const MigrationDirection kNarrowDirection;  // 32 to 16 bit
extern const MigrationDirection kWidenDirection;   // 16 to 32 bit
