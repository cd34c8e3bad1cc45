// Splits the raw bytes of one incoming MIDI event (a JACK event may carry
// running status, several messages, interleaved real-time bytes or system
// exclusive) into the short messages handed to an input callback.
#pragma once

#include <cstddef>
#include <cstdint>

#include "midi_message.h"
#include "midi_system.h"

namespace midi_split_detail {

// The bytes of the message being collected.
struct CPending {
  uint8_t bytes[3] = {};
  int count = 0;
  int needed = 0;  // 0: no message started

  uint32_t Packed() const { return PackShortMessage(bytes[0], bytes[1], bytes[2]); }
};

}  // namespace midi_split_detail

// Calls 'emit(code, packed)' for each message in order: code MIM_DATA for a
// complete short message, MIM_ERROR for a malformed one (an empty event, a
// message cut short, data bytes without a status; the bytes packed as they
// came). System exclusive is skipped. Running status holds within the
// event only. Any thread; wait-free.
template <typename Emit>
void SplitMidiEvent(const uint8_t* bytes, size_t size, Emit&& emit) {
  using midi_split_detail::CPending;
  if (size == 0) {
    emit(MIM_ERROR, uint32_t{0});
    return;
  }
  CPending pending;
  uint8_t runningStatus = 0;
  bool inSysex = false;
  uint32_t stray = 0;  // data bytes without a status, packed
  int strayCount = 0;
  const auto flushStray = [&] {
    if (strayCount > 0) emit(MIM_ERROR, stray);
    stray = 0;
    strayCount = 0;
  };
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = bytes[i];
    if (byte >= 0xF8) {  // real time: may stand anywhere, even inside sysex
      emit(MIM_DATA, uint32_t{byte});
      continue;
    }
    if (byte & 0x80) {
      flushStray();
      if (pending.needed > 0) emit(MIM_ERROR, pending.Packed());  // cut short
      pending = CPending{};
      inSysex = byte == 0xF0;
      runningStatus = byte < 0xF0 ? byte : 0;  // system common ends it
      const int length = ShortMessageLength(byte);
      if (length == 1) {
        emit(MIM_DATA, uint32_t{byte});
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
      if (strayCount < 3) stray |= uint32_t(byte) << (8 * strayCount++);
      continue;
    }
    pending.bytes[pending.count++] = byte;
    if (pending.count == pending.needed) {
      emit(MIM_DATA, pending.Packed());
      pending = CPending{};
    }
  }
  flushStray();
  if (pending.needed > 0) emit(MIM_ERROR, pending.Packed());
}
