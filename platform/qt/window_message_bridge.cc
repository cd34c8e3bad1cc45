// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_message_bridge.h"

#include "window_messages.h"

CWindowMessageBridge::CWindowMessageBridge(QObject* parent)
    : QObject(parent), m_notifier(WindowMessageFd(), QSocketNotifier::Read) {
  connect(&m_notifier, &QSocketNotifier::activated, this, &CWindowMessageBridge::OnReadable);
}

void CWindowMessageBridge::OnReadable() {
  // Not watched while dispatching: a handler that runs a nested loop takes
  // no message before it returns, and the messages posted meanwhile raise
  // no new wake-up, as the dispatch takes them when the handler is back.
  m_notifier.setEnabled(false);
  while (DispatchWindowMessages() > 0) {
  }
  m_notifier.setEnabled(true);
}
