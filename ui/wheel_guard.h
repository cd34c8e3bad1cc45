// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse wheel changes a list (combo box), a number field (spin box) or
// a slider only after the user chose that control: clicked it, reached it
// with Tab or Shift+Tab or with its mnemonic. The focus a window gives
// itself when it opens or is activated, and focus set by the program, do
// not count; a wheel turn never gives focus (every widget that would take
// it by wheel takes it by click and Tab only). Otherwise the turn goes on
// to the widgets around it, so a window that scrolls scrolls: a pointer
// that passes over the patch list while the musician scrolls must not
// switch the live patch. One guard for the whole application.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QWheelEvent;
class QWidget;

class CWheelGuard : public QObject {
  Q_OBJECT

 public:
  // Watches every widget of the running application until destroyed.
  explicit CWheelGuard(QObject* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;

  // The control the wheel may change now, or null.
  QWidget* ArmedControl() const { return m_armed; }

 private:
  static QWidget* GuardedControl(QWidget* widget);
  static void PassOn(QWidget* control, const QWheelEvent& event);
  void OnFocusIn(QWidget* widget, Qt::FocusReason reason);

  QPointer<QWidget> m_armed;  // chosen by the user and holding the focus
};
