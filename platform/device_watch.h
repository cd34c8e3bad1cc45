// SPDX-License-Identifier: GPL-3.0-or-later
// How the MIDI backends tell the user-interface thread that devices came,
// went or were renamed, or that the MIDI server stopped: each backend calls
// AnnounceDevicesChanged on its own thread (JACK's notification thread,
// ALSA's input thread, a test's thread for the loopback devices), and the
// watch window receives one WM_MIDI_DEVICES_CHANGED for any number of
// announcements made before it handles the message.
#pragma once

#include <cstdint>

#include "window_messages.h"

// UI thread; never blocks. The window that receives the message; 0: none.
void SetDeviceWatchWindow(uint32_t window);
// Any thread; wait-free.
uint32_t DeviceWatchWindow();

// Any thread, also a backend's notification or input thread; wait-free,
// never allocates. Posts WM_MIDI_DEVICES_CHANGED unless one is already
// waiting to be handled. A message the full queue refused is counted there,
// and the next announcement posts again.
void AnnounceDevicesChanged();

// UI thread; never blocks. Call first when handling the message, before the
// devices are listed: what is announced from then on posts a new one.
void TakeDevicesChanged();
