// SPDX-License-Identifier: GPL-3.0-or-later
// The patchbank storage owned by the document, and the editor's position in it.
#pragma once

#include <array>
#include <cstdint>

#include "patch_record.h"

// 128 records, patch n (1-128) at index n-1; allocated by the document's
// constructor, freed by its destructor, null outside that. UI thread.
extern std::array<PatchRecord*, kPatches> g_patchbank;
// Index 0-127 of the patch shown in the editor, which is also the live patch.
extern int g_currentPatch;
// Window id of the filter editor view; 0 until the view exists.
extern uint32_t g_filterViewWnd;

// Allocates the 128 records once (zero-filled); false when memory is short.
bool AllocPatchbank();
// Frees the records; g_patchbank entries become null.
void FreePatchbank();
