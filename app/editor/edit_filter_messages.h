// SPDX-License-Identifier: GPL-3.0-or-later
// The message the filter editor posts to an open Effect Program Change
// dialog when another patch becomes current; lParam is the new current
// PatchRecord.
#pragma once

#include <cstdint>

inline constexpr uint32_t WM_EFFECT_PATCH_CHANGED = 0x418;
