// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing one filter's element of a field of the patch record
// by its row in filter_fields.h. The 32-bit arrays lie at odd offsets, so
// elements are copied byte for byte, never loaded through a misaligned
// reference. A patch-wide field has one element, whatever the filter.
#pragma once

#include <cstdint>

#include "filter_fields.h"

// The element, sign-extended where its type is signed.
int32_t ReadFilterField(const PatchRecord& patch, FilterField field, int filter);
// Stores as much of 'value' as the element holds (its low byte, or all 32 bits).
void WriteFilterField(PatchRecord& patch, FilterField field, int filter, int32_t value);
// The element of 'fromFilter' of 'from' into 'toFilter' of 'to'.
void CopyFilterField(const PatchRecord& from, int fromFilter, PatchRecord& to, int toFilter,
                     FilterField field);
