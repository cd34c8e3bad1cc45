// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge between the window-message queue and Qt's event loop: a socket
// notifier on the queue's eventfd delivers queued messages on the UI thread,
// in order, also while a modal dialog runs its own loop.
#pragma once

#include <QObject>
#include <QSocketNotifier>

class CWindowMessageBridge final : public QObject {
  Q_OBJECT

 public:
  // One per program, made on the UI thread after the application object.
  explicit CWindowMessageBridge(QObject* parent = nullptr);

  // False while a message handler runs a nested event loop: the messages
  // that arrive meanwhile wait until it returns (one message at a time).
  bool IsWatching() const { return m_notifier.isEnabled(); }

 private:
  void OnReadable();

  QSocketNotifier m_notifier;
};
