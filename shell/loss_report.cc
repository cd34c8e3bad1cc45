// SPDX-License-Identifier: GPL-3.0-or-later
#include "loss_report.h"

#include <string>

#include "console_shell.h"

namespace {

std::string Count(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Both bases are read while the object is built, so earlier losses are left out of the report.
// Their initialisers use m_tally, which must therefore stay declared before them in the class.
CLossReport::CLossReport(CConsoleShell& console, int intervalMs, const CNoteFollow* follow)
    : m_console(console),
      m_tally(follow),
      m_midiBase(MidiLost()),
      m_windowBase(m_tally.Read()[CLossTally::kWindowKind]) {
  connect(&m_timer, &QTimer::timeout, this, &CLossReport::Check);
  m_timer.start(intervalMs);
}

uint64_t CLossReport::MidiLost() const { return CLossTally::MidiMessages(m_tally.Read()); }

void CLossReport::Check() {
  const CLossTally::Counts counts = m_tally.Read();
  const uint64_t midiNow = CLossTally::MidiMessages(counts);
  const uint64_t windowNow = counts[CLossTally::kWindowKind];
  // A counter below its base belongs to a MIDI system started since.
  const uint64_t midi = midiNow >= m_midiBase ? midiNow - m_midiBase : midiNow;
  // With a base of 5, a reading of 8 gives 3 lost; a reading of 2, below the base, counts whole as
  // 2.
  const uint64_t window = windowNow >= m_windowBase ? windowNow - m_windowBase : windowNow;
  // Compared with the totals of the last line written, both 0 at first, so a run without losses
  // writes nothing.
  if (midi == m_midi && window == m_window) return;
  m_midi = midi;
  m_window = window;
  m_console.Write("KORU lost " + Count(midi, "MIDI message", "MIDI messages") + " and " +
                  Count(window, "notification", "notifications") + " since the start.");
}
