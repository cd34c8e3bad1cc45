// SPDX-License-Identifier: GPL-3.0-or-later
// banknarrow: converts koru.cfg and one patchbank from the current layout
// with 32-bit switches to the older one with 16-bit switches.
#include "directions.h"

int main(int argc, char** argv) { return RunMigration(kNarrowDirection, argc, argv); }
