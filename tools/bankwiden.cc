// SPDX-License-Identifier: GPL-3.0-or-later
// bankwiden: converts koru.cfg and one patchbank from the older layout with
// 16-bit switches to the current one with 32-bit switches.
#include "directions.h"

int main(int argc, char** argv) { return RunMigration(kWidenDirection, argc, argv); }
