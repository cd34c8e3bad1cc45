// SPDX-License-Identifier: GPL-3.0-or-later
// Ending the program from outside: SIGTERM (the desktop session ends),
// SIGINT (Ctrl+C in the terminal) and SIGHUP (the terminal closes) ask to
// quit the same way as closing the main window, so koru.cfg and the recent
// files are written.
#pragma once

#include <QObject>

class QSocketNotifier;

class CQuitSignals : public QObject {
  Q_OBJECT

 public:
  explicit CQuitSignals(QObject* parent = nullptr);
  ~CQuitSignals() override;

 signals:
  void QuitRequested();

 private:
  QSocketNotifier* m_notifier = nullptr;
};
