/*
 * Watches the descriptor behind the posted window messages with a socket notifier, so the event
 * loop dispatches them whenever it turns readable.
 */
#include "window_message_pump.h"

#include <QSocketNotifier>

#include "window_messages.h"

CWindowMessagePump::CWindowMessagePump(QObject* parent) : QObject(parent) {
  const int fd = WindowMessageFd();
  if (fd < 0) return;
  m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, [] { DispatchWindowMessages(); });
  // Messages posted before the pump existed.
  DispatchWindowMessages();
}
