// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA backend's sends, as direct (unqueued) events on the non-blocking
// sequencer handle. The input callback's sends (the notes being played) go
// out at once and never wait behind a burst: the receivers' reserve is kept
// for them. Any other send (patch loads, panics, resends to a device that
// came back) goes out at once while its receivers have room and none of its
// output are held; else it is held (held_sends.h) and the feeder hands the
// held ones on, in order, as fast as the receivers take them (alsa_pace.h),
// looking every tick.
#pragma once

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "alsa_slot.h"
#include "held_sends.h"

class CAlsaSends {
 public:
  // Sends held beyond what the receivers can take, all outputs together.
  static constexpr size_t kHeldCapacity = 1 << 20;

  // 'outputs': the backend's output slots, 'count' of them, which outlive
  // this part.
  CAlsaSends(snd_seq_t* sequencer, CAlsaSlot* outputs, size_t count);

  // Sends 'message' to output 'output' under its 'handle'. 'now': from the
  // input thread, written at once; never blocks. Otherwise from the UI
  // thread: takes a lock that only the feeder of the held sends shares.
  void Send(size_t output, uint32_t handle, uint32_t message, bool now);
  // The port an output's sends go to now (none: null). UI thread.
  void PaceTo(size_t output, const snd_seq_addr_t* to);
  // Drops an output's held sends (its port closed). UI thread.
  void Drop(size_t output) { m_held.Drop(output); }
  // Ends the feeder.
  void Stop() { m_held.Stop(); }

  // Counters, any thread: sends the sequencer refused (for instance a
  // receiver whose pool was full); sends that were no complete message the
  // sequencer has an event for; sends beyond kHeldCapacity.
  uint64_t Refused() const { return m_refused.load(std::memory_order_relaxed); }
  uint64_t Invalid() const { return m_invalid.load(std::memory_order_relaxed); }
  uint64_t FullHeld() const { return m_fullHeld.load(std::memory_order_relaxed); }
  // Sends held now.
  size_t Held() { return m_held.Count(); }

 private:
  void Write(const CAlsaSlot& slot, snd_seq_event_t& event);
  CHeldSends::Pass PassOn(size_t output, const CHeldSends::Send& send);

  snd_seq_t* m_sequencer;
  int m_sequencerFd = -1;
  CAlsaSlot* m_outputs;
  std::atomic<uint64_t> m_refused{0};
  std::atomic<uint64_t> m_invalid{0};
  std::atomic<uint64_t> m_fullHeld{0};
  CHeldSends m_held;  // last: its feeder stops before the rest goes
};
