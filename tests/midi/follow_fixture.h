// SPDX-License-Identifier: GPL-3.0-or-later
// Taking device announcements as the user-interface thread does, for the
// engine tests on a real server: wait for WM_MIDI_DEVICES_CHANGED, take it,
// FollowDeviceChanges with the live patch, until the test's condition holds.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "device_follow.h"
#include "device_watch.h"
#include "window_messages.h"

// True once 'done' holds; false when no announcement came within the safety
// limit. Outputs connected again on the way are added to 'reconnected'.
inline bool FollowUntil(CMidiEngine& engine, const PatchRecord& live, uint32_t window,
                        const std::function<bool()>& done, PortSet* reconnected = nullptr) {
  while (!done()) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool announced = false;
    while (!announced) {
      WindowMessage message{};
      while (TakeWindowMessage(message))
        announced = announced || (message.window == window && message.id == WM_MIDI_DEVICES_CHANGED);
      if (announced) break;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    TakeDevicesChanged();
    const PortSet ports = FollowDeviceChanges(engine, engine, live);
    if (reconnected) *reconnected |= ports;
  }
  return true;
}
