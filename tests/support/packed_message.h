// SPDX-License-Identifier: GPL-3.0-or-later
// A short MIDI message packed as the MIDI system carries it: status in the
// low byte, then the two data bytes.
#pragma once

#include <cstdint>

constexpr uint32_t Msg(uint8_t status, uint8_t data1, uint8_t data2 = 0) {
  return uint32_t(status) | uint32_t(data1) << 8 | uint32_t(data2) << 16;
}
