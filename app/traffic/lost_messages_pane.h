// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's lost-message pane: how many MIDI messages and window
// messages were lost since the start (or since the last click on it), by
// every kind of the loss tally (loss_tally.h: the MIDI system, the record of
// followed notes, the window-message queue and the screen's notes). Blank
// while nothing was lost, "LOST n" otherwise; its tool tip names the
// kinds. A click resets it to nothing lost.
#pragma once

#include <cstdint>

#include <QLabel>

#include "loss_tally.h"

namespace note_follow {
class CNoteFollow;
}
using note_follow::CNoteFollow;
class QTimer;

class CLostMessagesPane : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kKinds = CLossTally::kKinds;
  using Counts = CLossTally::Counts;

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

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  Counts m_base{};   // the counters at the last reset
  Counts m_shown{};  // lost since then, as shown
  bool m_firstRefresh = true;
  QTimer* m_timer = nullptr;
  CLossTally m_tally;
};
