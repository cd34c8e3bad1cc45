// SPDX-License-Identifier: GPL-3.0-or-later
#include "key_state_indicators.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>

#include "command_ids.h"

namespace {

// Shows the lock keys' state in status bar labels by reading keyboard LEDs from sysfs. AddPane
// pairs a label with its text and the LED name ending chosen from its id; Refresh reads the LEDs
// again for each pair. The event filter on the application object calls Refresh when the program
// becomes active or a lock key is released.
const char* LedSuffix(int id) {
  switch (id) {
    case Pane::kCapsLock:
      return "::capslock";
    case Pane::kNumLock:
      return "::numlock";
    default:
      return "::scrolllock";
  }
}

// True when any keyboard LED of that kind is lit.
bool LedIsOn(const QString& suffix) {
  const QDir leds(QStringLiteral("/sys/class/leds"));
  for (const QString& name : leds.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    // With two keyboards there can be input3::capslock and input7::capslock; one of them lit is
    // enough.
    if (!name.endsWith(suffix)) continue;
    QFile brightness(leds.filePath(name + QStringLiteral("/brightness")));
    // The kernel ends the value with a newline, hence the trim. A file that cannot be opened
    // counts as unlit.
    if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed() != "0") return true;
  }
  return false;
}

}  // namespace

CKeyStateIndicators::CKeyStateIndicators(QObject* parent) : QObject(parent) {
  // A lock key changes its state on a key event; read the LEDs then.
  QCoreApplication::instance()->installEventFilter(this);
}

void CKeyStateIndicators::AddPane(int id, QLabel* pane, const QString& text) {
  m_indicators.push_back({pane, text, QString::fromLatin1(LedSuffix(id))});
}

void CKeyStateIndicators::Refresh() {
  for (const Indicator& indicator : m_indicators) {
    indicator.pane->setText(LedIsOn(indicator.ledSuffix) ? indicator.text : QString());
  }
}

bool CKeyStateIndicators::eventFilter(QObject* watched, QEvent* event) {
  // A lock key pressed while another program had the focus sent no key event here.
  if (event->type() == QEvent::ApplicationActivate) Refresh();
  if (event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock) Refresh();
  }
  return QObject::eventFilter(watched, event);
}
