// SPDX-License-Identifier: GPL-3.0-or-later
// Notes and pedals that follow through patch changes, under ThreadSanitizer:
// the callback notes and reads where each sounding note went on the
// driver's thread while the user-interface thread changes patches, turns
// the setting on and off, and sends panics that read the record and empty
// it. Every access to the record must be race-free and never tear a
// destination into one that was not sent.
#include <atomic>
#include <set>
#include <thread>

#include "engine_fixture.h"

namespace {

PatchRecord Layer(int first, int count, int port) {
  PatchRecord patch;
  InitPatch(patch, 0);
  for (int f = first; f < first + count; ++f) {
    patch.filterOn[f] = 1;
    patch.outChannel[f] = uint8_t(f);
    patch.outPort[f] = uint8_t(port);
    patch.noteShift[f] = int8_t(f - 4);
    patch.keyAftertouchOn[f] = f % 2;
    patch.sustainPedalCC[f] = uint8_t(f % 2 ? 64 : 66);
  }
  return patch;
}

TEST_F(EngineTest, TheRecordOfSoundingNotesIsSharedWithoutARace) {
  SavePort("Out_", 0, "A");
  SavePort("Out_", 1, "B");
  SavePort("In_", 0, "Keys");
  StartAndOpen({{"Keys"}, {"A", "B"}});
  engine->SetReleaseWherePlayed(true);
  const PatchRecord patches[] = {Layer(0, 4, 0), Layer(4, 6, 1), Layer(2, 3, 0)};
  LoadPatchLive(*engine, patches[0]);

  // Chords pressed and released, pedals down and up, key aftertouch.
  constexpr uint32_t kInput[] = {0x643C90, 0x644090, 0x7F40B0, 0x3040A0, 0x003C80, 0x004090, 0x7F42B0,
                                 0x0040B0, 0x0042B0, 0x504390, 0x0C4380, 0x7F43B0, 0x0043B0};
  constexpr int kMinimumMessages = 200000;
  std::atomic<bool> writerDone{false};
  std::thread driver([&] {
    for (int i = 0; i < kMinimumMessages || !writerDone.load(std::memory_order_acquire); ++i)
      system->loop.Inject(0, kInput[size_t(i) % std::size(kInput)]);
  });

  std::array<int32_t, kPanicFlagEntries> noNotes{};
  for (int round = 0; round < 3000; ++round) {
    LoadPatchLive(*engine, patches[size_t(round) % std::size(patches)]);
    if (round % 7 == 0) engine->SetReleaseWherePlayed(round % 14 == 0);
    if (round % 5 == 0) engine->PanicAll(noNotes);
    if (round % 11 == 0) engine->FreeSlot(round % 4);
    // Every destination the record holds is one a slot could have sent to.
    engine->NoteFollow()->ForEachHeld(
        [](int, int, uint16_t target) { EXPECT_LT(note_follow::PortOf(target), 2u); },
        [](int, int, uint16_t target) { EXPECT_LT(note_follow::PortOf(target), 2u); });
    system->loop.DiscardSent();
  }
  writerDone.store(true, std::memory_order_release);
  driver.join();
  engine->SetReleaseWherePlayed(true);
  engine->PanicAll(noNotes);
  int held = 0;
  engine->NoteFollow()->ForEachHeld([&](int, int, uint16_t) { ++held; }, [&](int, int, uint16_t) { ++held; });
  EXPECT_EQ(held, 0);
  system->loop.DiscardSent();
}

}  // namespace
