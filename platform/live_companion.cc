#include "live_companion.h"

#include <atomic>

namespace {

// The companion is stored before the table and read after it, so a reader
// that finds its table finds the block registered with it.
std::atomic<const void*> g_table{nullptr};
std::atomic<void*> g_companion{nullptr};

}  // namespace

void SetLiveTableCompanion(const void* table, void* companion) {
  g_table.store(nullptr, std::memory_order_release);
  if (!table || !companion) {
    g_companion.store(nullptr, std::memory_order_release);
    return;
  }
  g_companion.store(companion, std::memory_order_release);
  g_table.store(table, std::memory_order_release);
}

void* LiveTableCompanion(const void* table) {
  if (!table || g_table.load(std::memory_order_acquire) != table) return nullptr;
  return g_companion.load(std::memory_order_acquire);
}
