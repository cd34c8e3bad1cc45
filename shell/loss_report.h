// What the window's lost-message pane shows, for the run without a window: a
// line on standard error whenever more messages were lost than at the last
// look (the MIDI system's counters and the window-message queue's), so a
// stage box's journal tells when and how much was lost.
#pragma once

#include <cstdint>

#include <QObject>
#include <QTimer>

class CConsoleShell;

class CLossReport final : public QObject {
  Q_OBJECT

 public:
  // Counts from what was lost before; looks every 'intervalMs' from the
  // event loop.
  explicit CLossReport(CConsoleShell& console, int intervalMs = 2000);

  // Looks now; writes a line when the counters grew.
  void Check();

 private:
  CConsoleShell& m_console;
  QTimer m_timer;
  uint64_t m_midiBase;
  uint64_t m_windowBase;
  uint64_t m_midi = 0;  // lost since the start of the report
  uint64_t m_window = 0;
};
