// SPDX-License-Identifier: GPL-3.0-or-later
// The engine writing the live table while the input callback filters on
// another thread, under ThreadSanitizer: every field the engine writes is
// read by the callback without a lock, so each access must be indivisible
// and race-free. The callback must also cope with every mixed state a
// multi-field update passes through.
#include <atomic>
#include <thread>

#include "engine_fixture.h"

namespace {

PatchRecord LayeredPatch(int first, int count) {
  PatchRecord patch;
  InitPatch(patch, 0);
  for (int f = first; f < first + count; ++f) {
    patch.filterOn[f] = 1;
    patch.outChannel[f] = uint8_t(f);
    patch.outPort[f] = uint8_t(f % 2);
    patch.noteShift[f] = int8_t(f - 8);
    patch.lowNote[f] = uint8_t(4 * f);
    patch.velocityAdd[f] = int8_t(10 * f - 60);
    patch.keyAftertouchOn[f] = f % 2;
    patch.modWheelOn[f] = f % 3 != 0;
    patch.sustainPedalCC[f] = uint8_t(64 + f % 4);
    patch.controller[0].in[f] = uint8_t(20 + f);
    patch.controller[0].out[f] = uint8_t(40 + f);
  }
  return patch;
}

TEST_F(EngineTest, EngineWritesWhileTheCallbackFiltersOnAnotherThread) {
  SavePort("Out_", 0, "A");
  SavePort("Out_", 1, "B");
  SavePort("In_", 0, "Keys");
  StartAndOpen({{"Keys"}, {"A", "B"}});
  const PatchRecord patches[] = {LayeredPatch(0, 6), LayeredPatch(3, 9), LayeredPatch(10, 6)};
  LoadPatchLive(*engine, patches[0]);

  constexpr uint32_t kInput[] = {0x643C90, 0x003C80, 0x4001B0, 0x2040B0, 0x3014B0, 0x1007B0,
                                 0x4000E0, 0x0030D0, 0x203CA0, 0x0005C3, 0x7F7BB0};
  constexpr int kMinimumMessages = 200000;
  std::atomic<bool> writerDone{false};
  std::thread driver([&] {
    // Filters at least kMinimumMessages, and on until the writer is done.
    for (int i = 0; i < kMinimumMessages || !writerDone.load(std::memory_order_acquire); ++i)
      system->loop.Inject(0, kInput[size_t(i) % std::size(kInput)]);
  });

  for (int round = 0; round < 3000; ++round) {
    const PatchRecord& patch = patches[size_t(round) % std::size(patches)];
    LoadPatchLive(*engine, patch);
    const int f = round % kFilters;
    engine->FreeSlot(f);
    engine->AllocSlot(f);
    UpdateFilterLive(*engine, patch, f);
    engine->SetTranspose(int8_t(round % 25 - 12));
    engine->AddControllerMap(f, uint8_t(round % 128), uint8_t(round % 7));
    engine->SetControllerRouter(1 + round % 2, 1, 1, 0, uint8_t(round % 16), uint32_t(round % 3));
    engine->SetLearnMode(round % 50 == 0);
    engine->SetLearnMode(false);
  }
  writerDone.store(true, std::memory_order_release);
  driver.join();

  LoadPatchLive(*engine, patches[0]);
  ASSERT_EQ(engine->SlotCount(), 6);
  for (int s = 0; s < 6; ++s) EXPECT_EQ(engine->FilterOfSlot(s), s);
  system->loop.DiscardSent();
}

}  // namespace
