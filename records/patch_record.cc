// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch_record.h"

#include <cstdio>
#include <cstring>

#include "patch_record_fields.h"
#include "patchbank.h"

// Gives records their starting contents: zeros first, then the table's initial value of each field
// for each filter, then the arrays that start at something other than zero. The zeroing has to
// come first, as it would wipe the rest.
void InitPatch(PatchRecord& r, int index) {
  std::memset(&r, 0, sizeof r);
  for (int f = 0; f < kFilters; ++f) {
    for (int i = 0; i < kFilterFieldCount; ++i)
      WriteFilterField(r, FilterField(i), f, kFilterFields[i].initial);
    for (int a = 0; a < 4; ++a) r.reserved961[a][f] = 1;  // packed: no references
  }
  std::memset(r.effectVoice, kOff, sizeof r.effectVoice);
  std::memset(r.reserved677, kOff, sizeof r.reserved677);
  std::memset(r.reserved689, kOff, sizeof r.reserved689);
  // Reserved arrays 1-4 stay 0, arrays 5-7 are 63, arrays 8-12 are 127.
  for (int a = 4; a < 7; ++a) std::memset(r.reserved769[a], 63, 16);
  for (int a = 7; a < 12; ++a) std::memset(r.reserved769[a], 127, 16);
  // The largest index, 127, gives "128 Initial Patch", 17 of the 30 characters.
  std::snprintf(r.name, sizeof r.name, "%i %s", index + 1, "Initial Patch");
}

void InitAllPatches() {
  for (int i = 0; i < kPatches; ++i)
    if (g_patchbank[i]) InitPatch(*g_patchbank[i], i);
}
