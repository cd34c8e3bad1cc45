// SPDX-License-Identifier: GPL-3.0-or-later
// Device names as the MIDI Ports dialog and the profile know them: at most
// 31 bytes (the product-name field of a device description), unique within
// one direction, and the same from run to run for the same ports.
#pragma once

#include <string>
#include <vector>

#include "midi_system.h"

// One name per full name, in the same order. A full name that fits is used
// as it is. A longer one keeps its first 24 bytes (cut between characters)
// and gets "~" and six hexadecimal digits of a hash of the whole name, so it
// stays the same whatever other ports exist. A name that is still taken
// (the same full name twice, or a hash collision) ends in " #2", " #3", ...
// in list order. UI thread.
std::vector<std::string> MakeDeviceNames(const std::vector<std::string>& fullNames);

// The name of entry 'device' of a device list (entries with a 'name'); false
// for an id out of range. UI thread.
template <typename Devices>
bool DeviceNameAt(const Devices& devices, int device, std::string& name) {
  if (device < 0 || size_t(device) >= devices.size()) return false;
  name = devices[size_t(device)].name;
  return true;
}

// The id of the entry named 'name' in a device list, or -1. UI thread.
template <typename Devices>
int DeviceIndexOf(const Devices& devices, const std::string& name) {
  for (size_t d = 0; d < devices.size(); ++d)
    if (devices[d].name == name) return int(d);
  return -1;
}
