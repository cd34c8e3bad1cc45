// Packed short MIDI messages: status in the low byte, data 1 and data 2 in
// the next two, 0 in the top byte.
#pragma once

#include <array>
#include <cstdint>

// Bytes of a complete message with this status: 1 to 3, or 0 for a byte
// that starts no short message (data bytes, system exclusive F0 and its
// end F7). Any thread; wait-free.
constexpr int ShortMessageLength(uint8_t status) {
  // Indexed by the high nibble for channel messages, by status - 0xF0 for
  // system messages.
  constexpr std::array<int, 8> kChannel = {3, 3, 3, 3, 2, 2, 3, 0};  // 8x..Ex
  constexpr std::array<int, 16> kSystem = {0, 2, 3, 2, 1, 1, 1, 0,   // F0..F7
                                           1, 1, 1, 1, 1, 1, 1, 1};  // F8..FF
  if (status < 0x80) return 0;
  if (status < 0xF0) return kChannel[(status >> 4) - 8];
  return kSystem[status - 0xF0];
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
  const int length = ShortMessageLength(bytes[0]);
  for (int i = 1; i < length; ++i)
    if (bytes[size_t(i)] & 0x80) return 0;
  return length;
}
