// SPDX-License-Identifier: GPL-3.0-or-later
#include "alsa_convert.h"

#include <array>

#include "midi_message.h"

namespace {

// How an event type carries its data.
enum class Layout { kNote, kControl, kValue, kBend, kWord, kNone };

// One row ties a sequencer event type to its MIDI status and to the union fields that hold its
// data; both conversions work from it.
struct TypeRow {
  snd_seq_event_type_t type;
  uint8_t status;  // channel messages: the type nibble; system: the byte
  Layout layout;
};

// Searched by type in one direction and by status in the other, so both must stay unique or the
// first match hides the later row. The size must equal the number of rows: a larger one adds
// zeroed rows that would match event type 0.
constexpr std::array<TypeRow, 18> kTypes = {{
    {SND_SEQ_EVENT_NOTEOFF, MidiStatus::kNoteOff, Layout::kNote},
    {SND_SEQ_EVENT_NOTEON, MidiStatus::kNoteOn, Layout::kNote},
    {SND_SEQ_EVENT_KEYPRESS, MidiStatus::kKeyAftertouch, Layout::kNote},
    {SND_SEQ_EVENT_CONTROLLER, MidiStatus::kController, Layout::kControl},
    {SND_SEQ_EVENT_PGMCHANGE, MidiStatus::kProgramChange, Layout::kValue},
    {SND_SEQ_EVENT_CHANPRESS, MidiStatus::kChannelAftertouch, Layout::kValue},
    {SND_SEQ_EVENT_PITCHBEND, MidiStatus::kPitchBend, Layout::kBend},
    {SND_SEQ_EVENT_QFRAME, 0xF1, Layout::kValue},
    {SND_SEQ_EVENT_SONGPOS, 0xF2, Layout::kWord},
    {SND_SEQ_EVENT_SONGSEL, 0xF3, Layout::kValue},
    {SND_SEQ_EVENT_TUNE_REQUEST, 0xF6, Layout::kNone},
    {SND_SEQ_EVENT_CLOCK, 0xF8, Layout::kNone},
    {SND_SEQ_EVENT_TICK, 0xF9, Layout::kNone},
    {SND_SEQ_EVENT_START, 0xFA, Layout::kNone},
    {SND_SEQ_EVENT_CONTINUE, 0xFB, Layout::kNone},
    {SND_SEQ_EVENT_STOP, 0xFC, Layout::kNone},
    {SND_SEQ_EVENT_SENSING, 0xFE, Layout::kNone},
    {SND_SEQ_EVENT_RESET, 0xFF, Layout::kNone},
}};

// Any thread; wait-free.
const TypeRow* RowOfType(snd_seq_event_type_t type) {
  for (const TypeRow& row : kTypes)
    if (row.type == type) return &row;
  return nullptr;
}

// Any thread; wait-free.
const TypeRow* RowOfStatus(uint8_t status) {
  // The channel is stripped from a channel message, so 0x93 looks up 0x90; a system status is
  // looked up whole, since its low nibble is part of the type.
  const uint8_t key = status < MidiStatus::kSystem ? status & MidiStatus::kTypeMask : status;
  for (const TypeRow& row : kTypes)
    if (row.status == key) return &row;
  return nullptr;
}

// Masks a value into 0..limit and notes whether it had to. Any thread; wait-free.
template <typename T>
uint32_t Fit(T value, uint32_t limit, bool& valid) {
  // The sign is tested first, so the cast to 64 bits only sees values it keeps unchanged.
  if (value < 0 || uint64_t(value) > limit) valid = false;
  // Works as a mask only because each limit passed is all ones in binary (15, 127, 16383). With
  // limit 127, 200 becomes 72 and is marked invalid.
  return uint32_t(value) & limit;
}

}  // namespace

SeqToShort SeqEventToShortMessage(const snd_seq_event_t& event, uint32_t& message) {
  const TypeRow* row = RowOfType(event.type);
  // Returns before 'message' is written; an invalid event, by contrast, still stores its masked
  // bytes.
  if (!row) return SeqToShort::kNone;
  bool valid = true;
  const bool channelMessage = row->status < MidiStatus::kSystem;
  // The note types are numbered up to KEYPRESS and keep their channel in another union member than
  // the control types after them.
  const uint8_t channel =
      event.type <= SND_SEQ_EVENT_KEYPRESS ? event.data.note.channel : event.data.control.channel;
  // The channel is checked for channel messages only, so a stray channel value in a clock event
  // does not make it invalid.
  const uint32_t status = channelMessage ? row->status | Fit(channel, 15, valid) : row->status;
  uint32_t data1 = 0;
  uint32_t data2 = 0;
  switch (row->layout) {
    case Layout::kNote:
      data1 = Fit(event.data.note.note, 127, valid);
      data2 = Fit(event.data.note.velocity, 127, valid);
      break;
    case Layout::kControl:
      data1 = Fit(event.data.control.param, 127, valid);
      data2 = Fit(event.data.control.value, 127, valid);
      break;
    case Layout::kValue:
      data1 = Fit(event.data.control.value, 127, valid);
      break;
    case Layout::kBend: {
      // -8192..8191 around the centre, sent as 14 bits, low 7 bits first. The
      // sender's value may be any int: the centre is added in 64 bits.
      const uint32_t bend = Fit(int64_t{event.data.control.value} + 8192, 16383, valid);
      // A centred bend of 0 is 8192 here and splits into data bytes 0 and 64.
      data1 = bend & 0x7F;
      data2 = bend >> 7;
      break;
    }
    case Layout::kWord: {
      // A song position is unsigned and gets no offset: 300 splits into 44 and 2.
      const uint32_t word = Fit(event.data.control.value, 16383, valid);
      data1 = word & 0x7F;
      data2 = word >> 7;
      break;
    }
    case Layout::kNone:
      break;
  }
  // Status 0x90 with note 60 and velocity 100 packs to 0x643C90.
  message = status | data1 << 8 | data2 << 16;
  return valid ? SeqToShort::kShort : SeqToShort::kInvalid;
}

bool ShortMessageToSeqEvent(uint32_t message, snd_seq_event_t& event) {
  std::array<uint8_t, 3> bytes;
  if (UnpackShortMessage(message, bytes) == 0) return false;
  const TypeRow* row = RowOfStatus(bytes[0]);
  if (!row) return false;  // F4, F5, FD: no sequencer event
  // Wipes the whole event, so source, destination and queue must be set after this call; when the
  // function returns false the event has not been touched.
  snd_seq_ev_clear(&event);
  event.type = row->type;
  const uint8_t channel = bytes[0] & 0x0F;
  switch (row->layout) {
    case Layout::kNote:
      event.data.note.channel = channel;
      event.data.note.note = bytes[1];
      event.data.note.velocity = bytes[2];
      break;
    case Layout::kControl:
      event.data.control.channel = channel;
      event.data.control.param = bytes[1];
      event.data.control.value = bytes[2];
      break;
    case Layout::kValue:
      // For a system message the low nibble belongs to the status: 0xF3 would otherwise put 3 in
      // the channel.
      event.data.control.channel = row->status < MidiStatus::kSystem ? channel : 0;
      event.data.control.value = bytes[1];
      break;
    case Layout::kBend:
      event.data.control.channel = channel;
      // Undoes the split and the offset: bytes 0 and 64 give 8192, hence a bend of 0.
      event.data.control.value = (bytes[1] | bytes[2] << 7) - 8192;
      break;
    case Layout::kWord:
      event.data.control.value = bytes[1] | bytes[2] << 7;
      break;
    case Layout::kNone:
      break;
  }
  return true;
}
