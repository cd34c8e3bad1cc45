// SPDX-License-Identifier: GPL-3.0-or-later
#include "starter_bank.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Key numbers: middle C = C4 = key 60.
constexpr uint8_t kLowestKey = 0;     // C-1
constexpr uint8_t kHighestKey = 127;  // G9
constexpr uint8_t kB3 = 59;
constexpr uint8_t kC4 = 60;

// General MIDI programs (0-based), so the examples sound right on a GM synth.
constexpr uint8_t kPiano = 0;        // Acoustic Grand Piano
constexpr uint8_t kFingerBass = 33;  // Electric Bass (finger)
constexpr uint8_t kStrings = 48;     // String Ensemble 1

// One switched-on filter: its keys (inclusive), output channel (0 = channel 1),
// shift in semitones and the program it sends when the patch starts. Input
// channel 1 and output port 1, as initialised.
struct StarterFilter {
  uint8_t lowNote;
  uint8_t highNote;
  uint8_t outChannel;
  int8_t noteShift;
  uint8_t voice;
};

struct StarterPatch {
  const char* name;
  std::initializer_list<StarterFilter> filters;
};

const std::array<StarterPatch, 4> kStarterPatches{{
    {"Full keyboard", {{kLowestKey, kHighestKey, 0, 0, kPiano}}},
    {"Split C4: bass 2, piano 1", {{kLowestKey, kB3, 1, 0, kFingerBass}, {kC4, kHighestKey, 0, 0, kPiano}}},
    {"Layer: piano 1, strings 2",
     {{kLowestKey, kHighestKey, 0, 0, kPiano}, {kLowestKey, kHighestKey, 1, 0, kStrings}}},
    {"Octave up", {{kLowestKey, kHighestKey, 0, 12, kPiano}}},
}};

void Apply(const StarterPatch& patch, PatchRecord& record) {
  int f = 0;
  for (const StarterFilter& filter : patch.filters) {
    record.filterOn[f] = 1;
    record.lowNote[f] = filter.lowNote;
    record.highNote[f] = filter.highNote;
    record.outChannel[f] = filter.outChannel;
    record.noteShift[f] = filter.noteShift;
    record.voice[f] = filter.voice;
    ++f;
  }
  // The whole field, so no byte of the initial name is left after the zero.
  std::memset(record.name, 0, sizeof record.name);
  std::snprintf(record.name, sizeof record.name, "%s", patch.name);
}

}  // namespace

void MakeStarterBank(const PatchPointers& records) {
  for (int i = 0; i < kPatches; ++i) InitPatch(*records[i], i);
  for (size_t i = 0; i < kStarterPatches.size(); ++i) Apply(kStarterPatches[i], *records[i]);
}
