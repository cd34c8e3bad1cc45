// SPDX-License-Identifier: GPL-3.0-or-later
// Where the editor stands in the patchbank, and the window the document
// notifies: state of the program above the records, which know no window.
// UI thread.
#pragma once

#include <cstdint>

// Index 0-127 of the patch shown in the editor, which is also the live patch.
extern int g_currentPatch;
// Window id of the filter editor view (or of the live control without a
// window); 0 until the view exists.
extern uint32_t g_filterViewWnd;
