// SPDX-License-Identifier: GPL-3.0-or-later
// Paste Filter's copy: the fields of filter_fields.h that are the filter's
// own (CopyRule::Filter), from one filter of a patch to a filter of another
// (or the same) patch. The patch-wide fields and the reserved ranges are not
// copied.
#pragma once

struct PatchRecord;

void CopyFilterFields(const PatchRecord& from, int fromFilter, PatchRecord& to, int toFilter);
