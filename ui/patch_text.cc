// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch_text.h"

#include <cstring>

#include "patchbank.h"

// Makes the list text of a patch from its record or index, with a bounds check on the index.
QString PatchNameText(const PatchRecord& patch) {
  const size_t length = strnlen(patch.name, kPatchNameMax);
  return QString::fromLatin1(patch.name, static_cast<qsizetype>(length));
}

QString PatchNumberedText(int index) {
  // Index 127 without a patch gives "128 - ".
  return QStringLiteral("%1 - %2").arg(index + 1).arg(PatchNameText(index));
}

QString PatchNameText(int index) {
  if (index < 0 || index >= kPatches || !g_patchbank[index]) return {};
  return PatchNameText(*g_patchbank[index]);
}
