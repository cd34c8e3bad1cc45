// SPDX-License-Identifier: GPL-3.0-or-later
// The text cursor rests: once nobody has pressed a key or a mouse button
// for a while, the cursor of the focused field stops blinking and stays
// shown (as desktops do after ten seconds), so a KORU left alone on stage
// does not repaint that field twice a second for hours. The next key or
// click sets the desktop's blinking again. One for the whole application;
// its timer runs once after each input, never while nothing happens.
#pragma once

#include <QObject>
#include <QTimer>

class CCursorRest : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRestMs = 10000;

  // Watches the input of the running application until destroyed, which
  // gives the desktop's blinking back.
  explicit CCursorRest(QObject* parent = nullptr, int restMs = kRestMs);
  ~CCursorRest() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

  // The cursor stops blinking (what the timer does when it runs out).
  void Rest();
  bool Resting() const { return m_resting; }
  // Whether the timer towards the rest runs.
  bool Counting() const { return m_timer.isActive(); }

 private:
  void Wake();

  QTimer m_timer;
  int m_flashTime;  // the desktop's, in milliseconds
  bool m_resting = false;
};
