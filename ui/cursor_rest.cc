// SPDX-License-Identifier: GPL-3.0-or-later
#include "cursor_rest.h"

#include <QApplication>
#include <QEvent>
#include <QStyleHints>

// Switches the application's cursor flash time between the desktop's value, read once here, and 0.
// Keys, clicks and input method events pass through the application-wide filter to Wake, which
// restarts the single-shot timer; its timeout calls Rest.
CCursorRest::CCursorRest(QObject* parent, int restMs)
    : QObject(parent), m_flashTime(QGuiApplication::styleHints()->cursorFlashTime()) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(restMs);
  connect(&m_timer, &QTimer::timeout, this, &CCursorRest::Rest);
  if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
  // A field may have the focus before the first input: it rests too.
  if (m_flashTime > 0) m_timer.start();
}

CCursorRest::~CCursorRest() {
  // Only while resting does the application's flash time differ from the saved one.
  if (m_resting) QApplication::setCursorFlashTime(m_flashTime);
}

void CCursorRest::Rest() {
  if (m_resting || m_flashTime <= 0) return;
  m_resting = true;
  QApplication::setCursorFlashTime(0);  // shown, not blinking
}

void CCursorRest::Wake() {
  if (m_flashTime <= 0) return;
  if (m_resting) {
    m_resting = false;
    QApplication::setCursorFlashTime(m_flashTime);
  }
  // Starting a running timer begins its interval anew, so the rest is counted from the latest
  // input.
  m_timer.start();
}

bool CCursorRest::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
      Wake();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
