// SPDX-License-Identifier: GPL-3.0-or-later
// The keys held on the keyboard, for the zone map's lights: while recording
// runs, the input callback sets a key's bit on a note-on and clears it on a
// note-off (any channel, any input); while the window watches, the first
// change after it last looked posts it WM_PLAYED_KEYS once. Inside a
// backend's cycle (CPlayedKeysCycle: JACK hands over a cycle's input at
// once) the keys are compared once at the cycle's end with what the window
// last took, and only a difference posts: a stream of short notes that are
// all up again by the cycle's end wakes nobody. So the
// user-interface thread wakes at most once per look however dense the
// playing, never while nothing changes and never while the window is
// hidden, and what it finds when it is shown again is exact. The real-time
// side pays one relaxed load per message while nothing is recorded.
#pragma once

#include <bitset>
#include <cstdint>

#include "window_messages.h"

inline constexpr uint32_t WM_PLAYED_KEYS = WM_USER + 0x31;

// UI thread. Recording starts with the window to tell of changes, or
// stops (0; the keys recorded so far stay as they were).
void SetPlayedKeysWindow(uint32_t window);
// UI thread. Whether the window is told of changes.
void WatchPlayedKeys(bool on);

// Any thread; wait-free. Notes a message that came in (a note-on or
// note-off changes its key; anything else nothing). Call only while
// MidiTrafficWanted() has kTrafficKeys.
void NotePlayedKey(uint32_t message);

// The real-time thread of a backend that hands over input in cycles, for
// one cycle: the changes of the cycle post (as NotePlayedKey would) only
// at its end, and only when the keys then differ from what the window last
// took. Wait-free.
class CPlayedKeysCycle {
 public:
  CPlayedKeysCycle();
  ~CPlayedKeysCycle();
  CPlayedKeysCycle(const CPlayedKeysCycle&) = delete;
  CPlayedKeysCycle& operator=(const CPlayedKeysCycle&) = delete;
};

// UI thread. The keys held now; while watched, the next change posts the
// window again.
std::bitset<128> TakePlayedKeys();

// Any thread. The posts made since the process started (one per look at
// most), for tests.
uint64_t PlayedKeysPosts();
