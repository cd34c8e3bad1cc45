// SPDX-License-Identifier: GPL-3.0-or-later
// How much of a burst an ALSA output's receivers can take now. The
// sequencer gives a sender of direct events no back-pressure: a receiver
// whose input pool is full refuses the event, and at its next read the
// kernel throws away everything that waits for it. So a burst is handed
// on only as fast as the receivers take it:
// - a client of a program: while its input pool has room, less a reserve
//   kept for the notes being played;
// - a hardware port (or one like it, behind a rawmidi buffer): no faster than MIDI's 31,250 baud drains the
// kernel's
//   4 KB rawmidi buffer, less a reserve;
// - a port of the kernel that passes events on (Midi Through, a virtual
//   port): as fast as the program clients reading from it take them.
// UI or feeder thread, under the held sends' lock.
#pragma once

#include <alsa/asoundlib.h>

#include <chrono>
#include <cstddef>

class CAlsaPace {
 public:
  static constexpr int kReserveEvents = 64;  // at most a quarter of the pool
  static constexpr double kWireBytesPerSecond = 31250.0 / 10;
  static constexpr int kWireBuffer = 4096;
  static constexpr int kWireReserve = 256;
  static constexpr size_t kUnlimited = size_t(1) << 20;

  // The port the output is connected to; Clear: connected to none.
  void Target(const snd_seq_addr_t& to) {
    m_to = to;
    m_connected = true;
  }
  void Clear() { m_connected = false; }
  // Messages the receivers take now.
  size_t Room(snd_seq_t* sequencer, int fd);
  // A message of 'bytes' bytes went out.
  void Sent(int bytes);

 private:
  size_t ClientRoom(int fd, int client) const;
  size_t WireRoom();

  snd_seq_addr_t m_to{};
  bool m_connected = false;
  bool m_wire = false;  // the target is a hardware port
  std::chrono::steady_clock::time_point m_wireFreeAt{};
};
