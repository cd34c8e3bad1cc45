// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice_names.h"

#include <string>

#include "general_midi.h"
#include "private_profile.h"

// Stores the voice-name sets and turns a program number into the text shown for a port and
// channel. LoadInstrumentLists must run before LoadVoiceNames, which takes the list count and the
// section names from the titles it read. GetVoiceName then picks the set through g_voiceSetIndex
// and falls back to plain numbers, and FillVoiceCombo builds its list from it.
std::array<int32_t, kConfigEntries> g_voiceSetIndex{};
std::array<std::string, kVoiceSetTitles> g_voiceSetTitles{};
int g_instrumentListCount = 0;
std::vector<std::string> g_voiceNames;

namespace {
constexpr const char* kInstrumentListSection = "Instrument List";
constexpr const char* kOff = "OFF";
}  // namespace

void LoadInstrumentLists(const CPrivateProfile& profile) {
  g_voiceSetTitles.fill({});
  g_voiceSetTitles[0] = "0 - 127";
  g_voiceSetTitles[1] = "1 - 128";
  int n = 0;
  for (; n < kMaxInstrumentLists; ++n) {
    std::string title = profile.GetString(kInstrumentListSection, std::to_string(n), "");
    // The lists have to be numbered without a gap: with keys 0, 1 and 3 present, n stops at 2 and
    // key 3 is not read.
    if (title.empty()) break;
    g_voiceSetTitles[2 + n] = std::move(title);
  }
  g_instrumentListCount = n;
}

bool LoadVoiceNames(const CPrivateProfile& profile) {
  g_voiceNames.clear();
  // One flat block of 128 names per list: program 5 of list 1 is at 1 x 128 + 5 = 133.
  g_voiceNames.resize(size_t(g_instrumentListCount) * kPrograms);
  for (int k = 0; k < g_instrumentListCount; ++k) {
    const std::string& section = g_voiceSetTitles[2 + k];
    for (int v = 0; v < kPrograms; ++v) {
      const std::string number = std::to_string(v);
      g_voiceNames[size_t(k) * kPrograms + v] = profile.GetString(section, number, number);
    }
  }
  return true;
}

void FreeVoiceNames() {
  g_voiceNames.clear();
  // clear alone keeps the capacity; this asks for the memory to be given back.
  g_voiceNames.shrink_to_fit();
}

std::string GetVoiceName(int voice, int channel, int port) {
  const int entry = ConfigEntry(port, channel);
  // A port and channel without a config entry get set 0, plain numbers from 0.
  const int32_t set = entry < 0 ? 0 : g_voiceSetIndex[entry];
  const bool listed = voice >= 0 && voice < kPrograms;
  // Counts from 1, so program 0 reads "1".
  if (set == 1) return std::to_string(voice + 1);
  if (set == kGeneralMidiSet && listed) return std::string(kGeneralMidiNames[size_t(voice)]);
  // Only a set that is loaded names programs; g_voiceNames may have been
  // freed already at exit. The set comes from koru.cfg, so it is checked
  // before any arithmetic on it.
  if (!listed || set < 2 || set >= g_instrumentListCount + 2) return std::to_string(voice);
  // Set 3 is instrument list 1, so its program 10 is at 1 x 128 + 10 = 138.
  const size_t index = size_t(set - 2) * kPrograms + size_t(voice);
  return index < g_voiceNames.size() ? g_voiceNames[index] : std::to_string(voice);
}

std::vector<int32_t> VoiceSetsInListOrder() {
  std::vector<int32_t> sets{0, 1, kGeneralMidiSet};
  for (int k = 0; k < g_instrumentListCount && k < kMaxInstrumentLists; ++k) sets.push_back(2 + k);
  return sets;
}

std::string VoiceSetTitle(int32_t set) {
  if (set == kGeneralMidiSet) return kGeneralMidiTitle;
  if (set >= 0 && set < kVoiceSetTitles) return g_voiceSetTitles[size_t(set)];
  return {};
}

std::vector<std::string> FillVoiceCombo(int channel, int port) {
  std::vector<std::string> items;
  items.reserve(kVoiceComboItems);
  items.emplace_back(kOff);
  // OFF takes position 0, which moves program v to position v + 1.
  for (int v = 0; v < kPrograms; ++v) items.push_back(GetVoiceName(v, channel, port));
  return items;
}
