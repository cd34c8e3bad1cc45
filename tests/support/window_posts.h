// SPDX-License-Identifier: GPL-3.0-or-later
// The window-message queue as tests see it: what the callback and the engine
// posted, taken without dispatching, and a window that records what is
// dispatched to it. UI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "window_messages.h"

// Empties the queue: what an earlier test left is not this test's.
void DiscardWindowMessages();
// Every queued message, oldest first, taken without dispatching.
std::vector<WindowMessage> TakeWindowMessages();

// A registered window that keeps what is dispatched to it.
class CPostRecorder final : public CMessageTarget {
 public:
  struct Posted {
    uint32_t id;
    uintptr_t wParam;
  };

  CPostRecorder();
  ~CPostRecorder() override;
  CPostRecorder(const CPostRecorder&) = delete;
  CPostRecorder& operator=(const CPostRecorder&) = delete;

  uint32_t Window() const { return m_window; }
  // Dispatches the queued messages and returns those this window received.
  std::vector<Posted> Take();

  void OnWindowMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) override;

 private:
  std::vector<Posted> m_posted;
  uint32_t m_window;
};
