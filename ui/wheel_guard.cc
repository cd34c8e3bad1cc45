// SPDX-License-Identifier: GPL-3.0-or-later
#include "wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QScrollBar>
#include <QWheelEvent>

CWheelGuard::CWheelGuard(QObject* parent) : QObject(parent) {
  if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

// The list or number field a widget belongs to (a spin box's text field
// is a child of it), or null.
QWidget* CWheelGuard::GuardedControl(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) return w;
    if (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w)) return w;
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

// The reasons that stand for the user's choice. A popup closing or the
// window coming back keeps the choice; anything else ends it.
void CWheelGuard::OnFocusIn(QWidget* widget, Qt::FocusReason reason) {
  // A popup (a combo box's list, a menu) is part of the choice, not another.
  if (widget->window()->windowType() == Qt::Popup) return;
  QWidget* control = GuardedControl(widget);
  switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
      m_armed = control;
      break;
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::MenuBarFocusReason:
      if (control != m_armed) m_armed = nullptr;
      break;
    default:
      m_armed = nullptr;
  }
}

bool CWheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::Polish:
      // A real wheel turn (not a synthesized one) gives WheelFocus widgets
      // the focus, as a click would, before any filter sees it.
      if (widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
      return false;
    case QEvent::FocusIn:
      OnFocusIn(widget, static_cast<QFocusEvent*>(event)->reason());
      return false;
    case QEvent::MouseButtonPress:
      // A click on the control that has the window's first focus already
      // brings no focus event, but it is the user's choice all the same.
      if (QWidget* control = GuardedControl(widget); control && control->focusPolicy() & Qt::ClickFocus)
        m_armed = control;
      return false;
    case QEvent::Wheel: {
      QWidget* control = GuardedControl(widget);
      if (!control || (control == m_armed && control->hasFocus())) return false;
      PassOn(control, *static_cast<QWheelEvent*>(event));
      event->accept();  // passed on here; Qt need not pass it on again
      return true;
    }
    default:
      return false;
  }
}
