// SPDX-License-Identifier: GPL-3.0-or-later
// Handles of the MIDI backends: a serial number above a direction bit and
// the index of the backend's slot. A handle is not given out again for
// millions of opens, so a stale one never reaches a new port, and a send
// finds its slot without a search.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kOutputHandleBit = 0x80;
inline constexpr uint32_t kHandleSlotMask = 0x7F;

// Hands out handles. UI thread.
class CHandleSerial {
 public:
  uint32_t Next(size_t slot, bool output) {
    m_serial = (m_serial + 1) & 0xFFFFFF;
    if (m_serial == 0) m_serial = 1;
    return m_serial << 8 | (output ? kOutputHandleBit : 0) | uint32_t(slot);
  }

 private:
  uint32_t m_serial = 0;
};
