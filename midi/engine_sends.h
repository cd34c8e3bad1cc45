// SPDX-License-Identifier: GPL-3.0-or-later
// CEngineSends: the program's own sends (program changes, controllers, the
// panic sequence) and what the screen plays. Each message is handed whole to
// the MIDI system; the callback may send to the same ports at the same time.
// Values that would not make a valid MIDI message (a channel above 15 or a
// data byte above 127, as files may hold) are never sent; without a live
// table nothing is sent. Every send is noted for the MIDI monitor, also one
// to a port that is not open.
#pragma once

#include <cstdint>
#include <span>

#include "live_table_writer.h"

class CPortManager;

// Entries of a panic-with-notes table: port index x 16 + channel.
inline constexpr int kPanicFlagEntries = kPortIndexes * 16;

class CEngineSends {
 public:
  // 'writer' and 'ports' must outlive the sends.
  CEngineSends(CLiveTableWriter& writer, const CPortManager& ports) : m_writer(writer), m_ports(ports) {}
  CEngineSends(const CEngineSends&) = delete;
  CEngineSends& operator=(const CEngineSends&) = delete;

  // UI thread; never blocks. Program change on the filter's slot (its out
  // channel and port); nothing without a slot or for OFF.
  void SendFilterProgram(int filter, uint8_t program);
  // UI thread; never blocks. Program change on a port and channel; nothing
  // when the port is not open or for OFF.
  void SendPortProgram(int port, uint8_t channel, uint8_t program);
  // UI thread; never blocks. Control change on the filter's slot; nothing
  // without a slot or when the controller or the value is OFF.
  void SendFilterController(int filter, uint8_t controller, uint8_t value);
  // UI thread; never blocks. The panic sequence on one port and channel:
  // reset all controllers, all notes off and, with notes, a note-on with
  // velocity 0 for every key, pitch bend centre, then modulation, sustain
  // and portamento time 0.
  // False, sending nothing, when the port is not open.
  bool Panic(int port, int channel, bool withNotes);
  // UI thread; never blocks. Panic on every port and channel, with notes
  // where withNotes[port x 16 + channel] is not 0 (g_panicWithNotes); a
  // port that is not open is skipped after its first channel. Then, while
  // notes follow through, a note-off for every note still sounding where it
  // went and a release (value 0) for every pedal held where it went; the
  // record of sounding notes is emptied either way.
  void PanicAll(std::span<const int32_t, kPanicFlagEntries> withNotes);
  // UI thread; never blocks. A message played on the screen (a key of the
  // zone map): filtered through the live table on the MIDI system's input
  // thread exactly as if an input had sent it, with the input handle
  // kScreenInputHandle. False when its queue was full (counted as lost).
  bool PlayFromScreen(uint32_t message);

 private:
  void SendToPort(int port, uint32_t message);
  void ReleaseFollowedNotes();

  CLiveTableWriter& m_writer;
  const CPortManager& m_ports;
};
