// The status bar's lost-message pane: how many MIDI messages and window
// messages were lost since the start (or since the last click on it), by
// every counter the MIDI system and the window-message queue keep. Blank
// while nothing was lost, "LOST n" otherwise; its tool tip names the
// kinds. A click resets it to nothing lost.
#pragma once

#include <array>
#include <cstdint>

#include <QLabel>

class QTimer;

class CLostMessagesPane : public QLabel {
  Q_OBJECT

 public:
  // The kinds of loss, in the order of the tool tip.
  static constexpr int kKinds = 10;
  using Counts = std::array<uint64_t, kKinds>;

  explicit CLostMessagesPane(QWidget* parent = nullptr);

  // Reads the counters and shows them (a timer does it twice a second).
  void Refresh();
  // Counts as nothing lost from now on.
  void Reset();
  // Lost since the start or the last reset, in total.
  uint64_t Total() const;

  // Every counter as it stands now.
  static Counts ReadCounters();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Counts m_base{};   // the counters at the last reset
  Counts m_shown{};  // lost since then, as shown
  QTimer* m_timer = nullptr;
};
