// SPDX-License-Identifier: GPL-3.0-or-later
// What the run without a window has been waiting for a while: the MIDI
// server, or saved ports whose devices are not there. Said once on standard
// error when the same wait has lasted kAbsenceNoteMs, again only when what
// it waits for changes, and once more when nothing is missing any more; a
// stage box's journal then tells why nothing plays, without a line a second.
#pragma once

#include <chrono>
#include <string>

#include <QObject>
#include <QTimer>

class CConsoleShell;
class CPortManager;

// How long a wait lasts before it is said, and how often the report looks.
inline constexpr int kAbsenceNoteMs = 10000;
inline constexpr int kAbsenceLookMs = 1000;
// Before the list of what is missing, and after it has all come.
inline constexpr const char* kWaitingPrefix = "KORU has been waiting for ";
inline constexpr const char* kNothingMissingText =
    "KORU is connected to the MIDI server and every saved port.";

class CAbsenceReport final : public QObject {
  Q_OBJECT

 public:
  // Looks every kAbsenceLookMs from the event loop.
  CAbsenceReport(const CPortManager& ports, CConsoleShell& console, int noteMs = kAbsenceNoteMs);

  // Looks now (the timer, and after every listing of the devices).
  void Check();
  // What KORU waits for now, one line each; empty when nothing is missing.
  std::string Missing() const;

 private:
  const CPortManager& m_ports;
  CConsoleShell& m_console;
  std::chrono::milliseconds m_noteAfter;
  QTimer m_timer;
  std::string m_missing;  // as at the last look
  std::chrono::steady_clock::time_point m_since;
  bool m_told = false;     // this wait was said
  bool m_toldAny = false;  // a wait was said since nothing was missing
};
