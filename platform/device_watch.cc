// SPDX-License-Identifier: GPL-3.0-or-later
#include "device_watch.h"

#include <atomic>

namespace {

std::atomic<uint32_t> g_watchWindow{0};
// A message is posted and not yet taken: announcements are folded into it.
std::atomic<bool> g_posted{false};

}  // namespace

void SetDeviceWatchWindow(uint32_t window) {
  g_watchWindow.store(window, std::memory_order_release);
  g_posted.store(false, std::memory_order_release);
}

uint32_t DeviceWatchWindow() { return g_watchWindow.load(std::memory_order_acquire); }

void AnnounceDevicesChanged() {
  const uint32_t window = g_watchWindow.load(std::memory_order_acquire);
  if (window == 0 || g_posted.exchange(true, std::memory_order_acq_rel)) return;
  if (!PostMessage(window, WM_MIDI_DEVICES_CHANGED, 0, 0)) g_posted.store(false, std::memory_order_release);
}

void TakeDevicesChanged() { g_posted.store(false, std::memory_order_release); }
