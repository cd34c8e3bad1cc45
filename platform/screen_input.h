// SPDX-License-Identifier: GPL-3.0-or-later
// Messages played on the screen (the zone map's keys), handed to the live
// input callback on the MIDI system's own input thread as if an input had
// sent them: the same filtering, the same record of sounding notes, the
// same monitor record. One process-wide queue: a lock-free ring with one
// producer, the user-interface thread, and one consumer, the active
// backend's input thread (the JACK process thread at the start of each
// cycle, the ALSA input thread when woken, the caller itself for the
// loopback). A full ring refuses the message and counts it.
#pragma once

#include <atomic>
#include <cstdint>

#include "midi_system.h"
#include "spsc_ring.h"

// The input handle the callback and the monitor see for a message from the
// screen. No backend hands it out: serial 0 is never given, and no backend
// has a slot 127.
inline constexpr uint32_t kScreenInputHandle = 0x7F;

class CScreenInput {
 public:
  static constexpr size_t kCapacity = 1024;

  // UI thread. The callback and its instance (the live table) that messages
  // from the screen go to; a null callback takes none. Setting returns once
  // no delivery to the old target runs (at most one message's filtering,
  // with a limit in case the input thread died).
  void SetTarget(MidiInProc callback, uintptr_t instance);
  bool HasTarget() const { return m_callback.load(std::memory_order_acquire) != nullptr; }

  // UI thread; wait-free. Queues a message; false (and counted) when the
  // ring is full or nobody takes it. The caller then tells the backend
  // (CMidiSystem::ScreenInputQueued).
  bool Queue(uint32_t message);

  // The backend's input thread; wait-free. Hands the oldest message to the
  // target; false when none waits. Call inside the live load gate.
  bool DeliverOne();
  // Whether a message waits. Input thread.
  bool Pending() const { return m_ring.Front() != nullptr; }

  // Any thread: messages refused since the process started.
  uint64_t Losses() const { return m_losses.load(std::memory_order_relaxed); }

 private:
  CSpscRing<uint32_t> m_ring{kCapacity};
  std::atomic<MidiInProc> m_callback{nullptr};
  std::atomic<uintptr_t> m_instance{0};
  std::atomic<bool> m_delivering{false};
  std::atomic<uint64_t> m_losses{0};
};

// The process's one queue.
CScreenInput& ScreenInput();
