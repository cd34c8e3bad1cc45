#include "window_message_bridge.h"

#include "window_messages.h"

CWindowMessageBridge::CWindowMessageBridge(QObject* parent)
    : QObject(parent), m_notifier(WindowMessageFd(), QSocketNotifier::Read) {
  connect(&m_notifier, &QSocketNotifier::activated, this, &CWindowMessageBridge::OnReadable);
}

void CWindowMessageBridge::OnReadable() {
  if (m_dispatching) {
    // A handler runs a nested loop; the fd stays readable until the outer
    // dispatch takes the new messages, so stop watching instead of spinning.
    m_notifier.setEnabled(false);
    return;
  }
  m_dispatching = true;
  while (DispatchWindowMessages() > 0) {
  }
  m_dispatching = false;
  m_notifier.setEnabled(true);
}
