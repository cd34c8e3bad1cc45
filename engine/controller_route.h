// SPDX-License-Identifier: GPL-3.0-or-later
// One controller router as the live table and koru.cfg store it (11 bytes,
// packed, little-endian), and the byte that means none. Apart from the
// table layout, so the settings that keep the routes (document/config.h)
// and the dialog that edits them need not see the table.
#pragma once

#include <cstdint>

// A byte of the table or a route that holds no controller, channel or value.
inline constexpr uint8_t kNone = 0xFF;  // "no controller" / OFF

#pragma pack(push, 1)
struct ControllerRoute {
  uint32_t on;
  uint8_t inChannel;
  uint8_t outChannel;
  uint32_t outPort;
  uint8_t controller;
};
#pragma pack(pop)

static_assert(sizeof(ControllerRoute) == 11);
