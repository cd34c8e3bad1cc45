// SPDX-License-Identifier: GPL-3.0-or-later
#include "absence_report.h"

#include "console_shell.h"
#include "port_manager.h"

// Turns the port manager's connection state into a text of missing things and writes that text to
// the console once it has stayed the same long enough. Check, run by the timer or by a caller,
// compares the fresh text from Missing with the last one. A changed text counts as a new wait and
// starts the clock again.
CAbsenceReport::CAbsenceReport(const CPortManager& ports, CConsoleShell& console, int noteMs)
    : m_ports(ports), m_console(console), m_noteAfter(noteMs), m_since(std::chrono::steady_clock::now()) {
  m_timer.setInterval(kAbsenceLookMs);
  connect(&m_timer, &QTimer::timeout, this, &CAbsenceReport::Check);
  m_timer.start();
}

std::string CAbsenceReport::Missing() const {
  const MidiConnectionState state = m_ports.ConnectionState();
  std::string lines;
  if (state.system.empty())
    lines += std::string(kNoMidiSystemNote) + "\n";
  else if (!state.serverRunning)
    lines += "The " + state.system + " server does not answer.\n";
  for (const auto* names : {&state.absentOutputs, &state.absentInputs})
    for (const std::string& name : *names) lines += kNotConnectedPrefix + name + "\n";
  return lines;
}

void CAbsenceReport::Check() {
  const std::string missing = Missing();
  const auto now = std::chrono::steady_clock::now();
  if (missing != m_missing) {
    // A wait that ended before it was written ends silently too: the closing text follows only a
    // wait that was told.
    if (missing.empty() && m_toldAny) m_console.Write(kNothingMissingText);
    if (missing.empty()) m_toldAny = false;
    m_missing = missing;
    m_since = now;
    m_told = false;
  }
  if (m_missing.empty() || m_told || now - m_since < m_noteAfter) return;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - m_since).count();
  // The text is not empty here, so size() - 1 cannot wrap; Write puts back the newline cut off.
  m_console.Write(kWaitingPrefix + std::to_string(seconds) + " s:\n" +
                  m_missing.substr(0, m_missing.size() - 1));
  m_told = m_toldAny = true;
}
