// SPDX-License-Identifier: GPL-3.0-or-later
// A window of the window-message system for Qt objects: registers an id on
// construction, forgets it on destruction, and emits each message it
// receives. Connected directly (same thread), the slot runs inside the
// dispatch, so messages are handled in order, one at a time.
#pragma once

#include <QObject>

#include <cstdint>

#include "window_messages.h"

class CQtWindowTarget final : public QObject, public CMessageTarget {
  Q_OBJECT

 public:
  explicit CQtWindowTarget(QObject* parent = nullptr);
  ~CQtWindowTarget() override;

  // The id to post to (g_filterViewWnd, notifyWindow, ...).
  uint32_t Window() const { return m_window; }

  void OnWindowMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) override;

 signals:
  void MessageArrived(uint32_t id, quintptr wParam, qintptr lParam);

 private:
  uint32_t m_window;
};
