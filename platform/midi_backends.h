// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of MIDI backend KORU has, in one table: the id (KORU_MIDI's
// value and CMidiSystem::Name()), the name musicians know it by (the status
// bar's), and whether and in which order the start finds it on its own.
// A new backend is its file, one row here and its contract-test parameter.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "midi_system.h"

struct MidiBackendKind {
  std::string_view id;
  std::string_view shown;
  bool detected;  // tried at the start, in table order, when KORU_MIDI names none
  // Null with 'error' set when the backend cannot start.
  std::unique_ptr<CMidiSystem> (*create)(std::string& error);
};

// Detection order: ALSA when the sequencer exists, else JACK when a server
// answers; the loopback only when asked for (or as the empty fallback).
inline constexpr std::array<MidiBackendKind, 3> kMidiBackends{{
    {"alsa", "ALSA", true, &CreateAlsaMidiSystem},
    {"jack", "JACK", true, &CreateJackMidiSystem},
    {"loopback", "Loopback", false, [](std::string&) { return CreateLoopbackMidiSystem(); }},
}};

// The row of an id, or null. Any thread.
constexpr const MidiBackendKind* FindMidiBackend(std::string_view id) {
  for (const MidiBackendKind& kind : kMidiBackends)
    if (kind.id == id) return &kind;
  return nullptr;
}

constexpr bool MidiBackendIdsAreUnique() {
  for (size_t i = 0; i < kMidiBackends.size(); ++i)
    for (size_t j = i + 1; j < kMidiBackends.size(); ++j)
      if (kMidiBackends[i].id == kMidiBackends[j].id) return false;
  return true;
}
static_assert(MidiBackendIdsAreUnique(), "KORU_MIDI names one backend");

// The ids for a message: "alsa, jack or loopback".
std::string MidiBackendIdList();
