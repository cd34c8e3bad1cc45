// SPDX-License-Identifier: GPL-3.0-or-later
// Built with ThreadSanitizer: one thread rewrites table fields (bytes and
// 32-bit words, at odd offsets too) while another runs the callback and a
// third reads words directly. Clean means no data race, and no value read is
// ever one that was never written (a torn word would mix two writes).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

#include "live_patch_table.h"
#include "live_table_alloc.h"
#include "midi_input_handler.h"
#include "midi_system.h"

namespace {

namespace O = LiveOffset;

// Each written value has four distinct bytes, so any mix of two is foreign.
constexpr std::array<uint32_t, 2> kWindows = {0x11223344u, 0x55667788u};
constexpr std::array<uint32_t, 2> kHandles = {0x0A0B0C0Du, 0x01020304u};
constexpr std::array<uint32_t, 2> kRouterOn = {0x00000000u, 0xA1B2C3D4u};
// Port 2, or a value far out of range; a torn mix would name another port.
constexpr std::array<uint32_t, 2> kRouterPort = {0x00000002u, 0x7F7E7D00u};

std::atomic<uint64_t> g_foreignHandles{0};
std::atomic<uint64_t> g_foreignWindows{0};
std::atomic<uint64_t> g_sends{0};
std::atomic<uint64_t> g_posts{0};

bool OneOf(const std::array<uint32_t, 2>& values, uint32_t v) { return v == values[0] || v == values[1]; }

}  // namespace

// Stand-ins for the platform's two operations: check what the callback read.
void MidiOutShortMsg(uint32_t handle, uint32_t) {
  g_sends.fetch_add(1, std::memory_order_relaxed);
  if (!OneOf(kHandles, handle)) g_foreignHandles.fetch_add(1, std::memory_order_relaxed);
}
bool PostMessage(uint32_t window, uint32_t, uintptr_t, intptr_t) {
  g_posts.fetch_add(1, std::memory_order_relaxed);
  if (!OneOf(kWindows, window)) g_foreignWindows.fetch_add(1, std::memory_order_relaxed);
  return true;
}

namespace {

void Prepare(LivePatchTable* t) {
  StoreWord(t, O::notifyWindow, kWindows[0]);
  StoreByte(t, O::panicController, 123);
  for (int port = 0; port < kPorts; ++port) StoreWord(t, SlotWord(O::outHandle, port), kHandles[0]);
  for (int s = 0; s < 2; ++s) {
    StoreByte(t, SlotByte(O::highNote, s), 127);
    StoreByte(t, SlotByte(O::velocityMin, s), 1);
    StoreByte(t, SlotByte(O::velocityMax, s), 127);
    StoreWord(t, SlotWord(O::pitchBendOn, s), 1);
  }
  StoreWord(t, O::slotCount, 2);
  StoreWord(t, RouteField(2, O::routeOn), kRouterOn[1]);
  StoreWord(t, RouteField(2, O::routeOutPort), kRouterPort[0]);
  StoreWord(t, RouteField(1, O::routeOutPort), kRouterPort[0]);
  StoreByte(t, RouteField(2, O::routeController), 20);
}

void Rewrite(LivePatchTable* t, int i) {
  const int k = i & 1;
  StoreWord(t, O::notifyWindow, kWindows[k]);
  StoreWord(t, RouteField(2, O::routeOn), kRouterOn[k]);
  StoreWord(t, RouteField(2, O::routeOutPort), kRouterPort[k]);
  StoreWord(t, RouteField(1, O::routeOutPort), kRouterPort[k]);
  StoreWord(t, SlotWord(O::outHandle, 2), kHandles[k]);
  StoreWord(t, SlotWord(O::outHandle, 0), kHandles[1 - k]);
  StoreWord(t, O::slotCount, 1 + uint32_t(k));
  StoreWord(t, O::learnMode, uint32_t(i % 7 == 0));
  StoreWord(t, SlotWord(O::ccMapCount, 1), uint32_t(k));
  StoreByte(t, CcMapByte(O::ccMapIn, 0, 1), 7);
  StoreByte(t, SlotByte(O::lowNote, 0), uint8_t(i % 60));
  StoreByte(t, SlotByte(O::shift, 1), uint8_t(int8_t(k ? 5 : -5)));
  StoreByte(t, O::masterChannel, uint8_t(i % 2));
}

TEST(ConcurrencyTsan, RewritingFieldsWhileTheCallbackRunsIsRaceFreeAndNeverTorn) {
  LivePatchTable* t = AllocLiveTable();
  ASSERT_NE(t, nullptr);
  Prepare(t);
  // The writer runs until the callback has done its share, so the two
  // always overlap, however the threads are scheduled.
  constexpr uint64_t kCallbackRounds = 100000;
  constexpr uint64_t kMostRounds = 20000000;
  std::atomic<bool> started{false};
  std::atomic<bool> done{false};
  std::atomic<uint64_t> foreignReads{0};

  std::thread writer([&] {
    started.store(true, std::memory_order_release);
    for (int i = 0; !done.load(std::memory_order_acquire); ++i) Rewrite(t, i);
  });
  std::thread reader([&] {
    while (!done.load(std::memory_order_acquire)) {
      const bool ok = OneOf(kWindows, LoadWord(t, O::notifyWindow)) &&
                      OneOf(kRouterOn, LoadWord(t, RouteField(2, O::routeOn))) &&
                      OneOf(kRouterPort, LoadWord(t, RouteField(2, O::routeOutPort))) &&
                      OneOf(kRouterPort, LoadWord(t, RouteField(1, O::routeOutPort))) &&
                      OneOf(kHandles, LoadWord(t, SlotWord(O::outHandle, 2)));
      if (!ok) foreignReads.fetch_add(1, std::memory_order_relaxed);
    }
  });
  while (!started.load(std::memory_order_acquire)) std::this_thread::yield();
  const uintptr_t instance = reinterpret_cast<uintptr_t>(t);
  // Notes and controllers on both channels the master channel takes turns on.
  const uint32_t messages[] = {0x00643C90u, 0x00403C80u, 0x00400BE0u, 0x000514B0u,
                               0x00007BB0u, 0x00007BB1u, 0x00000AC0u, 0x00050790u};
  uint64_t calls = 0;
  while (calls < kMostRounds && (calls < kCallbackRounds || g_sends.load() == 0 || g_posts.load() == 0)) {
    for (uint32_t m : messages) MidiInputHandler(1, MIM_DATA, instance, m, 0);
    ++calls;
  }
  done.store(true, std::memory_order_release);
  writer.join();
  reader.join();
  FreeLiveTable(t);

  EXPECT_EQ(foreignReads.load(), 0u);
  EXPECT_EQ(g_foreignHandles.load(), 0u);
  EXPECT_EQ(g_foreignWindows.load(), 0u);
  EXPECT_GT(calls, 0u);
  EXPECT_GT(g_sends.load(), 0u);
  EXPECT_GT(g_posts.load(), 0u);
}

}  // namespace
