/*
 * Hands out the live table inside a larger cache-aligned block, starting two bytes in so that its
 * word arrays are aligned. The table pointer is therefore not the allocation's own, and only
 * FreeLiveTable can release it.
 */
#include <cstdlib>
#include <cstring>

#include "live_patch_table.h"

namespace {
constexpr size_t kCacheLine = 64;
// Room for the block behind its two leading bytes, rounded to whole lines.
constexpr size_t kAllocation =
    (kLiveTableLineOffset + kLiveTableSize + kCacheLine - 1) / kCacheLine * kCacheLine;
uint32_t g_lastBlockHandle = 0;

static_assert((kLiveTableLineOffset + LiveOffset::outPort) % 4 == 0,
              "word arrays must be naturally aligned");
}  // namespace

LivePatchTable* AllocLiveTable() {
  void* block = std::aligned_alloc(kCacheLine, kAllocation);
  if (!block) return nullptr;
  std::memset(block, 0, kAllocation);
  auto* table = reinterpret_cast<LivePatchTable*>(static_cast<uint8_t*>(block) + kLiveTableLineOffset);
  StoreWord(table, LiveOffset::blockHandle, ++g_lastBlockHandle);
  for (int port = 0; port < kPorts; ++port) StoreWord(table, SlotWord(LiveOffset::outHandle, port), 0);
  return table;
}

void FreeLiveTable(LivePatchTable* table) {
  if (!table) return;
  std::free(reinterpret_cast<uint8_t*>(table) - kLiveTableLineOffset);
}
