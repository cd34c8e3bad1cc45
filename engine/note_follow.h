// SPDX-License-Identifier: GPL-3.0-or-later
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
// empty), and for the panic takes the entries one by one (each one's count
// exchanged for 0), so a press noted after the panic took its entry keeps
// its record. Every field is accessed with atomic operations of its width
// (relaxed, but for an entry's count: released by its writer, acquired by
// the panic): wait-free, race-free.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace note_follow {

// A destination packed in 16 bits laid out like the low half of the short
// message sent there, so a send notes it and a release rebuilds its message
// in one mask each: out channel in bits 0-3, port index in bits 4-7 (where
// the message has its type), the data byte sent (the shifted note, or the
// controller number a pedal was mapped to) in bits 8-14, and in bit 15 (a
// data byte's top bit, always clear) whether the slot passed key aftertouch.
inline constexpr uint32_t kTargetMessageBits = 0x7F0F;
constexpr uint16_t Pack(uint32_t port, uint32_t channel, uint32_t data, bool aftertouch = false) {
  return uint16_t((aftertouch ? 0x8000 : 0) | (data & 0x7F) << 8 | (port & 0x0F) << 4 | (channel & 0x0F));
}
// The destination of 'message' (a valid short message) sent to 'port'.
constexpr uint16_t TargetOfSent(uint32_t port, uint32_t message, bool aftertouch) {
  return uint16_t((message & kTargetMessageBits) | (port & 0x0F) << 4 | (aftertouch ? 0x8000 : 0));
}
// The message of status type 'type' (0x80, 0xA0, 0xB0) and second data byte
// 'data2' for a destination.
constexpr uint32_t MessageTo(uint16_t target, uint32_t type, uint32_t data2) {
  return (target & kTargetMessageBits) | type | data2 << 16;
}
constexpr uint32_t PortOf(uint16_t target) { return (target >> 4) & 0x0F; }
constexpr uint32_t ChannelOf(uint16_t target) { return target & 0x0F; }
constexpr uint8_t DataOf(uint16_t target) { return uint8_t((target >> 8) & 0x7F); }
constexpr bool AftertouchOf(uint16_t target) { return (target & 0x8000) != 0; }
static_assert(TargetOfSent(5, 0x00643C93u, true) == Pack(5, 3, 0x3C, true));
static_assert(MessageTo(Pack(5, 3, 0x3C, true), 0x80, 0x40) == 0x00403C83u);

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

// One key's or one pedal's destinations: valid while its generation is the
// block's and its count is above 0. A press that finds its entry empty (the
// usual case) writes each destination straight into it as the send is
// made; one that finds it held gathers its own in an entry on the stack and
// merges the two. A release sends from the entry itself. So nothing is
// copied, and no narrow store is read back wide, which would stall.
struct Entry {
  std::atomic<uint32_t> generation{0};
  std::atomic<uint8_t> count{0};
  std::array<std::atomic<uint16_t>, kTargets> targets{};

  uint16_t operator[](int i) const { return targets[size_t(i)].load(std::memory_order_relaxed); }
  __attribute__((always_inline)) int Count() const {
    const int n = count.load(std::memory_order_relaxed);
    return n > kTargets ? kTargets : n;
  }
  // The destinations held in 'generation': the count, or 0.
  __attribute__((always_inline)) int HeldIn(uint32_t generation) const {
    return this->generation.load(std::memory_order_relaxed) == generation ? Count() : 0;
  }
  bool Contains(int n, uint16_t t) const {
    for (int i = 0; i < n; ++i)
      if ((*this)[i] == t) return true;
    return false;
  }
};

// Writes a press's destinations into an entry in the order they are sent;
// Finish makes them the entry's, valid in 'generation'. Beyond kTargets
// nothing is written.
class CTargetWriter {
 public:
  CTargetWriter(Entry& entry, uint32_t generation) : m_entry(entry), m_generation(generation) {}
  __attribute__((always_inline)) void Add(uint16_t t) {
    if (m_count < kTargets) m_entry.targets[size_t(m_count++)].store(t, std::memory_order_relaxed);
  }
  int Count() const { return m_count; }
  // The count last, released: whoever acquires it sees the destinations
  // and the generation written before it.
  __attribute__((always_inline)) void Finish() {
    m_entry.generation.store(m_generation, std::memory_order_relaxed);
    m_entry.count.store(uint8_t(m_count), std::memory_order_release);
  }

 private:
  Entry& m_entry;
  uint32_t m_generation;
  int m_count = 0;
};

// A press's destinations gathered aside while its entry is held: only the
// callback's thread sees them, so they are plain values, and only the
// first Count() are ever written or read. Adds like a CTargetWriter.
class CLocalTargets {
 public:
  void Reset() { m_count = 0; }
  __attribute__((always_inline)) void Add(uint16_t t) {
    if (m_count < kTargets) m_targets[size_t(m_count++)] = t;
  }
  void Finish() {}
  int Count() const { return m_count; }
  uint16_t operator[](int i) const { return m_targets[size_t(i)]; }
  bool Contains(int n, uint16_t t) const {
    for (int i = 0; i < n; ++i)
      if (m_targets[size_t(i)] == t) return true;
    return false;
  }

 private:
  std::array<uint16_t, kTargets> m_targets;
  int m_count = 0;
};

// A press's destinations while its entry is held, compared as they come
// with the ones the entry holds: a key pressed again under the same patch
// (the usual case) reaches the same places in the same order, and then
// nothing is written anywhere. From the first that differs on, they are
// gathered aside (the equal ones before it first) for the merge. Adds like
// a CTargetWriter; the callback's thread only.
class CMatchingTargets {
 public:
  CMatchingTargets(const Entry& entry, int held, CLocalTargets& aside)
      : m_entry(entry), m_held(held), m_aside(aside) {}
  __attribute__((always_inline)) void Add(uint16_t t) {
    if (m_same) {
      if (m_count < m_held && m_entry[m_count] == t) {
        ++m_count;
        return;
      }
      Diverge();
    }
    m_aside.Add(t);
  }
  void Finish() {}
  // The press reached exactly the places held, in their order.
  bool Same() const { return m_same && m_count == m_held; }
  // Every destination of the press, in order.
  const CLocalTargets& All() {
    if (m_same) Diverge();
    return m_aside;
  }

 private:
  void Diverge() {
    m_aside.Reset();
    for (int i = 0; i < m_count; ++i) m_aside.Add(m_entry[i]);
    m_same = false;
  }

  const Entry& m_entry;
  const int m_held;
  CLocalTargets& m_aside;
  int m_count = 0;
  bool m_same = true;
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

  // Calls 'note(channel, key, target)' for every destination of every
  // sounding note, then 'pedal(channel, pedalIndex, target)' for every
  // held pedal, and leaves the entries as they are. Any thread that is not
  // the callback's; the callback may change entries meanwhile, so a note
  // played during the walk may or may not be seen.
  template <typename NoteVisit, typename PedalVisit>
  void ForEachHeld(NoteVisit&& note, PedalVisit&& pedal) const {
    const uint32_t generation = Generation();
    for (int c = 0; c < kChannels; ++c)
      for (int k = 0; k < kKeys; ++k) {
        const Entry& entry = m_notes[size_t(c)][size_t(k)];
        for (int i = 0, n = entry.HeldIn(generation); i < n; ++i) note(c, k, entry[i]);
      }
    for (int c = 0; c < kChannels; ++c)
      for (size_t p = 0; p < kPedals.size(); ++p) {
        const Entry& entry = m_pedals[size_t(c)][p];
        for (int i = 0, n = entry.HeldIn(generation); i < n; ++i) pedal(c, int(p), entry[i]);
      }
  }

  // The panic: calls 'note(channel, key, target)' for every destination of
  // every sounding note, then 'pedal(channel, pedalIndex, target)' for every
  // held pedal, and empties each entry in the same step as it takes it
  // (its count exchanged for 0). A press the callback notes into an entry
  // the pass has taken already stays recorded, so its release still goes
  // where it was played; one noted into an entry the pass has yet to reach
  // is released by the pass. UI thread; wait-free.
  template <typename NoteVisit, typename PedalVisit>
  void ReleaseHeld(NoteVisit&& note, PedalVisit&& pedal) {
    const uint32_t generation = Generation();
    for (int c = 0; c < kChannels; ++c)
      for (int k = 0; k < kKeys; ++k)
        Take(m_notes[size_t(c)][size_t(k)], generation, [&](uint16_t t) { note(c, k, t); });
    for (int c = 0; c < kChannels; ++c)
      for (size_t p = 0; p < kPedals.size(); ++p)
        Take(m_pedals[size_t(c)][p], generation, [&](uint16_t t) { pedal(c, int(p), t); });
  }

  // --- the callback's thread ----------------------------------------------

  // Wait-free. The generation now, read once per message.
  uint32_t Generation() const { return m_generation.load(std::memory_order_acquire); }

  Entry& Note(uint8_t channel, uint8_t key) { return m_notes[channel & 0x0F][key & 0x7F]; }
  // Wait-free. Emptied, the place where a press into a held entry gathers
  // its destinations: kept here rather than on the callback's stack, whose
  // frame then needs no guard of an array (the callback runs on one thread
  // at a time and never twice at once).
  CLocalTargets& Aside() {
    m_aside.Reset();
    return m_aside;
  }
  Entry& Pedal(uint8_t channel, int pedal) { return m_pedals[channel & 0x0F][size_t(pedal)]; }

  // Wait-free. A press of an entry that is held: the new destinations
  // 'now' first, then those of the earlier press that the new one did not
  // reach, so one release reaches both. A press that went nowhere keeps the
  // earlier press's destinations.
  template <typename Targets>
  __attribute__((always_inline)) void Merge(Entry& entry, uint32_t generation, const Targets& now) {
    const int n = now.Count();
    // The same destinations again (a key pressed again under the same
    // patch): the merge would write back what the entry holds.
    if (n == entry.HeldIn(generation) && Same(entry, now, n)) return;
    MergeOther(entry, generation, now, n);
  }
  // Wait-free. The same for a press compared as it went, into an entry that
  // held 'held' destinations when it began; a panic may have taken the
  // entry meanwhile, and then the press is noted as into an empty one.
  __attribute__((always_inline)) void MergeMatched(Entry& entry, uint32_t generation, CMatchingTargets& now,
                                                   int held) {
    if (now.Same() && entry.HeldIn(generation) == held) return;
    const CLocalTargets& all = now.All();
    MergeOther(entry, generation, all, all.Count());
  }
  template <typename Targets>
  __attribute__((noinline)) void MergeOther(Entry& entry, uint32_t generation, const Targets& now, int n) {
    Entry merged;
    CTargetWriter writer(merged, generation);
    for (int i = 0; i < n; ++i) writer.Add(now[i]);
    for (int i = 0, earlier = entry.HeldIn(generation); i < earlier; ++i) {
      const uint16_t t = entry[i];
      if (now.Contains(n, t)) continue;
      if (writer.Count() == kTargets)
        m_overflows.fetch_add(1, std::memory_order_relaxed);
      else
        writer.Add(t);
    }
    CTargetWriter into(entry, generation);
    for (int i = 0; i < writer.Count(); ++i) into.Add(merged[i]);
    into.Finish();
  }

  template <typename Targets>
  __attribute__((always_inline)) static bool Same(const Entry& a, const Targets& b, int n) {
    for (int i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  // Wait-free. The key or pedal is released: the entry is empty.
  static void Release(Entry& entry) { entry.count.store(0, std::memory_order_relaxed); }

 private:
  // An entry emptied and its destinations of 'generation' visited, in one
  // step against the callback.
  template <typename Visit>
  static void Take(Entry& entry, uint32_t generation, Visit&& visit) {
    if (entry.count.load(std::memory_order_relaxed) == 0) return;  // the usual case: nothing to take
    const int taken = std::min<int>(entry.count.exchange(0, std::memory_order_acq_rel), kTargets);
    if (entry.generation.load(std::memory_order_relaxed) != generation) return;
    for (int i = 0; i < taken; ++i) visit(entry[i]);
  }

  std::atomic<uint32_t> m_enabled{0};
  std::atomic<uint32_t> m_generation{1};  // entries start at 0: empty
  std::atomic<uint64_t> m_overflows{0};
  std::array<std::array<Entry, kKeys>, kChannels> m_notes{};
  std::array<std::array<Entry, kPedals.size()>, kChannels> m_pedals{};
  CLocalTargets m_aside{};  // the callback's thread only
};

}  // namespace note_follow

using note_follow::CNoteFollow;
