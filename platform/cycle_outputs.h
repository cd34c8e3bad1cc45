// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs of the process cycle a backend's thread is running, for the
// sends of the input callback it calls: each output's buffer of the cycle,
// by the slot index of its handle, taken once at the cycle's start. The
// callback writes into a buffer straight away, so a send costs the buffer's
// own reservation and a few tests, not the hops through MidiOutShortMsg and
// the backend. Only the backend's process thread touches it, between the
// cycle's start and end; everywhere else t_cycleOutputs is null and a send
// goes through MidiOutShortMsg as always.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "midi_handles.h"
#include "midi_message.h"
#include "midi_system.h"

class CCycleOutputs {
 public:
  static constexpr size_t kOutputs = 32;
  // Room for an event of 'size' bytes at 'frame' in 'buffer'; null when
  // the buffer is full (jack_midi_event_reserve's form).
  using Reserve = uint8_t* (*)(void* buffer, uint32_t frame, size_t size);

  struct Output {
    void* buffer;     // null: no buffer this cycle
    uint32_t handle;  // kNoOutput while the index has no open output
    uint32_t full;    // the buffer refused a send this cycle
  };
  // WriteComplete reads handle and full as one little-endian word.
  static_assert(offsetof(Output, full) == offsetof(Output, handle) + sizeof(uint32_t));
  static_assert(std::endian::native == std::endian::little);
  // No output handle has its direction bit clear, so no handle (0 either)
  // names an empty index.
  static constexpr uint32_t kNoOutput = 1;
  static_assert((kNoOutput & kOutputHandleBit) == 0);

  CCycleOutputs(Reserve reserve, std::atomic<uint64_t>& lost) : m_reserve(reserve), m_lost(lost) { Clear(); }

  // The backend, at the cycle's start, for each output with a buffer;
  // 'index' is the handle's slot index, below kOutputs.
  void Set(size_t index, void* buffer, uint32_t handle, bool full) {
    m_outputs[index] = Output{buffer, handle != 0 ? handle : kNoOutput, full ? 1u : 0u};
  }
  void MarkFull(size_t index) { m_outputs[index].full = 1; }
  // The backend, at the cycle's end: the first 'count' outputs, all
  // that it set.
  void Clear(size_t count = kOutputs) {
    for (size_t i = 0; i < count && i < kOutputs; ++i) m_outputs[i] = Output{nullptr, kNoOutput, 0};
  }
  // The frame of the input event being handled, where sends land.
  void SetFrame(uint32_t frame) { m_frame = frame; }
  uint32_t Frame() const { return m_frame; }

  // Writes a send to an output of the cycle; false when 'handle' is none
  // of them (then the backend's own path decides). Once a buffer refused a
  // send, the rest of the cycle's sends to it are counted as lost without
  // asking again, so a flood costs next to nothing. Wait-free.
  // A handle is found by its slot index: the one it was set at, as the
  // whole handle must match. One-byte messages (none is a channel message)
  // take the backend's path too.
  __attribute__((always_inline)) bool Write(uint32_t handle, uint32_t message) {
    const int length = ShortMessageLengthOf(message);
    if (length < 2) [[unlikely]]
      return false;
    return WriteComplete(handle, message, length);
  }
  // The same for a message known to be complete, of 'length' (2 or 3) bytes.
  // The handle and the full mark are read as one word: it equals the handle
  // alone exactly when the output is the handle's and has room, so the
  // usual send makes one compare.
  __attribute__((always_inline)) bool WriteComplete(uint32_t handle, uint32_t message, int length) {
    Output& out = m_outputs[handle & (kOutputs - 1)];
    uint64_t handleAndFull;
    std::memcpy(&handleAndFull, &out.handle, sizeof handleAndFull);
    if (handleAndFull == handle) [[likely]] {
      if (uint8_t* data = m_reserve(out.buffer, m_frame, size_t(length))) [[likely]] {
        data[0] = uint8_t(message);
        data[1] = uint8_t(message >> 8);
        if (length > 2) data[2] = uint8_t(message >> 16);
        return true;
      }
      out.full = 1;
    } else if (out.handle != handle) {
      return false;
    }
    m_lost.fetch_add(1, std::memory_order_relaxed);
    return true;
  }

 private:
  std::array<Output, kOutputs> m_outputs;
  uint32_t m_frame = 0;
  Reserve m_reserve;
  std::atomic<uint64_t>& m_lost;
};

// The cycle's outputs while this thread runs a backend's process cycle,
// else null. Initial-exec: the platform's library is linked at start, never
// loaded later, so reading it is one instruction.
extern __thread CCycleOutputs* t_cycleOutputs __attribute__((tls_model("initial-exec")));

// A send from the input callback: into the cycle's buffer when a cycle
// runs on this thread and has the output, else through MidiOutShortMsg.
// 'cycle' is t_cycleOutputs, read once for many sends.
__attribute__((always_inline)) inline void SendCompleteFromCallback(CCycleOutputs* cycle, uint32_t handle,
                                                                    uint32_t message, int length) {
  if (cycle && cycle->WriteComplete(handle, message, length)) return;
  MidiOutShortMsg(handle, message);
}
__attribute__((always_inline)) inline void SendFromCallback(uint32_t handle, uint32_t message) {
  if (CCycleOutputs* cycle = t_cycleOutputs; cycle && cycle->Write(handle, message)) return;
  MidiOutShortMsg(handle, message);
}
