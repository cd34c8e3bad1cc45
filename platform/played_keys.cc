// SPDX-License-Identifier: GPL-3.0-or-later
#include "played_keys.h"

#include <array>
#include <atomic>

#include "midi_message.h"
#include "midi_traffic.h"

namespace {

std::array<std::atomic<uint64_t>, 2> g_keys{};
std::atomic<uint32_t> g_window{0};
bool g_watched = false;  // UI thread
// Set when the window looked; the change that finds it set posts.
std::atomic<bool> g_armed{false};
std::atomic<uint64_t> g_posts{0};
// The keys as the window last took them; compared at a cycle's end.
std::array<std::atomic<uint64_t>, 2> g_taken{};
// Inside a CPlayedKeysCycle: changes wait for its end. Initial-exec: the
// library is linked at start, never loaded later.
thread_local bool t_inCycle __attribute__((tls_model("initial-exec"))) = false;

// Posts the window once, when armed. Any thread; wait-free.
void PostOnce() {
  if (!g_armed.load(std::memory_order_seq_cst) || !g_armed.exchange(false, std::memory_order_seq_cst)) return;
  // A full queue: the next change tries again.
  if (PostMessage(g_window.load(std::memory_order_relaxed), WM_PLAYED_KEYS, 0, 0))
    g_posts.fetch_add(1, std::memory_order_relaxed);
  else
    g_armed.store(true, std::memory_order_seq_cst);
}

}  // namespace

CPlayedKeysCycle::CPlayedKeysCycle() { t_inCycle = true; }

// Compared every cycle while armed, not only after a change: a look that
// raced with the cycle's changes is caught up by the next cycle.
CPlayedKeysCycle::~CPlayedKeysCycle() {
  t_inCycle = false;
  if (!g_armed.load(std::memory_order_relaxed)) return;
  for (size_t w = 0; w < g_keys.size(); ++w) {
    if (g_keys[w].load(std::memory_order_seq_cst) != g_taken[w].load(std::memory_order_seq_cst)) {
      PostOnce();
      return;
    }
  }
}

void SetPlayedKeysWindow(uint32_t window) {
  g_window.store(window, std::memory_order_relaxed);
  if (window == 0) WatchPlayedKeys(false);
  SetMidiTrafficWanted(kTrafficKeys, window != 0);
}

void WatchPlayedKeys(bool on) {
  g_watched = on && g_window.load(std::memory_order_relaxed) != 0;
  g_armed.store(g_watched, std::memory_order_seq_cst);
}

void NotePlayedKey(uint32_t message) {
  const uint32_t type = message & MidiStatus::kTypeMask;
  if (type != MidiStatus::kNoteOn && type != MidiStatus::kNoteOff) return;
  const uint32_t key = message >> 8 & 0x7F;
  const bool down = type == MidiStatus::kNoteOn && (message >> 16 & 0x7F) != 0;
  std::atomic<uint64_t>& word = g_keys[key >> 6];
  const uint64_t bit = uint64_t(1) << (key & 63);
  if (((word.load(std::memory_order_relaxed) & bit) != 0) == down) return;
  // Sequentially consistent with the look's arming: either this change
  // finds the window armed and posts, or the look after the arming sees it.
  if (down)
    word.fetch_or(bit, std::memory_order_seq_cst);
  else
    word.fetch_and(~bit, std::memory_order_seq_cst);
  if (!t_inCycle) PostOnce();
}

std::bitset<128> TakePlayedKeys() {
  g_armed.store(g_watched, std::memory_order_seq_cst);
  std::bitset<128> keys;
  for (size_t w = 0; w < g_keys.size(); ++w) {
    const uint64_t bits = g_keys[w].load(std::memory_order_seq_cst);
    g_taken[w].store(bits, std::memory_order_seq_cst);
    for (size_t b = 0; b < 64; ++b)
      if (bits >> b & 1) keys.set(w * 64 + b);
  }
  return keys;
}

uint64_t PlayedKeysPosts() { return g_posts.load(std::memory_order_relaxed); }
