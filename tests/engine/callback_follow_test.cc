// SPDX-License-Identifier: GPL-3.0-or-later
// Notes and pedals that follow through a change of the live table, played
// as scenes: the table is set, messages are played, the table changes (a
// patch change, a filter switched off, a key range edited) and the rest is
// played; each message lists exactly what must leave KORU. With the setting
// off the same scenes take the live table's route, message for message.
#include <cstring>
#include <random>
#include <string>
#include <variant>

#include "callback_fixture.h"
#include "live_companion.h"
#include "note_follow.h"

namespace koru_test {
namespace {

namespace O = LiveOffset;

Slot Out(uint8_t outChannel, uint32_t outPort, int8_t shift = 0) {
  Slot s;
  s.outChannel = outChannel;
  s.outPort = outPort;
  s.shift = shift;
  return s;
}
Slot WithRange(Slot s, uint8_t low, uint8_t high) {
  s.lowNote = low;
  s.highNote = high;
  return s;
}
Slot WithMap(Slot s, std::vector<std::pair<uint8_t, uint8_t>> map) {
  s.ccMap = std::move(map);
  return s;
}
Slot WithKeyAftertouch(Slot s) {
  s.keyAftertouch = 1;
  return s;
}
Slot OnChannel(Slot s, uint8_t inChannel) {
  s.inChannel = inChannel;
  return s;
}

// One step of a scene: the live table becomes these slots, or a message is
// played and exactly these sends leave, or the table starts learning.
struct Table {
  std::vector<Slot> slots;
};
struct Played {
  uint32_t message;
  std::vector<SentTo> sends;
};
struct Learning {
  bool on;
};
struct Forget {};  // the panic empties the record
using Step = std::variant<Table, Played, Learning, Forget>;

struct Scene {
  std::string name;
  std::vector<Step> steps;
};

// Patch A: layer to port 0 channel 1 an octave up, and port 1 channel 3.
// Patch B: one zone to port 2 channel 5.
const std::vector<Slot> kPatchA{Out(0, 0, 12), Out(2, 1)};
const std::vector<Slot> kPatchB{Out(4, 2)};

std::vector<Scene> FollowScenes() {
  return {
      {"a chord's note-offs go where its note-ons went",
       {Table{kPatchA}, Played{Msg(0x90, 60, 100), {{0, Msg(0x90, 72, 100)}, {1, Msg(0x92, 60, 100)}}},
        Played{Msg(0x90, 64, 90), {{0, Msg(0x90, 76, 90)}, {1, Msg(0x92, 64, 90)}}}, Table{kPatchB},
        Played{Msg(0x80, 60, 30), {{0, Msg(0x80, 72, 30)}, {1, Msg(0x82, 60, 30)}}},
        Played{Msg(0x90, 64, 0), {{0, Msg(0x90, 76, 0)}, {1, Msg(0x92, 64, 0)}}},
        // Released: the next press of the key takes the new patch.
        Played{Msg(0x90, 60, 100), {{2, Msg(0x94, 60, 100)}}},
        Played{Msg(0x80, 60, 0), {{2, Msg(0x84, 60, 0)}}}}},
      {"a note-off for a key not sounding takes the live route",
       {Table{kPatchA}, Table{kPatchB}, Played{Msg(0x80, 61, 0), {{2, Msg(0x84, 61, 0)}}}}},
      {"a filter switched off while a key is held",
       {Table{kPatchA}, Played{Msg(0x90, 50, 80), {{0, Msg(0x90, 62, 80)}, {1, Msg(0x92, 50, 80)}}},
        Table{{Out(2, 1)}}, Played{Msg(0x80, 50, 0), {{0, Msg(0x80, 62, 0)}, {1, Msg(0x82, 50, 0)}}}}},
      {"a key range edited while a key is held",
       {Table{{WithRange(Out(0, 0), 0, 59)}}, Played{Msg(0x90, 55, 70), {{0, Msg(0x90, 55, 70)}}},
        Table{{WithRange(Out(0, 0), 60, 127)}}, Played{Msg(0x80, 55, 0), {{0, Msg(0x80, 55, 0)}}},
        Played{Msg(0x90, 55, 70), {}}}},
      {"a shift changed while a key is held",
       {Table{{Out(0, 0, 0)}}, Played{Msg(0x90, 60, 1), {{0, Msg(0x90, 60, 1)}}}, Table{{Out(0, 0, 7)}},
        Played{Msg(0x80, 60, 0), {{0, Msg(0x80, 60, 0)}}}}},
      {"key aftertouch follows its note where it passed",
       {Table{{WithKeyAftertouch(Out(0, 0, 12)), Out(2, 1)}},
        Played{Msg(0x90, 60, 100), {{0, Msg(0x90, 72, 100)}, {1, Msg(0x92, 60, 100)}}},
        Table{{WithKeyAftertouch(Out(4, 2))}}, Played{Msg(0xA0, 60, 33), {{0, Msg(0xA0, 72, 33)}}},
        Played{Msg(0x80, 60, 0), {{0, Msg(0x80, 72, 0)}, {1, Msg(0x82, 60, 0)}}},
        // Not sounding: the live route.
        Played{Msg(0xA0, 60, 34), {{2, Msg(0xA4, 60, 34)}}}}},
      {"a key played again under the new patch releases in both",
       {Table{kPatchA}, Played{Msg(0x90, 60, 100), {{0, Msg(0x90, 72, 100)}, {1, Msg(0x92, 60, 100)}}},
        Table{kPatchB}, Played{Msg(0x90, 60, 90), {{2, Msg(0x94, 60, 90)}}},
        Played{Msg(0x80, 60, 0), {{2, Msg(0x84, 60, 0)}, {0, Msg(0x80, 72, 0)}, {1, Msg(0x82, 60, 0)}}}}},
      {"input channels are kept apart",
       {Table{{OnChannel(Out(0, 0), 0), OnChannel(Out(1, 1), 1)}},
        Played{Msg(0x90, 60, 1), {{0, Msg(0x90, 60, 1)}}}, Played{Msg(0x91, 60, 1), {{1, Msg(0x91, 60, 1)}}},
        Table{{OnChannel(Out(5, 3), 0), OnChannel(Out(6, 3), 1)}},
        Played{Msg(0x81, 60, 0), {{1, Msg(0x81, 60, 0)}}},
        Played{Msg(0x80, 60, 0), {{0, Msg(0x80, 60, 0)}}}}},
      {"a note-off while a note field learns still goes where the note went",
       {Table{kPatchA}, Played{Msg(0x90, 60, 100), {{0, Msg(0x90, 72, 100)}, {1, Msg(0x92, 60, 100)}}},
        Learning{true}, Played{Msg(0x80, 60, 0), {{0, Msg(0x80, 72, 0)}, {1, Msg(0x82, 60, 0)}}},
        Played{Msg(0x90, 62, 100), {}}}},
      {"the panic forgets what sounds",
       {Table{kPatchA}, Played{Msg(0x90, 60, 100), {{0, Msg(0x90, 72, 100)}, {1, Msg(0x92, 60, 100)}}},
        Table{kPatchB}, Forget{}, Played{Msg(0x80, 60, 0), {{2, Msg(0x84, 60, 0)}}}}},
      {"a sustain release reaches the old and the new ports, each once",
       {Table{{WithMap(Out(0, 0), {{64, 66}}), Out(1, 1)}},
        Played{Msg(0xB0, 64, 127), {{0, Msg(0xB0, 66, 127)}, {1, Msg(0xB1, 64, 127)}}},
        Table{{Out(1, 1), Out(4, 2)}},
        Played{Msg(0xB0, 64, 0), {{1, Msg(0xB1, 64, 0)}, {2, Msg(0xB4, 64, 0)}, {0, Msg(0xB0, 66, 0)}}},
        // Released: a second release takes the live route alone.
        Played{Msg(0xB0, 64, 0), {{1, Msg(0xB1, 64, 0)}, {2, Msg(0xB4, 64, 0)}}}}},
      {"sostenuto and soft pedal follow like sustain",
       {Table{kPatchA}, Played{Msg(0xB0, 66, 100), {{0, Msg(0xB0, 66, 100)}, {1, Msg(0xB2, 66, 100)}}},
        Played{Msg(0xB0, 67, 64), {{0, Msg(0xB0, 67, 64)}, {1, Msg(0xB2, 67, 64)}}}, Table{kPatchB},
        Played{Msg(0xB0, 67, 63), {{2, Msg(0xB4, 67, 63)}, {0, Msg(0xB0, 67, 63)}, {1, Msg(0xB2, 67, 63)}}},
        Played{Msg(0xB0, 66, 0), {{2, Msg(0xB4, 66, 0)}, {0, Msg(0xB0, 66, 0)}, {1, Msg(0xB2, 66, 0)}}}}},
      {"a pedal pressed under the new patch follows the new patch",
       {Table{kPatchA}, Table{kPatchB}, Played{Msg(0xB0, 64, 127), {{2, Msg(0xB4, 64, 127)}}}, Table{kPatchA},
        Played{Msg(0xB0, 64, 0), {{0, Msg(0xB0, 64, 0)}, {1, Msg(0xB2, 64, 0)}, {2, Msg(0xB4, 64, 0)}}}}},
      {"other controllers take the live route",
       {Table{kPatchA}, Played{Msg(0xB0, 1, 100), {{0, Msg(0xB0, 1, 100)}, {1, Msg(0xB2, 1, 100)}}},
        Table{kPatchB}, Played{Msg(0xB0, 1, 0), {{2, Msg(0xB4, 1, 0)}}}}},
  };
}

// The same scenes where the release differs, with the setting off: every
// message takes the live route.
std::vector<Scene> PlainScenes() {
  return {
      {"a chord's note-offs take the new patch",
       {Table{kPatchA}, Played{Msg(0x90, 60, 100), {{0, Msg(0x90, 72, 100)}, {1, Msg(0x92, 60, 100)}}},
        Table{kPatchB}, Played{Msg(0x80, 60, 30), {{2, Msg(0x84, 60, 30)}}}}},
      {"a filter switched off drops its note-off",
       {Table{kPatchA}, Played{Msg(0x90, 50, 80), {{0, Msg(0x90, 62, 80)}, {1, Msg(0x92, 50, 80)}}},
        Table{{Out(2, 1)}}, Played{Msg(0x80, 50, 0), {{1, Msg(0x82, 50, 0)}}}}},
      {"key aftertouch takes the new patch",
       {Table{{WithKeyAftertouch(Out(0, 0, 12))}}, Played{Msg(0x90, 60, 100), {{0, Msg(0x90, 72, 100)}}},
        Table{{WithKeyAftertouch(Out(4, 2))}}, Played{Msg(0xA0, 60, 33), {{2, Msg(0xA4, 60, 33)}}}}},
      {"a sustain release takes the new patch",
       {Table{{WithMap(Out(0, 0), {{64, 66}})}}, Played{Msg(0xB0, 64, 127), {{0, Msg(0xB0, 66, 127)}}},
        Table{kPatchB}, Played{Msg(0xB0, 64, 0), {{2, Msg(0xB4, 64, 0)}}}}},
      {"learning forwards no note-off",
       {Table{kPatchA}, Played{Msg(0x90, 60, 100), {{0, Msg(0x90, 72, 100)}, {1, Msg(0x92, 60, 100)}}},
        Learning{true}, Played{Msg(0x80, 60, 0), {}}}},
  };
}

class CallbackFollowTest : public CallbackTest {
 protected:
  void SetUp() override {
    CallbackTest::SetUp();
    SetLiveTableCompanion(m_table, &m_follow);
  }
  void TearDown() override {
    SetLiveTableCompanion(nullptr, nullptr);
    CallbackTest::TearDown();
  }

  void Run(const Scene& scene) {
    StoreWord(m_table, O::learnMode, 0);
    m_follow.Clear();
    Sent();
    for (size_t i = 0; i < scene.steps.size(); ++i) {
      const Step& step = scene.steps[i];
      if (const auto* table = std::get_if<Table>(&step)) UseSlots(table->slots);
      if (const auto* learning = std::get_if<Learning>(&step))
        StoreWord(m_table, O::learnMode, learning->on ? 1 : 0);
      if (std::holds_alternative<Forget>(step)) m_follow.Clear();
      if (const auto* play = std::get_if<Played>(&step)) {
        Play(play->message);
        EXPECT_EQ(Sent(), play->sends) << scene.name << ", step " << i;
      }
    }
    Posts();
  }

  CNoteFollow m_follow;
};

TEST_F(CallbackFollowTest, WithTheSettingOnReleasesGoWhereTheirNotesWent) {
  m_follow.SetEnabled(true);
  for (const Scene& scene : FollowScenes()) Run(scene);
  EXPECT_EQ(m_follow.Overflows(), 0u);
}

TEST_F(CallbackFollowTest, WithTheSettingOffEveryMessageTakesTheLiveRoute) {
  m_follow.SetEnabled(false);
  for (const Scene& scene : PlainScenes()) Run(scene);
}

TEST_F(CallbackFollowTest, ATableWithoutARecordTakesTheLiveRoute) {
  m_follow.SetEnabled(true);
  SetLiveTableCompanion(nullptr, nullptr);
  for (const Scene& scene : PlainScenes()) Run(scene);
}

TEST_F(CallbackFollowTest, TheSettingTurnedOnForgetsWhatWasPlayedBefore) {
  m_follow.SetEnabled(true);
  UseSlots(kPatchA);
  Play(Msg(0x90, 60, 100));
  m_follow.SetEnabled(true);  // on again: a fresh record
  UseSlots(kPatchB);
  Sent();
  Play(Msg(0x80, 60, 0));
  EXPECT_EQ(Sent(), (std::vector<SentTo>{{2, Msg(0x84, 60, 0)}}));
}

TEST_F(CallbackFollowTest, TheRecordIsWhatThePanicReleases) {
  m_follow.SetEnabled(true);
  UseSlots({WithMap(Out(0, 0, 12), {{64, 66}}), Out(2, 1)});
  Play(Msg(0x90, 60, 100));
  Play(Msg(0x93, 61, 100));  // no filter listens to channel 4
  Play(Msg(0xB0, 64, 127));
  Play(Msg(0x90, 62, 100));
  Play(Msg(0x80, 62, 0));
  std::vector<std::tuple<int, int, uint16_t>> notes, pedals;
  m_follow.ForEachHeld([&](int c, int k, uint16_t t) { notes.emplace_back(c, k, t); },
                       [&](int c, int p, uint16_t t) { pedals.emplace_back(c, p, t); });
  using note_follow::Pack;
  EXPECT_EQ(notes,
            (std::vector<std::tuple<int, int, uint16_t>>{{0, 60, Pack(0, 0, 72)}, {0, 60, Pack(1, 2, 60)}}));
  EXPECT_EQ(pedals,
            (std::vector<std::tuple<int, int, uint16_t>>{{0, 0, Pack(0, 0, 66)}, {0, 0, Pack(1, 2, 64)}}));
  m_follow.Clear();
  notes.clear();
  m_follow.ForEachHeld([&](int c, int k, uint16_t t) { notes.emplace_back(c, k, t); },
                       [](int, int, uint16_t) {});
  EXPECT_TRUE(notes.empty());
}

TEST_F(CallbackFollowTest, AKeyPlayedUnderManyPatchesKeepsSixteenPlacesAndCountsTheRest) {
  m_follow.SetEnabled(true);
  // Ten layers, played again under ten patches of other ports: 100 places
  // for one key, of which an entry keeps 16.
  for (uint32_t patch = 0; patch < 10; ++patch) {
    std::vector<Slot> slots;
    for (uint8_t s = 0; s < 10; ++s) slots.push_back(Out(s, patch));
    UseSlots(slots);
    Play(Msg(0x90, 60, 100));
  }
  Sent();
  Play(Msg(0x80, 60, 0));
  EXPECT_EQ(Sent().size(), size_t(note_follow::kTargets));
  EXPECT_GT(m_follow.Overflows(), 0u);
}

// The callback on two tables of the same random contents, one with a record
// of sounding notes beside it, one without: what the first sends is
// compared with what the plain rule sends for the second.
class FollowAgainstPlainTest : public CallbackTest {
 protected:
  void SetUp() override {
    CallbackTest::SetUp();
    m_plain = AllocLiveTable();
    SetLiveTableCompanion(m_table, &m_follow);
  }
  void TearDown() override {
    SetLiveTableCompanion(nullptr, nullptr);
    FreeLiveTable(m_plain);
    CallbackTest::TearDown();
  }

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }

  // Layers and zones over a few channels and ports, with shifts, pedal
  // renames and key aftertouch here and there.
  void RandomTables() {
    const int count = Pick(0, 6);
    std::vector<Slot> slots;
    for (int s = 0; s < count; ++s) {
      Slot slot = Out(uint8_t(Pick(0, 3)), uint32_t(Pick(0, 3)), int8_t(Pick(-24, 24)));
      slot.inChannel = uint8_t(Pick(0, 1));
      slot.lowNote = uint8_t(Pick(0, 70));
      slot.highNote = uint8_t(Pick(50, 127));
      slot.keyAftertouch = uint32_t(Pick(0, 1));
      if (Pick(0, 2) == 0) slot.ccMap = {{64, uint8_t(Pick(0, 1) ? 66 : kNone)}};
      slots.push_back(slot);
    }
    UseSlots(slots);
    StoreWord(m_table, O::learnMode, Pick(0, 9) == 0 ? 1 : 0);
    std::memcpy(m_plain, m_table, kLiveTableSize);
  }

  uint32_t RandomMessage() {
    const uint32_t channel = uint32_t(Pick(0, 1));
    const uint32_t key = uint32_t(Pick(40, 80));
    switch (Pick(0, 5)) {
      case 0:
        return Msg(0x90 | channel, key, uint32_t(Pick(1, 127)));
      case 1:
        return Msg(0x90 | channel, key, 0);
      case 2:
        return Msg(0x80 | channel, key, uint32_t(Pick(0, 127)));
      case 3:
        return Msg(0xA0 | channel, key, uint32_t(Pick(0, 127)));
      case 4:
        return Msg(0xB0 | channel, note_follow::kPedals[size_t(Pick(0, 2))], uint32_t(Pick(0, 127)));
      default:
        return Msg(0xB0 | channel, uint32_t(Pick(0, 10)), uint32_t(Pick(0, 127)));
    }
  }

  // Plays rounds of messages, the tables changing between rounds, and
  // stops at the first difference.
  void Compare(bool clearBetweenRounds) {
    size_t sends = 0;
    for (int round = 0; round < 2000; ++round) {
      RandomTables();
      if (clearBetweenRounds) m_follow.Clear();
      for (int i = 0; i < 24; ++i) {
        const uint32_t message = RandomMessage();
        MidiInputHandler(1, MIM_DATA, reinterpret_cast<uintptr_t>(m_table), message, 0);
        const std::vector<SentTo> followed = Sent();
        MidiInputHandler(1, MIM_DATA, reinterpret_cast<uintptr_t>(m_plain), message, 0);
        const std::vector<SentTo> plain = Sent();
        ASSERT_EQ(followed, plain) << "message 0x" << std::hex << message << std::dec << " round " << round;
        sends += plain.size();
      }
      Posts();
    }
    EXPECT_GT(sends, 10000u);  // the scenes reach the outputs often enough to say something
  }

  std::mt19937 m_rng{15};
  LivePatchTable* m_plain = nullptr;
  CNoteFollow m_follow;
};

TEST_F(FollowAgainstPlainTest, WithTheSettingOffEveryMessageLeavesAsThePlainRuleSendsIt) {
  m_follow.SetEnabled(false);
  Compare(false);
}

// While the table stays as it was, a release goes exactly where the live
// route sends it: following changes nothing until the patch changes.
TEST_F(FollowAgainstPlainTest, WithTheSettingOnAnUnchangedTableSendsWhatThePlainRuleSends) {
  m_follow.SetEnabled(true);
  Compare(true);
}

}  // namespace
}  // namespace koru_test
