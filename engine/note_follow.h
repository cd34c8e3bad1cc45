// Notes and pedals that follow through a patch change: for every input
// channel and key, where its sounding note went (the ports, channels and
// shifted notes its note-on was sent to), and for every input channel and
// pedal (sustain 64, sostenuto 66, soft 67) where its press went. With the
// setting on, the callback sends a note-off, a key aftertouch and a pedal
// release there, whatever the live patch is by then.
//
// The block stands beside the live patch table, whose layout is a fixed
// format: the MIDI engine allocates it with the table, before any input
// opens, and registers it for the table (SetLiveTableCompanion), so the
// callback, which gets only the table, finds it. The callback is its only
// writer; it runs on one thread at a time (the JACK process thread, the
// ALSA input thread). The user-interface thread switches it on and off,
// empties it by raising the generation (an entry of an older generation is
// empty) and reads it for the panic. Every field is accessed with relaxed
// atomic operations of its width: wait-free, race-free.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace note_follow {

// A destination packed in 16 bits: port index, out channel, the data byte
// sent (the shifted note, or the controller number a pedal was mapped to),
// and for a note whether that slot passed key aftertouch.
constexpr uint16_t Pack(uint32_t port, uint32_t channel, uint32_t data, bool aftertouch = false) {
  return uint16_t((port & 0x0F) << 12 | (channel & 0x0F) << 8 | (aftertouch ? 0x80 : 0) | (data & 0x7F));
}
constexpr uint32_t PortOf(uint16_t target) { return target >> 12; }
constexpr uint32_t ChannelOf(uint16_t target) { return (target >> 8) & 0x0F; }
constexpr uint8_t DataOf(uint16_t target) { return uint8_t(target & 0x7F); }
constexpr bool AftertouchOf(uint16_t target) { return (target & 0x80) != 0; }

// At most this many destinations per entry: as many as slots.
inline constexpr int kTargets = 16;
inline constexpr int kChannels = 16;
inline constexpr int kKeys = 128;
inline constexpr std::array<uint8_t, 3> kPedals{64, 66, 67};

// The pedal index of a controller number, or -1.
constexpr int PedalIndex(uint8_t controller) {
  for (size_t i = 0; i < kPedals.size(); ++i)
    if (kPedals[i] == controller) return int(i);
  return -1;
}

// A pedal value of 64 or more holds the pedal down, below 64 releases it.
inline constexpr uint8_t kPedalDown = 64;

// The destinations one message was sent to, gathered on the callback's
// stack; the first 'count' are used, the rest are 0.
struct Targets {
  std::array<uint16_t, kTargets> target{};
  int count = 0;
  void Add(uint16_t t) {
    if (count < kTargets) target[size_t(count++)] = t;
  }
  bool Contains(uint16_t t) const {
    for (int i = 0; i < count; ++i)
      if (target[size_t(i)] == t) return true;
    return false;
  }
};

// One key's or one pedal's destinations, four to a word, so a press is
// written and a release read in four moves. Valid while its generation is
// the block's and its count is above 0.
inline constexpr int kTargetsPerWord = 4;
struct Entry {
  std::atomic<uint32_t> generation{0};
  std::atomic<uint8_t> count{0};
  std::array<std::atomic<uint64_t>, kTargets / kTargetsPerWord> words{};
};

class CNoteFollow {
 public:
  // --- the user-interface thread ----------------------------------------

  // Switches following on or off. On empties every entry first, so nothing
  // recorded before is followed. Wait-free.
  void SetEnabled(bool on) {
    if (on) Clear();
    m_enabled.store(on ? 1 : 0, std::memory_order_release);
  }
  // Forgets every note and pedal at once. Wait-free.
  void Clear() { m_generation.fetch_add(1, std::memory_order_acq_rel); }

  // Any thread. Wait-free.
  bool Enabled() const { return m_enabled.load(std::memory_order_acquire) != 0; }
  // Destinations that did not fit into an entry (a key played again under
  // another patch while it still sounded in many places). Any thread.
  uint64_t Overflows() const { return m_overflows.load(std::memory_order_relaxed); }

  // Calls 'visit(channel, key, target)' for every destination of every
  // sounding note, then 'visit'-like 'pedal(channel, controllerIndex,
  // target)' for every held pedal. UI thread (the panic); the callback may
  // change entries meanwhile, so a note played during the walk may or may
  // not be seen.
  template <typename NoteVisit, typename PedalVisit>
  void ForEachHeld(NoteVisit&& note, PedalVisit&& pedal) const {
    for (int c = 0; c < kChannels; ++c)
      for (int k = 0; k < kKeys; ++k)
        Visit(m_notes[size_t(c)][size_t(k)], [&](uint16_t t) { note(c, k, t); });
    for (int c = 0; c < kChannels; ++c)
      for (size_t p = 0; p < kPedals.size(); ++p)
        Visit(m_pedals[size_t(c)][p], [&](uint16_t t) { pedal(c, int(p), t); });
  }

  // --- the callback's thread ----------------------------------------------

  // Wait-free. The generation now, read once per message.
  uint32_t Generation() const { return m_generation.load(std::memory_order_acquire); }

  Entry& Note(uint8_t channel, uint8_t key) { return m_notes[channel & 0x0F][key & 0x7F]; }
  Entry& Pedal(uint8_t channel, int pedal) { return m_pedals[channel & 0x0F][size_t(pedal)]; }

  // Wait-free. The entry's destinations, when it is valid in 'generation';
  // 0 otherwise.
  static int Read(const Entry& entry, uint32_t generation, Targets& targets) {
    targets.count = 0;
    if (entry.generation.load(std::memory_order_relaxed) != generation) return 0;
    int count = entry.count.load(std::memory_order_relaxed);
    if (count > kTargets) count = kTargets;
    std::array<uint64_t, kTargets / kTargetsPerWord> words;
    for (size_t w = 0; w < words.size(); ++w) words[w] = entry.words[w].load(std::memory_order_relaxed);
    std::memcpy(targets.target.data(), words.data(), sizeof words);
    targets.count = count;
    return count;
  }

  // Wait-free. Records the destinations of a press (note-on, pedal down):
  // the new ones first, then those of the entry's earlier press that the
  // new one did not reach, so one release reaches both. A press that went
  // nowhere keeps the earlier press's destinations.
  void Press(Entry& entry, uint32_t generation, const Targets& now) {
    // The usual press: the key or pedal was up.
    if (entry.generation.load(std::memory_order_relaxed) != generation ||
        entry.count.load(std::memory_order_relaxed) == 0)
      return Write(entry, generation, now);
    Targets earlier;
    Read(entry, generation, earlier);
    Targets merged;
    for (int i = 0; i < now.count; ++i) merged.Add(now.target[size_t(i)]);
    for (int i = 0; i < earlier.count; ++i) {
      const uint16_t t = earlier.target[size_t(i)];
      if (now.Contains(t)) continue;
      if (merged.count == kTargets) {
        m_overflows.fetch_add(1, std::memory_order_relaxed);
        continue;
      }
      merged.Add(t);
    }
    Write(entry, generation, merged);
  }

  // Wait-free. The key or pedal is released: the entry is empty.
  static void Release(Entry& entry) { entry.count.store(0, std::memory_order_relaxed); }

 private:
  static void Write(Entry& entry, uint32_t generation, const Targets& targets) {
    std::array<uint64_t, kTargets / kTargetsPerWord> words;
    std::memcpy(words.data(), targets.target.data(), sizeof words);
    for (size_t w = 0; w < words.size(); ++w) entry.words[w].store(words[w], std::memory_order_relaxed);
    entry.count.store(uint8_t(targets.count), std::memory_order_relaxed);
    entry.generation.store(generation, std::memory_order_relaxed);
  }

  template <typename F>
  void Visit(const Entry& entry, F&& f) const {
    Targets targets;
    Read(entry, Generation(), targets);
    for (int i = 0; i < targets.count; ++i) f(targets.target[size_t(i)]);
  }

  std::atomic<uint32_t> m_enabled{0};
  std::atomic<uint32_t> m_generation{1};  // entries start at 0: empty
  std::atomic<uint64_t> m_overflows{0};
  std::array<std::array<Entry, kKeys>, kChannels> m_notes{};
  std::array<std::array<Entry, kPedals.size()>, kChannels> m_pedals{};
};

}  // namespace note_follow

using note_follow::CNoteFollow;
