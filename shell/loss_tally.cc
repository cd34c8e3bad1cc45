// SPDX-License-Identifier: GPL-3.0-or-later
#include "loss_tally.h"

#include "midi_system.h"
#include "note_follow.h"
#include "screen_input.h"
#include "window_messages.h"

namespace {

// Each kind of the MIDI system: its counter and what the tool tip calls it.
struct MidiKind {
  // A pointer to member, so that Read can take each counter out of one MidiLossCounts by walking
  // the table.
  uint64_t MidiLossCounts::*counter;
  const char* text;
};
// The position in this table is the kind's number, from 0 to kFollowKind - 1. An entry too few
// would still compile, leaving a null member pointer that Read would go through.
constexpr std::array<MidiKind, CLossTally::kFollowKind> kMidiKinds{{
    {&MidiLossCounts::inputOverflows,
     "input events beyond what a JACK cycle or the ALSA input pool can hold"},
    {&MidiLossCounts::malformedInputs, "input messages cut short or without status"},
    {&MidiLossCounts::callbackOverflows, "sends beyond what a JACK cycle can carry"},
    {&MidiLossCounts::fullQueueSends, "sends dropped: output queue full"},
    {&MidiLossCounts::invalidSends, "sends that were no complete MIDI message"},
    {&MidiLossCounts::refusedSends, "sends the ALSA sequencer refused"},
    {&MidiLossCounts::serverStopSends, "sends made while the JACK server was stopped"},
    {&MidiLossCounts::keptInputLosses, "input messages during patch loads beyond what KORU keeps"},
    {&MidiLossCounts::xruns, "JACK periods that overran (xruns): messages may be lost or doubled"},
}};

}  // namespace

// The three last kinds lie beyond the table's end, so they must be answered before it is indexed.
const char* CLossTally::KindText(int kind) {
  if (kind == kFollowKind)
    return "note-offs and pedal releases not sent where played: a key held in more than 16 places";
  if (kind == kWindowKind) return "notifications dropped: window-message queue full";
  if (kind == kScreenKind) return "notes played on the screen dropped: their queue was full";
  return kMidiKinds[size_t(kind)].text;
}

bool CLossTally::CountsMessages(int kind) {
  // The first test also keeps the index inside the table. The xruns are recognised by their
  // counter, so moving their entry does not break this.
  return kind >= kFollowKind || kMidiKinds[size_t(kind)].counter != &MidiLossCounts::xruns;
}

CLossTally::Counts CLossTally::Read() const {
  const MidiLossCounts midi = MidiSystem().LossCounts();
  Counts counts{};
  for (size_t i = 0; i < kMidiKinds.size(); ++i) counts[i] = midi.*kMidiKinds[i].counter;
  // Without a record of followed notes this kind stays 0.
  counts[kFollowKind] = m_follow ? m_follow->Overflows() : 0;
  counts[kWindowKind] = DroppedWindowMessages();
  counts[kScreenKind] = ScreenInput().Losses();
  return counts;
}

uint64_t CLossTally::MidiMessages(const Counts& counts) {
  uint64_t total = 0;
  // For example, 2 input overflows, 3 xruns, 4 dropped window messages and 1 lost screen note give
  // 2 + 1 = 3.
  for (int kind = 0; kind < kKinds; ++kind)
    if (kind != kWindowKind && CountsMessages(kind)) total += counts[size_t(kind)];
  return total;
}
