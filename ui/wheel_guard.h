// The mouse wheel changes a list (combo box) or a number field (spin box)
// only while that control has the keyboard focus. Otherwise the turn goes
// on to the widgets around it, so a window that scrolls scrolls: a pointer
// that passes over the patch list while the musician scrolls must not
// switch the live patch. One guard for the whole application.
#pragma once

#include <QObject>

class QWheelEvent;
class QWidget;

class CWheelGuard : public QObject {
  Q_OBJECT

 public:
  // Watches every widget of the running application until destroyed.
  explicit CWheelGuard(QObject* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static QWidget* GuardedControl(QWidget* widget);
  static void PassOn(QWidget* control, const QWheelEvent& event);
};
