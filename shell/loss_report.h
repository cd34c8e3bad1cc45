// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's lost-message pane shows, for the run without a window: a
// line on standard error whenever more messages were lost than at the last
// look (the MIDI system's counters, the releases the record of followed
// notes could not note, and the window-message queue's), so a stage box's
// journal tells when and how much was lost.
#pragma once

#include <cstdint>

#include <QObject>
#include <QTimer>

#include "loss_tally.h"

class CConsoleShell;
namespace note_follow {
class CNoteFollow;
}
using note_follow::CNoteFollow;

// How often the report looks, in milliseconds.
inline constexpr int kLossReportIntervalMs = 2000;

class CLossReport final : public QObject {
  Q_OBJECT

 public:
  // Counts from what was lost before; looks every 'intervalMs' from the
  // event loop. 'follow' (may be null) is the record of followed notes.
  explicit CLossReport(CConsoleShell& console, int intervalMs = kLossReportIntervalMs,
                       const CNoteFollow* follow = nullptr);

  // Looks now; writes a line when the counters grew.
  void Check();

 private:
  uint64_t MidiLost() const;

  CConsoleShell& m_console;
  QTimer m_timer;
  CLossTally m_tally;
  uint64_t m_midiBase;
  uint64_t m_windowBase;
  uint64_t m_midi = 0;  // lost since the start of the report
  uint64_t m_window = 0;
};
