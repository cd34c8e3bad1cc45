// SPDX-License-Identifier: GPL-3.0-or-later
// The controller map built from a patch, heard through the input callback.
#include <functional>

#include "engine_fixture.h"

namespace {

namespace O = LiveOffset;

using Sends = std::vector<std::pair<int, uint32_t>>;

// Patches are loaded into a running loopback engine and the resulting controller map is checked
// from two sides: Play injects a controller and collects what the output receives, while Entries
// reads the stored pairs straight from the live table. Two filters listen to the same input
// channel, so an edit to the first leaves the second as a control that should still pass the
// controller through. A patch edit reaches the map only when LoadPatchLive or
// RebuildControllerRemaps is called.
class RemapTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The ports must be in the profile before StartAndOpen, which opens what is saved there.
    SavePort("Out_", 0, "A");
    SavePort("In_", 0, "Keys");
    StartAndOpen({{"Keys"}, {"A"}});
    // Two filters on input channel 1, sent on channels 1 and 2.
    InitPatch(patch, 0);
    patch.filterOn[0] = patch.filterOn[1] = 1;
    patch.outChannel[1] = 1;
  }

  // What the outputs receive for one controller on channel 1.
  Sends Play(uint8_t controller) {
    // Drains what loading the patch sent, so that the result holds only the answer to this
    // controller.
    Sent();
    EXPECT_TRUE(system->loop.Inject(0, Msg(0xB0, controller, 77)));
    return Sent();
  }

  std::vector<std::pair<uint8_t, uint8_t>> Entries(int slot) const {
    std::vector<std::pair<uint8_t, uint8_t>> entries;
    for (uint32_t e = 0; e < Word(SlotWord(O::ccMapCount, slot)); ++e)
      entries.emplace_back(Byte(CcMapByte(O::ccMapIn, int(e), slot)),
                           Byte(CcMapByte(O::ccMapOut, int(e), slot)));
    return entries;
  }

  PatchRecord patch;
};

struct RemapCase {
  const char* title;
  std::function<void(PatchRecord&)> edit;  // of filter 1 (index 0)
  uint8_t controller;
  Sends expected;
};

TEST_F(RemapTest, ControllersAreRenamedOrBlockedPerFilter) {
  // The expected sends when both filters pass the controller: filter 1 on channel 1 first, then
  // filter 2 on channel 2, with the value 77 unchanged.
  const auto both = [](uint8_t first, uint8_t second) {
    return Sends{{0, Msg(0xB0, first, 77)}, {0, Msg(0xB1, second, 77)}};
  };
  const std::vector<RemapCase> cases = {
      {"fresh filters pass controllers 1, 7 and 64", [](PatchRecord&) {}, 1, both(1, 1)},
      {"sustain pedal sent as 66", [](PatchRecord& p) { p.sustainPedalCC[0] = 66; }, 64, both(66, 64)},
      {"mod wheel unchanged beside a renamed pedal", [](PatchRecord& p) { p.sustainPedalCC[0] = 66; }, 1,
       both(1, 1)},
      {"volume slider unchanged beside a renamed pedal", [](PatchRecord& p) { p.sustainPedalCC[0] = 66; }, 7,
       both(7, 7)},
      {"mod wheel off blocks controller 1 on that filter only", [](PatchRecord& p) { p.modWheelOn[0] = 0; },
       1, Sends{{0, Msg(0xB1, 1, 77)}}},
      {"volume slider off blocks controller 7", [](PatchRecord& p) { p.volumeSliderOn[0] = 0; }, 7,
       Sends{{0, Msg(0xB1, 7, 77)}}},
      {"sustain pedal on with target OFF blocks controller 64",
       [](PatchRecord& p) { p.sustainPedalCC[0] = kOff; }, 64, Sends{{0, Msg(0xB1, 64, 77)}}},
      {"pair replaces the mod wheel's renaming",
       [](PatchRecord& p) {
         // Without the pair the mod wheel would go out as 2; the pair for the same source wins, so
         // 11 is expected.
         p.modWheelCC[0] = 2;
         p.controller[0].in[0] = 1;
         p.controller[0].out[0] = 11;
       },
       1, both(11, 1)},
      {"pair renames a free controller",
       [](PatchRecord& p) {
         p.controller[2].in[0] = 20;
         p.controller[2].out[0] = 21;
       },
       20, both(21, 20)},
      {"pair with target OFF blocks its source",
       [](PatchRecord& p) {
         p.controller[1].in[0] = 20;
         p.controller[1].out[0] = kOff;
       },
       20, Sends{{0, Msg(0xB1, 20, 77)}}},
      {"pair not in use leaves its target alone", [](PatchRecord& p) { p.controller[0].out[0] = 30; }, 30,
       both(30, 30)},
  };
  for (const RemapCase& c : cases) {
    SCOPED_TRACE(c.title);
    // A fresh copy for each case keeps one case's edit out of the next.
    PatchRecord edited = patch;
    c.edit(edited);
    LoadPatchLive(*engine, edited);
    EXPECT_EQ(Play(c.controller), c.expected);
  }
}

TEST_F(RemapTest, EntriesFollowTheOrderOfSwitchesThenPairs) {
  patch.modWheelOn[0] = 0;
  patch.sustainPedalCC[0] = 66;
  // A pair whose source already has an entry overwrites it in place. The switches give 1 to OFF
  // and 64 to 66; the pairs then turn these into 1 to 11 and 64 to OFF, and only 30 to 31 is
  // appended.
  patch.controller[0].in[0] = 1;  // replaces the blocked mod wheel
  patch.controller[0].out[0] = 11;
  patch.controller[1].in[0] = 30;
  patch.controller[1].out[0] = 31;
  patch.controller[2].in[0] = 64;  // replaces the renamed pedal
  patch.controller[2].out[0] = kOff;
  LoadPatchLive(*engine, patch);
  EXPECT_EQ(Entries(0), (std::vector<std::pair<uint8_t, uint8_t>>{{1, 11}, {64, kOff}, {30, 31}}));
  EXPECT_TRUE(Entries(1).empty());
}

TEST_F(RemapTest, RebuildAfterAnEditDropsTheOldEntries) {
  patch.sustainPedalCC[0] = 66;
  LoadPatchLive(*engine, patch);
  // A pedal sent as its own number, 64, needs no entry, so a leftover 64 to 66 would show up here.
  patch.sustainPedalCC[0] = 64;
  patch.modWheelOn[0] = 0;
  RebuildControllerRemaps(*engine, patch, 0);
  EXPECT_EQ(Entries(0), (std::vector<std::pair<uint8_t, uint8_t>>{{1, kOff}}));
  EXPECT_EQ(Play(64), (Sends{{0, Msg(0xB0, 64, 77)}, {0, Msg(0xB1, 64, 77)}}));
}

TEST_F(RemapTest, RebuildOfAFilterThatIsOffDoesNothing) {
  patch.sustainPedalCC[0] = 66;
  LoadPatchLive(*engine, patch);
  PatchRecord off = patch;
  off.filterOn[0] = 0;
  // This switch would add an entry blocking controller 1 if the rebuild ran, so the unchanged
  // single entry shows that it did not.
  off.modWheelOn[0] = 0;
  RebuildControllerRemaps(*engine, off, 0);
  EXPECT_EQ(Entries(0), (std::vector<std::pair<uint8_t, uint8_t>>{{64, 66}}));
}

}  // namespace
