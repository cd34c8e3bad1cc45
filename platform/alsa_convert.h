// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion between ALSA sequencer events and packed short messages, both
// ways. Only the event's type and data are read or written; addressing and
// scheduling are the caller's.
#pragma once

#include <alsa/asoundlib.h>

#include <cstdint>

enum class SeqToShort {
  kShort,    // a complete short message
  kInvalid,  // a short message with values out of range, masked into range
  kNone,     // no short message (system exclusive, port events, ...)
};

// Any thread; wait-free.
SeqToShort SeqEventToShortMessage(const snd_seq_event_t& event, uint32_t& message);

// False when 'message' is no complete short message. Any thread; wait-free.
bool ShortMessageToSeqEvent(uint32_t message, snd_seq_event_t& event);
