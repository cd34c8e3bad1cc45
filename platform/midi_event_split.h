// SPDX-License-Identifier: GPL-3.0-or-later
// Splits the raw bytes of one incoming MIDI event (a JACK event may carry
// running status, several messages, interleaved real-time bytes or system
// exclusive) into the short messages handed to an input callback.
#pragma once

#include <cstddef>
#include <cstdint>

#include "midi_message.h"

namespace midi_split_detail {

// The bytes of the message being collected.
struct CPending {
  uint8_t bytes[3] = {};
  int count = 0;
  int needed = 0;  // 0: no message started

  uint32_t Packed() const { return PackShortMessage(bytes[0], bytes[1], bytes[2]); }
};

// The common event first: exactly one complete channel message. True when
// it was one and is emitted.
template <typename Emit>
inline bool EmitWholeChannelMessage(const uint8_t* bytes, size_t size, Emit& emit) {
  if (size < 2 || size > 3 || bytes[0] < MidiStatus::kNoteOff || bytes[0] >= MidiStatus::kSystem)
    return false;
  const uint8_t data2 = size == 3 ? bytes[2] : 0;
  if (size_t(ShortMessageLength(bytes[0])) != size || ((bytes[1] | data2) & 0x80) != 0) return false;
  emit(PackShortMessage(bytes[0], bytes[1], data2));
  return true;
}

}  // namespace midi_split_detail

// Calls 'emit(packed)' for each complete short message, in order, and
// 'drop()' for each malformed one: an empty event, a message cut short, data
// bytes without a status. A malformed message is never handed on: its
// missing data bytes would have to be invented (a cut-short "B0 07" would
// set a volume to 0). System exclusive is skipped. Running status holds
// within the event only. Any thread; wait-free.
template <typename Emit, typename Drop>
void SplitMidiEvent(const uint8_t* bytes, size_t size, Emit&& emit, Drop&& drop) {
  using midi_split_detail::CPending;
  if (midi_split_detail::EmitWholeChannelMessage(bytes, size, emit)) return;
  if (size == 0) {
    drop();
    return;
  }
  CPending pending;
  uint8_t runningStatus = 0;
  bool inSysex = false;
  bool stray = false;  // data bytes without a status are being skipped
  const auto endStray = [&] {
    if (stray) drop();
    stray = false;
  };
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = bytes[i];
    if (byte >= 0xF8) {  // real time: may stand anywhere, even inside sysex
      emit(uint32_t{byte});
      continue;
    }
    if (byte & 0x80) {
      endStray();
      if (pending.needed > 0) drop();  // cut short
      pending = CPending{};
      inSysex = byte == MidiStatus::kSystem;
      runningStatus = byte < MidiStatus::kSystem ? byte : 0;  // system common ends it
      const int length = ShortMessageLength(byte);
      if (length == 1) {
        emit(uint32_t{byte});
      } else if (length > 1) {
        pending.bytes[0] = byte;
        pending.count = 1;
        pending.needed = length;
      }
      continue;
    }
    if (inSysex) continue;
    if (pending.needed == 0 && runningStatus != 0) {
      pending.bytes[0] = runningStatus;
      pending.count = 1;
      pending.needed = ShortMessageLength(runningStatus);
    }
    if (pending.needed == 0) {
      stray = true;
      continue;
    }
    pending.bytes[pending.count++] = byte;
    if (pending.count == pending.needed) {
      emit(pending.Packed());
      pending = CPending{};
    }
  }
  endStray();
  if (pending.needed > 0) drop();
}
