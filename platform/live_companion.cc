// SPDX-License-Identifier: GPL-3.0-or-later
#include "live_companion.h"

std::atomic<const void*> g_liveCompanionTable{nullptr};
std::atomic<void*> g_liveCompanion{nullptr};

void SetLiveTableCompanion(const void* table, void* companion) {
  // Cleared first and stored last, so a reader that matches the new table also sees the companion
  // stored just before it.
  g_liveCompanionTable.store(nullptr, std::memory_order_release);
  if (!table || !companion) {
    g_liveCompanion.store(nullptr, std::memory_order_release);
    return;
  }
  g_liveCompanion.store(companion, std::memory_order_release);
  g_liveCompanionTable.store(table, std::memory_order_release);
}
