// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar's key-state panes "CAP", "NUM" and "SCRL": each shows its
// text while its lock key is on. The lock states are read from the
// keyboard LEDs the kernel exposes; where there are none the panes stay
// blank.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

class QLabel;

class CKeyStateIndicators : public QObject {
  Q_OBJECT

 public:
  explicit CKeyStateIndicators(QObject* parent);
  void AddPane(int id, QLabel* pane, const QString& text);
  // Reads the lock states and updates the panes.
  void Refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Indicator {
    QLabel* pane;
    QString text;
    QString ledSuffix;  // "::capslock", "::numlock", "::scrolllock"
  };
  std::vector<Indicator> m_indicators;
};
