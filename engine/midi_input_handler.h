// SPDX-License-Identifier: GPL-3.0-or-later
// The input callback of every MIDI input port koru opens. Its instance data
// is the address of the live patch table.
#pragma once

#include <cstdint>

// Window messages the callback posts to the table's notifyWindow.
inline constexpr uint32_t UM_PROGRAM_CHANGE = 0x401;
inline constexpr uint32_t UM_LEARN_NOTE = 0x402;
inline constexpr uint32_t UM_PANIC = 0x403;
inline constexpr uint32_t UM_INCREMENT = 0x404;
inline constexpr uint32_t UM_DECREMENT = 0x405;
// While the stage controls learn: a controller or program change heard,
// wParam its first data byte, lParam the whole message.
inline constexpr uint32_t UM_LEARN_CONTROL = 0x406;

// The live table's learnMode: 0 plays; kLearnControls while a dialog
// learns a stage control: nothing leaves (only the release of a sounding
// note, so none hangs) and every controller and program change is posted
// as UM_LEARN_CONTROL; any other value while a note field learns.
inline constexpr uint32_t kLearnControls = 2;

// Driver's thread; wait-free: allocates nothing, locks nothing, keeps no
// state between calls. Filters one message through the table as it is now.
extern "C" void MidiInputHandler(uint32_t handle, uint32_t code, uintptr_t instance, uintptr_t param1,
                                 uintptr_t param2);
