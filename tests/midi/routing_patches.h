// SPDX-License-Identifier: GPL-3.0-or-later
// Patches that route every key differently, for the tests of patch loads
// made while notes are filtered: under each patch a note has exactly one
// destination (port, channel and shifted key), and no two patches share one,
// so every output tells which whole patch filtered its note.
#pragma once

#include <cstdint>

#include "live_patch_table.h"
#include "patch_record.h"

namespace routing {

inline constexpr int kPatches = 3;

// Patch k cuts the keyboard into 3 + k zones; zone z (filter z) sends on a
// channel of its own, to port (z + k) % 2, shifted by 5(k - 1) + z.
inline int Zones(int k) { return 3 + k; }
inline int Width(int k) { return 128 / Zones(k); }
inline int FirstChannel(int k) { return 3 * k + k * (k - 1) / 2; }
inline int Shift(int k, int z) { return 5 * (k - 1) + z; }
inline int ZoneOf(int k, int key) {
  const int z = key / Width(k);
  return z < Zones(k) ? z : Zones(k) - 1;
}

// With sends, every zone has a voice, volume and pan and two effect
// program changes go to port 0, all of value 'mark', so the sends of one
// load differ from those of the loads around it; without, a load sends
// nothing.
inline PatchRecord Patch(int k, bool sends, uint8_t mark = 0) {
  PatchRecord patch;
  InitPatch(patch, k);
  const uint8_t value = sends ? uint8_t(mark & 0x7F) : kOff;
  for (int z = 0; z < Zones(k); ++z) {
    patch.filterOn[z] = 1;
    patch.lowNote[z] = uint8_t(z * Width(k));
    patch.highNote[z] = uint8_t(z == Zones(k) - 1 ? 127 : (z + 1) * Width(k) - 1);
    patch.outChannel[z] = uint8_t(FirstChannel(k) + z);
    patch.outPort[z] = uint8_t((z + k) % 2);
    patch.noteShift[z] = int8_t(Shift(k, z));
    patch.voice[z] = patch.volume[z] = patch.pan[z] = value;
  }
  for (int e = 0; e < 2; ++e) {
    patch.effectPort[e] = 0;
    patch.effectChannel[e] = uint8_t(14 + e);
    patch.effectVoice[e] = value;
  }
  return patch;
}

inline uint32_t Pack(uint8_t status, uint8_t data1, uint8_t data2 = 0) {
  return uint32_t(status) | uint32_t(data1) << 8 | uint32_t(data2) << 16;
}

// The i-th note of a test: a note-on on channel 1, keys 24-103 (every shift
// stays in range), the velocity counting up so neighbouring notes differ.
inline uint32_t Note(uint32_t i) { return Pack(0x90, uint8_t(24 + i % 80), uint8_t(1 + i / 80 % 127)); }

struct Destination {
  int port;
  uint32_t message;
};

// Where patch k sends a note.
inline Destination Route(int k, uint32_t note) {
  const int key = int(note >> 8 & 0x7F);
  const int z = ZoneOf(k, key);
  return {(z + k) % 2,
          Pack(uint8_t(0x90 | (FirstChannel(k) + z)), uint8_t(key + Shift(k, z)), uint8_t(note >> 16))};
}

// The patch that sends 'note' as 'message' to 'port', or -1 when none does.
inline int WholePatchOf(uint32_t note, int port, uint32_t message) {
  for (int k = 0; k < kPatches; ++k) {
    const Destination d = Route(k, note);
    if (d.port == port && d.message == message) return k;
  }
  return -1;
}

// Which note, under which patch, came out as 'message' on 'port': false
// when no whole patch sends it there (a wrong zone, port or shift).
inline bool SourceOf(int port, uint32_t message, uint32_t& note, int& patch) {
  if ((message & 0xF0) != 0x90) return false;
  const int channel = int(message & 0x0F);
  for (int k = 0; k < kPatches; ++k) {
    const int z = channel - FirstChannel(k);
    if (z < 0 || z >= Zones(k)) continue;
    const int key = int(message >> 8 & 0x7F) - Shift(k, z);
    if (key < 0 || key > 127 || ZoneOf(k, key) != z || (z + k) % 2 != port) return false;
    note = Pack(0x90, uint8_t(key), uint8_t(message >> 16));
    patch = k;
    return true;
  }
  return false;
}

// The sends a load of patch k with sends of value 'mark' makes, in order,
// as (port, message): the effect program changes, then voice, volume and
// pan of each zone.
template <typename Emit>
void SendsOfLoad(int k, uint8_t mark, Emit&& emit) {
  const auto value = uint8_t(mark & 0x7F);
  for (int e = 0; e < 2; ++e) emit(0, Pack(uint8_t(0xC0 | (14 + e)), value));
  for (int z = 0; z < Zones(k); ++z) {
    const int port = (z + k) % 2;
    const auto channel = uint8_t(FirstChannel(k) + z);
    emit(port, Pack(uint8_t(0xC0 | channel), value));
    emit(port, Pack(uint8_t(0xB0 | channel), 7, value));
    emit(port, Pack(uint8_t(0xB0 | channel), 10, value));
  }
}

}  // namespace routing
