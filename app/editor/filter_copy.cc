// SPDX-License-Identifier: GPL-3.0-or-later
#include "filter_copy.h"

#include "patch_record_fields.h"

// The fields whose copy rule says they are the filter's own.
void CopyFilterFields(const PatchRecord& from, int fromFilter, PatchRecord& to, int toFilter) {
  for (int i = 0; i < kFilterFieldCount; ++i)
    if (kFilterFields[size_t(i)].copy == CopyRule::Filter)
      CopyFilterField(from, fromFilter, to, toFilter, FilterField(i));
}
