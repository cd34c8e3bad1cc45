// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_window_target.h"

// The id registered here stays in use until the destructor gives it back; messages dispatched to
// it leave as MessageArrived.
CQtWindowTarget::CQtWindowTarget(QObject* parent) : QObject(parent), m_window(RegisterWindow(this)) {}

CQtWindowTarget::~CQtWindowTarget() { UnregisterWindow(m_window); }

void CQtWindowTarget::OnWindowMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) {
  emit MessageArrived(id, quintptr(wParam), qintptr(lParam));
}
