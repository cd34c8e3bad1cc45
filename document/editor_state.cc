// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor_state.h"

// Start-up values: the first patch, and no window to notify yet.
int g_currentPatch = 0;
uint32_t g_filterViewWnd = 0;
