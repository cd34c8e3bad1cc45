// SPDX-License-Identifier: GPL-3.0-or-later
// The patchbank storage owned by the document.
#pragma once

#include <array>

#include "patch_record.h"

// 128 records, patch n (1-128) at index n-1; allocated by the document's
// constructor, freed by its destructor, null outside that. UI thread.
extern std::array<PatchRecord*, kPatches> g_patchbank;

// Allocates the 128 records once (zero-filled); false when memory is short.
bool AllocPatchbank();
// Frees the records; g_patchbank entries become null.
void FreePatchbank();
