// SPDX-License-Identifier: GPL-3.0-or-later
// "Release Notes Where Played" in the engine: the setting in the profile
// (absent is on, a hand edit turns it off), the record beside the table for
// the callback, and the panic that releases what still sounds where it was
// played.
#include "engine_fixture.h"
#include "live_companion.h"

namespace {

PatchRecord Zone(int port, int channel, int shift = 0) {
  PatchRecord patch;
  InitPatch(patch, 0);
  patch.filterOn[0] = 1;
  patch.outPort[0] = uint8_t(port);
  patch.outChannel[0] = uint8_t(channel);
  patch.noteShift[0] = int8_t(shift);
  return patch;
}

class FollowSettingTest : public EngineTest {
 protected:
  void Open() {
    SavePort("Out_", 0, "A");
    SavePort("Out_", 1, "B");
    SavePort("In_", 0, "Keys");
    StartAndOpen({{"Keys"}, {"A", "B"}});
  }
  void Play(uint32_t message) { system->loop.Inject(0, message); }
};

// A fresh profile must not leave a key held through a patch change hanging.
TEST_F(FollowSettingTest, OnUnlessTheProfileSaysOtherwise) {
  Open();
  EXPECT_TRUE(engine->ReleaseWherePlayed());
  EXPECT_EQ(profile->GetString("Settings", "Release Notes Where Played", "<missing>"), "<missing>");
  engine->SetReleaseWherePlayed(false);
  EXPECT_FALSE(engine->ReleaseWherePlayed());
  EXPECT_EQ(profile->GetInt("Settings", "Release Notes Where Played", -1), 0);
  engine->SetReleaseWherePlayed(true);
  EXPECT_EQ(profile->GetInt("Settings", "Release Notes Where Played", -1), 1);
  // A hand edit, read at the next start like the other settings.
  profile->WriteString("Settings", "release notes where played", "0");
  engine.reset();
  Open();
  EXPECT_FALSE(engine->ReleaseWherePlayed());
  // Anything that reads as a number other than 0 is on.
  profile->WriteString("Settings", "release notes where played", "2");
  engine.reset();
  Open();
  EXPECT_TRUE(engine->ReleaseWherePlayed());
}

TEST_F(FollowSettingTest, TheRecordStandsBesideTheTableUntilThePortsClose) {
  Open();
  ASSERT_NE(engine->NoteFollow(), nullptr);
  EXPECT_EQ(LiveTableCompanion(engine->LiveTable()), engine->NoteFollow());
  const LivePatchTable* table = engine->LiveTable();
  engine->CloseAllPorts();
  EXPECT_EQ(LiveTableCompanion(table), nullptr);
  EXPECT_EQ(engine->NoteFollow(), nullptr);
}

TEST_F(FollowSettingTest, ThePanicReleasesWhatSoundsWherePlayedAfterItsSequence) {
  Open();
  engine->SetReleaseWherePlayed(true);
  LoadPatchLive(*engine, Zone(0, 2, 12));
  Play(Msg(0x90, 60, 100));
  Play(Msg(0xB0, 64, 127));
  LoadPatchLive(*engine, Zone(1, 5));
  Sent();
  std::array<int32_t, kPanicFlagEntries> withNotes{};
  engine->PanicAll(withNotes);
  const auto sent = Sent();
  // The panic sequence first: two controllers per channel of both ports.
  ASSERT_EQ(sent.size(), size_t(2 * 16 * 2 + 2));
  EXPECT_EQ(sent[0], std::make_pair(0, Msg(0xB0, 121, 0)));
  EXPECT_EQ(sent[sent.size() - 3], std::make_pair(1, Msg(0xBF, 123, 0)));
  EXPECT_EQ(sent[sent.size() - 2], std::make_pair(0, Msg(0x82, 72, 0)));
  EXPECT_EQ(sent[sent.size() - 1], std::make_pair(0, Msg(0xB2, 64, 0)));
  // Nothing sounds any more: the key's note-off takes the live route.
  Play(Msg(0x80, 60, 0));
  EXPECT_EQ(Sent(), (std::vector<std::pair<int, uint32_t>>{{1, Msg(0x85, 60, 0)}}));
}

// A key pressed while the panic's release pass runs, into an entry the pass
// has gone by already: its record stays, so its note-off still goes where
// its note-on went, whatever the live patch is by then. A key of an entry
// the pass has yet to reach is released by the pass.
TEST_F(FollowSettingTest, AKeyPressedDuringThePanicsReleaseKeepsItsOwnNoteOff) {
  Open();
  engine->SetReleaseWherePlayed(true);
  LoadPatchLive(*engine, Zone(0, 0));
  Play(Msg(0x90, 60, 100));  // sounds on A, channel 1
  LoadPatchLive(*engine, Zone(1, 1));
  bool pressed = false;
  system->onSend = [&](uint32_t, uint32_t message) {
    // The pass releases key 60 (channel 1, key 60): it has gone by key 40
    // and has yet to reach key 80.
    if (pressed || message != Msg(0x80, 60, 0)) return;
    pressed = true;
    Play(Msg(0x90, 40, 90));  // to B, channel 2
    Play(Msg(0x90, 80, 90));
  };
  std::array<int32_t, kPanicFlagEntries> noNotes{};
  engine->PanicAll(noNotes);
  system->onSend = nullptr;
  ASSERT_TRUE(pressed);
  const auto duringPanic = Sent();
  EXPECT_EQ(duringPanic.back(), std::make_pair(1, Msg(0x81, 80, 0))) << "the pass releases key 80";
  LoadPatchLive(*engine, Zone(0, 2));  // the live route is now A, channel 3
  Sent();
  Play(Msg(0x80, 40, 0));
  EXPECT_EQ(Sent(), (std::vector<std::pair<int, uint32_t>>{{1, Msg(0x81, 40, 0)}}));
  Play(Msg(0x80, 80, 0));
  EXPECT_EQ(Sent(), (std::vector<std::pair<int, uint32_t>>{{0, Msg(0x82, 80, 0)}}));
}

TEST_F(FollowSettingTest, WithTheSettingOffThePanicIsTheSequenceAlone) {
  Open();
  engine->SetReleaseWherePlayed(false);
  LoadPatchLive(*engine, Zone(0, 2));
  Play(Msg(0x90, 60, 100));
  Sent();
  std::array<int32_t, kPanicFlagEntries> withNotes{};
  engine->PanicAll(withNotes);
  EXPECT_EQ(Sent().size(), size_t(2 * 16 * 2));
}

TEST_F(FollowSettingTest, TurningTheSettingOnForgetsNotesPlayedBefore) {
  Open();
  engine->SetReleaseWherePlayed(true);
  LoadPatchLive(*engine, Zone(0, 2));
  Play(Msg(0x90, 60, 100));
  engine->SetReleaseWherePlayed(false);
  engine->SetReleaseWherePlayed(true);
  LoadPatchLive(*engine, Zone(1, 5));
  Sent();
  Play(Msg(0x80, 60, 0));
  EXPECT_EQ(Sent(), (std::vector<std::pair<int, uint32_t>>{{1, Msg(0x85, 60, 0)}}));
}

}  // namespace
