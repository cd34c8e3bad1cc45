// SPDX-License-Identifier: GPL-3.0-or-later
// The block of the live patch table: zero-filled, two bytes past a cache-line
// boundary, and at one address for its whole life. Inline, so the table's
// owner (the MIDI engine) and the tests allocate it without a library of its
// own beside liblivefilter.so, which exports nothing but the callback.
#pragma once

#include <cstdlib>
#include <cstring>

#include "live_patch_table.h"

namespace live_table_detail {
inline constexpr size_t kCacheLine = 64;
// Room for the block behind its two leading bytes, rounded to whole lines.
inline constexpr size_t kAllocation =
    (kLiveTableLineOffset + kLiveTableSize + kCacheLine - 1) / kCacheLine * kCacheLine;
// Serial numbers of the blocks handed out, so each table's blockHandle differs.
inline uint32_t g_lastBlockHandle = 0;

static_assert((kLiveTableLineOffset + LiveOffset::outPort) % 4 == 0, "word arrays must be naturally aligned");
}  // namespace live_table_detail

// Allocates a zero-filled table that keeps its address until freed, with
// blockHandle set and every outHandle 0; null when out of memory. UI thread.
inline LivePatchTable* AllocLiveTable() {
  using namespace live_table_detail;
  void* block = std::aligned_alloc(kCacheLine, kAllocation);
  if (!block) return nullptr;
  std::memset(block, 0, kAllocation);
  auto* table = reinterpret_cast<LivePatchTable*>(static_cast<uint8_t*>(block) + kLiveTableLineOffset);
  StoreWord(table, LiveOffset::blockHandle, ++g_lastBlockHandle);
  for (int port = 0; port < kPorts; ++port) StoreWord(table, SlotWord(LiveOffset::outHandle, port), 0);
  return table;
}

// Frees a table from AllocLiveTable (null is ignored). UI thread, after every
// port that uses it is closed.
inline void FreeLiveTable(LivePatchTable* table) {
  if (!table) return;
  std::free(reinterpret_cast<uint8_t*>(table) - kLiveTableLineOffset);
}
