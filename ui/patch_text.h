// SPDX-License-Identifier: GPL-3.0-or-later
// Patch names as the lists show them: the record's Latin-1 bytes up to the
// first zero, at most 30 of them.
#pragma once

#include <QString>

struct PatchRecord;

QString PatchNameText(const PatchRecord& patch);
// The name of patch index 0-127 of g_patchbank; empty when it is not there.
QString PatchNameText(int index);
// "12 - Grand Piano": the patch number (index + 1) beside the name, as the
// patch lists of the dialogs show it.
QString PatchNumberedText(int index);
