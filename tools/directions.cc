// SPDX-License-Identifier: GPL-3.0-or-later
#include "directions.h"

#include "conversions.h"

// Supplies the two value sets that RunMigration works from. Initializers are positional, so they
// must follow MigrationDirection's member order; source sizes are compared for equality and must
// fit what the paired converters read.
const MigrationDirection kNarrowDirection{
    "KORU 32 to 16 bit\n",
    2070,
    "koru.c32",
    "Old KORU.CFG is saved as KORU.C32\n",
    "Usage: banknarrow [Patchbank]\n",
    1,
    174080,
    "File %s is not a KORU 32 bit patchbank.\n",
    ".B32",
    NarrowConfigFile,
    NarrowPatchbankFile,
};

const MigrationDirection kWidenDirection{
    "KORU 16 to 32 bit\n",
    1038,
    "koru.c16",
    "Old KORU.CFG is saved as KORU.C16\n",
    "Usage: bankwiden [Patchbank]\n",
    0,
    129024,
    "File %s is not a KORU 16 bit patchbank.\n",
    ".B16",
    WidenConfigFile,
    WidenPatchbankFile,
};
