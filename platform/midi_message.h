// SPDX-License-Identifier: GPL-3.0-or-later
// Packed short MIDI messages: status in the low byte, data 1 and data 2 in
// the next two, 0 in the top byte. The one packer and the one set of status
// constants of the program: the backends, the input callback, the MIDI
// engine's own sends and the windows all use these.
#pragma once

#include <array>
#include <cstdint>

// The status bytes of the channel messages (channel 1; or the channel's
// number minus 1 into the low nibble) and the first of the system messages.
namespace MidiStatus {
inline constexpr uint8_t kNoteOff = 0x80;
inline constexpr uint8_t kNoteOn = 0x90;
inline constexpr uint8_t kKeyAftertouch = 0xA0;
inline constexpr uint8_t kController = 0xB0;
inline constexpr uint8_t kProgramChange = 0xC0;
inline constexpr uint8_t kChannelAftertouch = 0xD0;
inline constexpr uint8_t kPitchBend = 0xE0;
inline constexpr uint8_t kSystem = 0xF0;  // F0..FF: system messages; F0 starts system exclusive
inline constexpr uint8_t kTypeMask = 0xF0;
inline constexpr uint8_t kChannelMask = 0x0F;
}  // namespace MidiStatus

namespace midi_message_detail {

// Indexed by the high nibble for channel messages, by status - 0xF0 for
// system messages; data bytes and F0, F7 start no short message.
constexpr std::array<uint8_t, 256> MakeLengths() {
  constexpr std::array<uint8_t, 7> kChannel = {3, 3, 3, 3, 2, 2, 3};     // 8x..Ex
  constexpr std::array<uint8_t, 16> kSystem = {0, 2, 3, 2, 1, 1, 1, 0,   // F0..F7
                                               1, 1, 1, 1, 1, 1, 1, 1};  // F8..FF
  std::array<uint8_t, 256> lengths{};
  for (int status = MidiStatus::kNoteOff; status < MidiStatus::kSystem; ++status)
    lengths[size_t(status)] = kChannel[size_t((status >> 4) - 8)];
  for (int status = MidiStatus::kSystem; status <= 0xFF; ++status)
    lengths[size_t(status)] = kSystem[size_t(status - MidiStatus::kSystem)];
  return lengths;
}
inline constexpr std::array<uint8_t, 256> kLengths = MakeLengths();
// The top bits of the data bytes of a packed message of each length.
inline constexpr std::array<uint32_t, 4> kDataTopBits = {0, 0, 0x8000, 0x808000};

}  // namespace midi_message_detail

// Bytes of a complete message with this status: 1 to 3, or 0 for a byte
// that starts no short message (data bytes, system exclusive F0 and its
// end F7). Any thread; wait-free: one table look-up.
constexpr int ShortMessageLength(uint8_t status) { return midi_message_detail::kLengths[status]; }

// The length of a packed message, or 0 when it is not a complete short
// message (bad status, or a data byte above 127); bytes past its length do
// not count. Any thread; wait-free.
constexpr int ShortMessageLengthOf(uint32_t message) {
  const int length = ShortMessageLength(uint8_t(message));
  return (message & midi_message_detail::kDataTopBits[size_t(length)]) == 0 ? length : 0;
}

// Any thread; wait-free.
constexpr uint32_t PackShortMessage(uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0) {
  return uint32_t(status) | uint32_t(data1) << 8 | uint32_t(data2) << 16;
}

// The bytes of a packed message as sent on the wire; 0 when it is not a
// complete short message (bad status, or a data byte above 127). Any
// thread; wait-free.
constexpr int UnpackShortMessage(uint32_t message, std::array<uint8_t, 3>& bytes) {
  bytes = {uint8_t(message), uint8_t(message >> 8), uint8_t(message >> 16)};
  return ShortMessageLengthOf(message);
}
