#include "wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

CWheelGuard::CWheelGuard(QObject* parent) : QObject(parent) {
  if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

// The list or number field a widget belongs to (a spin box's text field
// is a child of it), or null.
QWidget* CWheelGuard::GuardedControl(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) return w;
    if (w->isWindow()) break;
  }
  return nullptr;
}

// Offers the turn to the parents of the control in turn, nearest first,
// until one takes it (a scroll area's viewport does), as Qt does with a
// wheel event that a widget ignores.
void CWheelGuard::PassOn(QWidget* control, const QWheelEvent& event) {
  QPointF position = event.position();
  for (QWidget* w = control; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
    position += w->pos();
    QWheelEvent turn(position, event.globalPosition(), event.pixelDelta(), event.angleDelta(),
                     event.buttons(), event.modifiers(), event.phase(), event.inverted(), event.source());
    QCoreApplication::sendEvent(w->parentWidget(), &turn);
    if (turn.isAccepted()) return;
  }
}

bool CWheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel || !watched->isWidgetType()) return false;
  QWidget* control = GuardedControl(static_cast<QWidget*>(watched));
  if (!control || control->hasFocus()) return false;
  PassOn(control, *static_cast<QWheelEvent*>(event));
  event->accept();  // passed on here; Qt need not pass it on again
  return true;
}
