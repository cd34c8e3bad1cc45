// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor shows of an undone or redone step: the first filter whose
// fields the step changed. UI thread; pure.
#pragma once

struct PatchRecord;

// The first filter whose fields differ between the two records, or -1.
int FirstChangedFilter(const PatchRecord& a, const PatchRecord& b);
