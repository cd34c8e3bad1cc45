// Delivers the window messages posted from any thread (the input callback,
// the document, the view itself) on the user-interface thread, also while a
// modal dialog runs its own loop.
#pragma once

#include <QObject>

class QSocketNotifier;

class CWindowMessagePump : public QObject {
  Q_OBJECT

 public:
  explicit CWindowMessagePump(QObject* parent = nullptr);

 private:
  QSocketNotifier* m_notifier = nullptr;
};
