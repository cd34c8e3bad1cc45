// SPDX-License-Identifier: GPL-3.0-or-later
#include "cycle_outputs.h"

// Null in each new thread, so its sends use MidiOutShortMsg.
__thread CCycleOutputs* t_cycleOutputs __attribute__((tls_model("initial-exec"))) = nullptr;
