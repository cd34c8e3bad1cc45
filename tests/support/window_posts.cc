// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_posts.h"

#include <utility>

// Drains the message queue without dispatching, or dispatches it and hands over what one
// registered window recorded.
void DiscardWindowMessages() {
  WindowMessage message{};
  while (TakeWindowMessage(message)) {
  }
}

std::vector<WindowMessage> TakeWindowMessages() {
  std::vector<WindowMessage> messages;
  WindowMessage message{};
  while (TakeWindowMessage(message)) messages.push_back(message);
  return messages;
}

CPostRecorder::CPostRecorder() : m_window(RegisterWindow(this)) {}

CPostRecorder::~CPostRecorder() { UnregisterWindow(m_window); }

std::vector<CPostRecorder::Posted> CPostRecorder::Take() {
  DispatchWindowMessages();
  // Leaves m_posted empty, so the next Take returns only newer messages.
  return std::exchange(m_posted, {});
}

void CPostRecorder::OnWindowMessage(uint32_t id, uintptr_t wParam, intptr_t) {
  m_posted.push_back({id, wParam});
}
