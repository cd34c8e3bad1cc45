// SPDX-License-Identifier: GPL-3.0-or-later
// The patchbank a new installation starts with, so that a first start plays
// as soon as the ports are chosen: patch 1 plays the whole keyboard on
// channel 1 of output port 1, and a few named examples show what patches are
// for (a split, a layer, an octave shift); the other patches are initial
// patches. File New still gives 128 initial patches.
#pragma once

#include "patchbank_file.h"

// Writes the starter bank into the 128 records.
void MakeStarterBank(const PatchPointers& records);
