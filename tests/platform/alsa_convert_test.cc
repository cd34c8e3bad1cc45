// SPDX-License-Identifier: GPL-3.0-or-later
// Sequencer events and packed short messages, both ways.
#include <gtest/gtest.h>

#include <unistd.h>

#include "alsa_convert.h"
#include "midi_system.h"

namespace {

// Checks the two converters between ALSA sequencer events and short messages packed into a
// uint32_t: status in the low byte, then data1, then data2. The helpers build events for one
// table, which two parameterized tests read in opposite directions, so each row has to survive
// both conversions. Separate tests cover what has no exact counterpart: values out of range, which
// still yield a masked message but report kInvalid, event types that give kNone, and messages that
// are refused. The last test starts the backend where no sequencer exists.
snd_seq_event_t Note(snd_seq_event_type_t type, int channel, int note, int velocity) {
  snd_seq_event_t e;
  snd_seq_ev_clear(&e);
  e.type = type;
  e.data.note.channel = uint8_t(channel);
  e.data.note.note = uint8_t(note);
  e.data.note.velocity = uint8_t(velocity);
  return e;
}

snd_seq_event_t Control(snd_seq_event_type_t type, int channel, unsigned param, int value) {
  snd_seq_event_t e;
  snd_seq_ev_clear(&e);
  e.type = type;
  e.data.control.channel = uint8_t(channel);
  e.data.control.param = param;
  e.data.control.value = value;
  return e;
}

struct ConvertCase {
  const char* name;
  snd_seq_event_t event;
  uint32_t message;
};

// A pitch bend counts from its centre, so 8192 is added before the split into 7-bit halves: 0
// becomes 0x2000, low half 0x00 and high half 0x40, hence 0x4000E7. Song position has no centre,
// so 0x1234 there and 0x1234 - 8192 as a bend give the same data bytes, 0x34 and 0x24. Fields a
// type does not use stay 0 in a row, because the way back compares them too.
const ConvertCase kBothWays[] = {
    //                                                             status data1 data2
    {"note_off", Note(SND_SEQ_EVENT_NOTEOFF, 0, 60, 64), 0x403C80},
    {"note_on", Note(SND_SEQ_EVENT_NOTEON, 15, 127, 127), 0x7F7F9F},
    {"note_on_velocity_0_stays_note_on", Note(SND_SEQ_EVENT_NOTEON, 2, 60, 0), 0x003C92},
    {"key_pressure", Note(SND_SEQ_EVENT_KEYPRESS, 3, 61, 10), 0x0A3DA3},
    {"controller", Control(SND_SEQ_EVENT_CONTROLLER, 4, 7, 100), 0x6407B4},
    {"program_change", Control(SND_SEQ_EVENT_PGMCHANGE, 5, 0, 9), 0x09C5},
    {"channel_pressure", Control(SND_SEQ_EVENT_CHANPRESS, 6, 0, 64), 0x40D6},
    {"pitch_bend_centre", Control(SND_SEQ_EVENT_PITCHBEND, 7, 0, 0), 0x4000E7},
    {"pitch_bend_lowest", Control(SND_SEQ_EVENT_PITCHBEND, 7, 0, -8192), 0x0000E7},
    {"pitch_bend_highest", Control(SND_SEQ_EVENT_PITCHBEND, 7, 0, 8191), 0x7F7FE7},
    {"pitch_bend_14_bits", Control(SND_SEQ_EVENT_PITCHBEND, 0, 0, 0x1234 - 8192), 0x2434E0},
    {"quarter_frame", Control(SND_SEQ_EVENT_QFRAME, 0, 0, 0x35), 0x35F1},
    {"song_position", Control(SND_SEQ_EVENT_SONGPOS, 0, 0, 0x1234), 0x2434F2},
    {"song_select", Control(SND_SEQ_EVENT_SONGSEL, 0, 0, 3), 0x03F3},
    {"tune_request", Control(SND_SEQ_EVENT_TUNE_REQUEST, 0, 0, 0), 0xF6},
    {"clock", Control(SND_SEQ_EVENT_CLOCK, 0, 0, 0), 0xF8},
    {"tick", Control(SND_SEQ_EVENT_TICK, 0, 0, 0), 0xF9},
    {"start", Control(SND_SEQ_EVENT_START, 0, 0, 0), 0xFA},
    {"continue", Control(SND_SEQ_EVENT_CONTINUE, 0, 0, 0), 0xFB},
    {"stop", Control(SND_SEQ_EVENT_STOP, 0, 0, 0), 0xFC},
    {"active_sensing", Control(SND_SEQ_EVENT_SENSING, 0, 0, 0), 0xFE},
    {"reset", Control(SND_SEQ_EVENT_RESET, 0, 0, 0), 0xFF},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ConvertCase; without it a failure would print the struct as raw bytes.
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

class AlsaConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(AlsaConvertTest, EventToMessage) {
  uint32_t message = 0;
  EXPECT_EQ(SeqEventToShortMessage(GetParam().event, message), SeqToShort::kShort);
  EXPECT_EQ(message, GetParam().message);
}

TEST_P(AlsaConvertTest, MessageToEvent) {
  const snd_seq_event_t& want = GetParam().event;
  snd_seq_event_t got;
  ASSERT_TRUE(ShortMessageToSeqEvent(GetParam().message, got));
  EXPECT_EQ(got.type, want.type);
  // The event data is a union, so the type decides which member may be compared; the range relies
  // on ALSA numbering its note types consecutively.
  if (want.type >= SND_SEQ_EVENT_NOTE && want.type <= SND_SEQ_EVENT_KEYPRESS) {
    EXPECT_EQ(got.data.note.channel, want.data.note.channel);
    EXPECT_EQ(got.data.note.note, want.data.note.note);
    EXPECT_EQ(got.data.note.velocity, want.data.note.velocity);
  } else {
    EXPECT_EQ(got.data.control.channel, want.data.control.channel);
    EXPECT_EQ(got.data.control.param, want.data.control.param);
    EXPECT_EQ(got.data.control.value, want.data.control.value);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AlsaConvertTest, ::testing::ValuesIn(kBothWays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AlsaConvert, OutOfRangeValuesAreMaskedAndReportedInvalid) {
  uint32_t message = 0;
  EXPECT_EQ(SeqEventToShortMessage(Note(SND_SEQ_EVENT_NOTEON, 16, 60, 64), message), SeqToShort::kInvalid);
  EXPECT_EQ(message, 0x403C90u) << "channel 16 masked to 0, never another status";
  EXPECT_EQ(SeqEventToShortMessage(Control(SND_SEQ_EVENT_CONTROLLER, 0, 200, 300), message),
            SeqToShort::kInvalid);
  // Masked to 7 bits, 200 becomes 72 and 300 becomes 44, so the only high bit left is that of the
  // status.
  EXPECT_EQ(message & 0x808080u, 0x80u) << "data bytes stay below 128";
  EXPECT_EQ(SeqEventToShortMessage(Control(SND_SEQ_EVENT_PITCHBEND, 0, 0, 9000), message),
            SeqToShort::kInvalid);
  EXPECT_EQ(message & 0x808080u, 0x80u);
}

// Another client of the sequencer may send any int as a pitch bend; the
// centre is added without overflow and the result masked like every value.
struct BendCase {
  int value;
  uint32_t message;
};

TEST(AlsaConvert, PitchBendsBeyondTheirRangeAreMaskedWithoutOverflow) {
  // The expected values are the low 14 bits of value + 8192: for 2147483647 the sum is 0x80001FFF,
  // which leaves 0x1FFF, split into 0x7F and 0x3F.
  const BendCase cases[] = {
      {2147483647, 0x3F7FE0},
      {-2147483647 - 1, 0x4000E0},
      {2147483647 - 8191, 0x0000E0},  // the first value whose sum leaves int
      {8192, 0x0000E0},
      {-8193, 0x7F7FE0},
  };
  for (const BendCase& c : cases) {
    uint32_t message = 0;
    EXPECT_EQ(SeqEventToShortMessage(Control(SND_SEQ_EVENT_PITCHBEND, 0, 0, c.value), message),
              SeqToShort::kInvalid)
        << c.value;
    EXPECT_EQ(message, c.message) << c.value;
  }
}

TEST(AlsaConvert, EventsThatAreNoShortMessage) {
  uint32_t message = 0;
  for (const auto type : {SND_SEQ_EVENT_SYSEX, SND_SEQ_EVENT_PORT_SUBSCRIBED, SND_SEQ_EVENT_NOTE,
                          SND_SEQ_EVENT_CONTROL14, SND_SEQ_EVENT_ECHO}) {
    EXPECT_EQ(SeqEventToShortMessage(Control(type, 0, 0, 0), message), SeqToShort::kNone) << type;
  }
}

TEST(AlsaConvert, MessagesThatAreNoEvent) {
  snd_seq_event_t event;
  // In order: the start and end of a system exclusive, a low byte that is no status, data bytes
  // above 127, and two status bytes that MIDI leaves undefined.
  for (const uint32_t message : {0x00F0u, 0x00F7u, 0x403Cu, 0x80BC90u, 0x00F4u, 0x00FDu})
    EXPECT_FALSE(ShortMessageToSeqEvent(message, event)) << std::hex << message;
}

TEST(AlsaStart, WithoutASequencerTheBackendSaysSo) {
  if (access("/dev/snd/seq", F_OK) == 0) GTEST_SKIP() << "a sequencer is present";
  std::string error;
  EXPECT_EQ(CreateAlsaMidiSystem(error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
