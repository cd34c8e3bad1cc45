// SPDX-License-Identifier: GPL-3.0-or-later
// A block that stands beside the live patch table. The table's layout is a
// fixed format and the input callback gets nothing but the table's address,
// so whatever else the callback needs of the table's owner (where the
// sounding notes went) is registered here for that table. One table per
// process has a companion.
#pragma once

#include <atomic>

// The registration; only the two functions below touch it. The companion is
// stored before the table and read after it, so a reader that finds its
// table finds the block registered with it.
extern std::atomic<const void*> g_liveCompanionTable;
extern std::atomic<void*> g_liveCompanion;

// UI thread, while no input that uses the table is open (before the first
// opens, after the last closes). Null for either forgets the registration.
void SetLiveTableCompanion(const void* table, void* companion);

// Any thread; wait-free (inline: the callback asks for every message). The
// block registered for 'table', or null.
inline void* LiveTableCompanion(const void* table) {
  if (!table || g_liveCompanionTable.load(std::memory_order_acquire) != table) return nullptr;
  return g_liveCompanion.load(std::memory_order_acquire);
}
