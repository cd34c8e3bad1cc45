// SPDX-License-Identifier: GPL-3.0-or-later
// Window messages: posted from any thread, lock-free and without allocation,
// into one fixed-size queue per process, and delivered in order on the
// user-interface thread to the window that registered the id.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t WM_USER = 0x400;

// MIDI devices came, went or were renamed, or the MIDI server stopped; the
// user-interface thread lists the devices again (device_watch.h). No
// parameters.
inline constexpr uint32_t WM_MIDI_DEVICES_CHANGED = WM_USER + 0x30;

// A receiver of window messages; lives on the user-interface thread.
class CMessageTarget {
 public:
  virtual ~CMessageTarget() = default;
  virtual void OnWindowMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) = 0;
};

// Queues a message for 'window'. Any thread; wait-free (a bounded number of
// steps; the eventfd is written only by the first post after a dispatch
// found the queue empty), never blocks or allocates. Returns false when the window id is 0, or when the queue
// is full or other threads' posts won every try for a cell (the message is dropped and counted).
bool PostMessage(uint32_t window, uint32_t id, uintptr_t wParam, intptr_t lParam);

// Registers a target and returns its nonzero window id. UI thread.
uint32_t RegisterWindow(CMessageTarget* target);
// Forgets a window id; messages still queued for it are dropped. UI thread.
void UnregisterWindow(uint32_t window);

// Delivers every queued message, in posting order, to its registered target;
// messages for unknown ids are dropped. Returns how many were taken from the
// queue. UI thread; called by the Qt bridge when the event fd is readable.
size_t DispatchWindowMessages();

// A raw queued message, for tests and the bridge.
struct WindowMessage {
  uint32_t window;
  uint32_t id;
  uintptr_t wParam;
  intptr_t lParam;
};
// Takes the oldest queued message without dispatching it. UI thread.
bool TakeWindowMessage(WindowMessage& message);

// An eventfd that is readable while messages may be waiting; the Qt bridge
// watches it with a QSocketNotifier. Reading it is done by the dispatch.
int WindowMessageFd();

// Messages PostMessage dropped (queue full or contended) since the process
// started.
uint64_t DroppedWindowMessages();

inline constexpr size_t kWindowMessageCapacity = 4096;
