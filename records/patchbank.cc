// SPDX-License-Identifier: GPL-3.0-or-later
#include "patchbank.h"

#include <memory>

// Keeps the records in one block and publishes a pointer to each; a repeated allocation keeps the
// existing block and its contents.
std::array<PatchRecord*, kPatches> g_patchbank{};

namespace {
std::unique_ptr<PatchRecord[]> g_records;
}

bool AllocPatchbank() {
  if (!g_records) {
    g_records.reset(new (std::nothrow) PatchRecord[kPatches]());
    if (!g_records) return false;
  }
  for (int i = 0; i < kPatches; ++i) g_patchbank[i] = &g_records[i];
  return true;
}

void FreePatchbank() {
  // Cleared first, so no entry points at freed records.
  g_patchbank.fill(nullptr);
  g_records.reset();
}
