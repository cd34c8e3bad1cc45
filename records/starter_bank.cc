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

// One switched-on filter: its keys (inclusive), output channel (0 = channel 1)
// and shift in semitones. Input channel 1 and output port 1, as initialised.
struct StarterFilter {
  uint8_t lowNote;
  uint8_t highNote;
  uint8_t outChannel;
  int8_t noteShift;
};

struct StarterPatch {
  const char* name;
  std::initializer_list<StarterFilter> filters;
};

const std::array<StarterPatch, 4> kStarterPatches{{
    {"Full keyboard", {{kLowestKey, kHighestKey, 0, 0}}},
    {"Split C4: bass 2, keys 1", {{kLowestKey, kB3, 1, 0}, {kC4, kHighestKey, 0, 0}}},
    {"Layer: channels 1 and 2", {{kLowestKey, kHighestKey, 0, 0}, {kLowestKey, kHighestKey, 1, 0}}},
    {"Octave up", {{kLowestKey, kHighestKey, 0, 12}}},
}};

void Apply(const StarterPatch& patch, PatchRecord& record) {
  int f = 0;
  for (const StarterFilter& filter : patch.filters) {
    record.filterOn[f] = 1;
    record.lowNote[f] = filter.lowNote;
    record.highNote[f] = filter.highNote;
    record.outChannel[f] = filter.outChannel;
    record.noteShift[f] = filter.noteShift;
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
