// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's lost-message pane: how many MIDI messages and window
// messages were lost since the start (or since the last click on it), by
// every counter the MIDI system, the record of followed notes, the
// window-message queue and the queue of notes played on the screen keep. Blank
// while nothing was lost, "LOST n" otherwise; its tool tip names the
// kinds. A click resets it to nothing lost.
#pragma once

#include <array>
#include <cstdint>

#include <QLabel>

namespace note_follow {
class CNoteFollow;
}
using note_follow::CNoteFollow;
class QTimer;

class CLostMessagesPane : public QLabel {
  Q_OBJECT

 public:
  // The kinds of loss, in the order of the tool tip.
  static constexpr int kKinds = 12;
  using Counts = std::array<uint64_t, kKinds>;

  explicit CLostMessagesPane(QWidget* parent = nullptr);

  // Reads the counters and shows them (a timer does it twice a second
  // while the pane is shown).
  void Refresh();
  // Counts as nothing lost from now on.
  void Reset();
  // Lost since the start or the last reset, in total.
  uint64_t Total() const;

  // Counts the releases 'follow' could not note (a key held in more than
  // 16 places) as lost; null counts none.
  void CountReleasesOf(const CNoteFollow* follow);

  // Every counter as it stands now.
  Counts ReadCounters() const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  Counts m_base{};   // the counters at the last reset
  Counts m_shown{};  // lost since then, as shown
  bool m_firstRefresh = true;
  QTimer* m_timer = nullptr;
  const CNoteFollow* m_follow = nullptr;
};
