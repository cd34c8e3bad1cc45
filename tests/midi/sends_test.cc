// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own sends, panic, the patch's start messages, note names.
#include <functional>

#include "engine_fixture.h"

namespace {

namespace O = LiveOffset;

using Sends = std::vector<std::pair<int, uint32_t>>;

// The panic sequence of one port and channel, as the device receives it.
Sends PanicSequence(int device, uint8_t channel, bool withNotes) {
  // Built apart from the engine, to compare its output with. Without notes it holds 2 messages;
  // with notes it holds 2 + 128 + 1 + 3 = 134.
  Sends s = {{device, Msg(0xB0 | channel, 121, 0)}, {device, Msg(0xB0 | channel, 123, 0)}};
  if (!withNotes) return s;
  // A note-on with velocity 0 counts as a note-off in MIDI, so this releases each of the 128 keys
  // by itself.
  for (int note = 0; note < 128; ++note) s.push_back({device, Msg(0x90 | channel, uint8_t(note), 0)});
  // Pitch bend is sent low 7 bits first, so 0 and 64 make 64 * 128 = 8192, the centre position.
  // The controllers that follow are modulation wheel, sustain pedal and portamento time, each set
  // to 0.
  s.push_back({device, Msg(0xE0 | channel, 0, 64)});
  for (uint8_t controller : {1, 64, 5}) s.push_back({device, Msg(0xB0 | channel, controller, 0)});
  return s;
}

class SendsTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base set-up runs first because SavePort and StartAndOpen work on the fixture's state.
    EngineTest::SetUp();
    // Port indices 0 and 2 open (ports 1 and 3); index 1 is not.
    SavePort("Out_", 0, "A");
    // C is device 2 and is saved at port index 2, as A is device 0 at index 0. Device ids and port
    // indices therefore agree here, and the tests use one number for both.
    SavePort("Out_", 2, "C");
    SavePort("In_", 0, "Keys");
    StartAndOpen({{"Keys"}, {"A", "B", "C"}});
    InitPatch(patch, 0);
  }

  PatchRecord patch;
};

TEST_F(SendsTest, PanicWithNotesOnChannel3SendsAllOfTheSequence) {
  // Channels count from 0, so 2 is the channel 3 of the test's name and gives the status bytes
  // 0xB2, 0x92 and 0xE2.
  ASSERT_TRUE(engine->Panic(0, 2, true));
  const Sends sent = Sent();
  ASSERT_EQ(sent.size(), 134u);
  // The status is in the lowest byte and the data bytes follow above it: 0x0079B2 is 0xB2, then
  // 0x79 = 121, then 0.
  EXPECT_EQ(sent[0], (std::pair<int, uint32_t>{0, 0x0079B2u}));    // 0xB2 121 0
  EXPECT_EQ(sent[1], (std::pair<int, uint32_t>{0, 0x007BB2u}));    // 0xB2 123 0
  EXPECT_EQ(sent[2], (std::pair<int, uint32_t>{0, 0x000092u}));    // 0x92 0 0
  EXPECT_EQ(sent[129], (std::pair<int, uint32_t>{0, 0x007F92u}));  // 0x92 127 0
  EXPECT_EQ(sent[130], (std::pair<int, uint32_t>{0, 0x4000E2u}));  // 0xE2 0 64
  EXPECT_EQ(sent[131], (std::pair<int, uint32_t>{0, 0x0001B2u}));  // 0xB2 1 0
  EXPECT_EQ(sent[132], (std::pair<int, uint32_t>{0, 0x0040B2u}));  // 0xB2 64 0
  EXPECT_EQ(sent[133], (std::pair<int, uint32_t>{0, 0x0005B2u}));  // 0xB2 5 0
  EXPECT_EQ(sent, PanicSequence(0, 2, true));
}

TEST_F(SendsTest, PanicWithoutNotesSendsTwoControllers) {
  ASSERT_TRUE(engine->Panic(2, 15, false));
  EXPECT_EQ(Sent(), (Sends{{2, Msg(0xBF, 121, 0)}, {2, Msg(0xBF, 123, 0)}}));
}

// The first four pairs name a port that is closed or outside the table. The last names an open
// port but channel 16, one past the highest.
TEST_F(SendsTest, PanicOnAPortThatIsNotOpenSendsNothing) {
  for (const auto& [port, channel] :
       {std::pair{1, 0}, std::pair{3, 0}, std::pair{16, 0}, std::pair{-1, 0}, std::pair{0, 16}}) {
    EXPECT_FALSE(engine->Panic(port, channel, true)) << port << " " << channel;
  }
  EXPECT_TRUE(Sent().empty());
}

TEST_F(SendsTest, PanicAllCoversEveryChannelOfTheOpenPortsOnly) {
  std::array<int32_t, kPanicFlagEntries> withNotes{};
  // The flag of a port and channel is at port * 16 + channel, so this one is port index 0, channel
  // 4. A flag adds the notes and resets; the other channels of an open port still get the two
  // controllers.
  withNotes[0 * 16 + 4] = 1;
  withNotes[2 * 16 + 0] = 1;
  withNotes[1 * 16 + 0] = 1;  // port index 1 is not open
  engine->PanicAll(withNotes);
  Sends expected;
  // The order is part of the check: ports ascending, and all 16 channels of one port before the
  // next port. Two channels with notes and 30 without make 2 * 134 + 30 * 2 = 328 messages.
  for (int port : {0, 2})
    for (uint8_t channel = 0; channel < 16; ++channel) {
      const Sends one = PanicSequence(port, channel, withNotes[size_t(port * 16 + channel)] != 0);
      expected.insert(expected.end(), one.begin(), one.end());
    }
  EXPECT_EQ(Sent(), expected);
}

struct SendCase {
  const char* title;
  // Each row wraps its own call, so sends with different parameters can share one loop. An empty
  // expected list means that nothing may go out.
  std::function<void(CMidiEngine&)> send;
  Sends expected;
};

TEST_F(SendsTest, OffValuesAndClosedPortsSuppressTheSends) {
  // Filter 1 on, out channel 4, port index 0; filter 2 on port index 1 (not
  // open); filter 3 off.
  patch.filterOn[0] = patch.filterOn[1] = 1;
  // Channel 3 shows up as the low half of the status byte in the rows below, as in 0xB3 and 0xC3.
  patch.outChannel[0] = 3;
  patch.outPort[1] = 1;
  LoadPatchLive(*engine, patch);
  Sent();
  const std::vector<SendCase> cases = {
      {"volume OFF", [](CMidiEngine& e) { e.SendFilterController(0, 7, kOff); }, {}},
      {"pan 0 is hard left",
       [](CMidiEngine& e) { e.SendFilterController(0, 10, 0); },
       {{0, Msg(0xB3, 10, 0)}}},
      {"controller OFF", [](CMidiEngine& e) { e.SendFilterController(0, kOff, 5); }, {}},
      {"voice", [](CMidiEngine& e) { e.SendFilterProgram(0, 5); }, {{0, Msg(0xC3, 5)}}},
      {"voice OFF", [](CMidiEngine& e) { e.SendFilterProgram(0, kOff); }, {}},
      {"voice of a filter that is off", [](CMidiEngine& e) { e.SendFilterProgram(2, 5); }, {}},
      {"voice of a filter on a closed port", [](CMidiEngine& e) { e.SendFilterProgram(1, 5); }, {}},
      {"port program", [](CMidiEngine& e) { e.SendPortProgram(2, 9, 7); }, {{2, Msg(0xC9, 7)}}},
      {"port program OFF", [](CMidiEngine& e) { e.SendPortProgram(2, 9, kOff); }, {}},
      {"port program to a closed port", [](CMidiEngine& e) { e.SendPortProgram(1, 9, 7); }, {}},
      {"port program to a port beyond the table", [](CMidiEngine& e) { e.SendPortProgram(16, 0, 7); }, {}},
      {"port program on a channel above 15", [](CMidiEngine& e) { e.SendPortProgram(0, 16, 7); }, {}},
      {"program above 127", [](CMidiEngine& e) { e.SendPortProgram(0, 0, 0x80); }, {}},
      {"value above 127", [](CMidiEngine& e) { e.SendFilterController(0, 7, 0x80); }, {}},
  };
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.title);
    c.send(*engine);
    // Reading the sends also empties them, so no row sees the messages of the row before.
    EXPECT_EQ(Sent(), c.expected);
  }
}

TEST_F(SendsTest, FilterSendsFollowTheSlotNotTheRecord) {
  patch.filterOn[0] = 1;
  LoadPatchLive(*engine, patch);
  // These change the loaded slot while the patch record keeps its old port and channel. The
  // program change must come out on device 2 with status 0xC6, so the send has to read the slot.
  engine->SetOutPort(0, 2);
  engine->SetOutChannel(0, 6);
  Sent();
  engine->SendFilterProgram(0, 9);
  EXPECT_EQ(Sent(), (Sends{{2, Msg(0xC6, 9)}}));
  engine->SetOutPort(0, 40);  // a port index from a damaged file
  engine->SendFilterProgram(0, 9);
  EXPECT_TRUE(Sent().empty());
}

// Effect 1 is dropped because its port is closed, and effect 3 goes out on port 0, channel 0,
// which it was never given here and so has from InitPatch.
TEST_F(SendsTest, LoadPatchLiveSendsEffectsThenEachFiltersInitialsInOrder) {
  patch.effectVoice[0] = 10;  // port index 2, channel 2
  patch.effectPort[0] = 2;
  patch.effectChannel[0] = 1;
  patch.effectVoice[1] = 11;  // port index 1 is not open
  patch.effectPort[1] = 1;
  patch.effectVoice[3] = 13;
  // Filter 5 is set up before filter 2 to show that sends and slots follow the filter number and
  // not the order of assignment.
  for (int f : {5, 2}) {
    patch.filterOn[f] = 1;
    patch.outChannel[f] = uint8_t(f);
    patch.voice[f] = uint8_t(40 + f);
  }
  patch.volume[5] = 100;
  // A pan of 0 is a real value and must be sent. Filter 5 keeps the pan InitPatch gave it and
  // sends 63, while filter 2 keeps its initial volume and sends no volume message.
  patch.pan[2] = 0;
  LoadPatchLive(*engine, patch);
  EXPECT_EQ(Sent(), (Sends{{2, Msg(0xC1, 10)},
                           {0, Msg(0xC0, 13)},
                           {0, Msg(0xC2, 42)},
                           {0, Msg(0xB2, 10, 0)},
                           {0, Msg(0xC5, 45)},
                           {0, Msg(0xB5, 7, 100)},
                           {0, Msg(0xB5, 10, 63)}}));
  // Only filters that are on take a slot, packed from 0: filter 2 gets slot 0 and filter 5 gets
  // slot 1.
  EXPECT_EQ(engine->SlotCount(), 2);
  EXPECT_EQ(engine->FilterOfSlot(0), 2);
  EXPECT_EQ(engine->FilterOfSlot(1), 5);
}

TEST_F(SendsTest, RefreshPatchResendsWithoutTouchingTheTable) {
  patch.effectVoice[2] = 3;
  patch.filterOn[1] = 1;
  patch.voice[1] = 8;
  LoadPatchLive(*engine, patch);
  const Sends loaded = Sent();
  // This points into the live table itself, while 'before' is a copy. Building a second vector
  // from the same pointer after the refresh therefore compares old contents with new.
  const auto* bytes = reinterpret_cast<const uint8_t*>(Table());
  const std::vector<uint8_t> before(bytes, bytes + kLiveTableSize);
  SendRefreshPatch(*engine, patch);
  EXPECT_EQ(Sent(), loaded);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kLiveTableSize), before);
}

TEST(FormatNoteName, NamesEveryByteValue) {
  struct Case {
    uint32_t note;
    const char* name;
  };
  // The low byte alone counts: note % 12 picks the name and note / 12 - 1 the octave. For 255 that
  // is 3 and 21 - 1, so D#20; 0x13C is cut to 0x3C = 60, so C4.
  for (const Case& c : {Case{0, "C-1"}, Case{11, "B-1"}, Case{12, "C0"}, Case{60, "C4"}, Case{61, "C#4"},
                        Case{127, "G9"}, Case{128, "G#9"}, Case{255, "D#20"}, Case{0x13C, "C4"}})
    EXPECT_EQ(FormatNoteName(c.note), c.name) << c.note;
}

TEST(SetMessageByte, StoresTheLowByteInTheChosenByteOnly) {
  uint32_t message = 0;
  SetMessageByte(message, 0x1C0, 0);
  SetMessageByte(message, 0x25, 1);
  SetMessageByte(message, 0x7F, 2);
  EXPECT_EQ(message, 0x7F25C0u);
  // The old byte has to be cleared before the new one goes in: merely OR-ing 0x10 into 0x25 would
  // leave 0x35.
  SetMessageByte(message, 0x10, 1);
  EXPECT_EQ(message, 0x7F10C0u);
  SetMessageByte(message, 0xAB, 3);  // no such byte
  EXPECT_EQ(message, 0x7F10C0u);
  EXPECT_EQ(PackShortMessage(0x92, 60, 0), 0x003C92u);
}

}  // namespace
