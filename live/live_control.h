// SPDX-License-Identifier: GPL-3.0-or-later
// Remote control from the master keyboard: the notifications the input
// callback posts to KORU's window (a program change on the master channel,
// the panic controller, the playlist controllers, a key played while a note
// field learns) turned into the live actions on the patchbank and the MIDI
// engine. It needs no window of its own: the filter editor shows what it
// does through CLiveView, and the headless run uses it with none.
//
// It is a window of the window-message system (registered for its life) and
// runs on the user-interface thread only.
#pragma once

#include <cstdint>

#include "editor_state.h"
#include "live_patch_parts.h"
#include "window_messages.h"

// What a window that shows the current patch adds to the live actions. The
// defaults do nothing, so a run without a window needs none of them.
class CLiveView {
 public:
  virtual ~CLiveView() = default;
  // A remote selection is about to make 'patch' (0-127) live: show it.
  virtual void BeforePatchLive(int patch) { (void)patch; }
  // The selected patch is live now.
  virtual void AfterPatchLive() {}
  // The playlist moved a step (its entry may be empty and select nothing).
  virtual void AfterPlaylistStep() {}
  // A key was played while the view asked for note learning.
  virtual void OnLearnNote(int note) { (void)note; }
  // Any other message posted to the window (the document's notices).
  virtual void OnViewMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) {
    (void)id;
    (void)wParam;
    (void)lParam;
  }
};

class CLiveControl final : public CMessageTarget {
 public:
  // 'view' may be null and must outlive the control.
  explicit CLiveControl(LivePatchParts live, CLiveView* view = nullptr);
  ~CLiveControl() override;
  CLiveControl(const CLiveControl&) = delete;
  CLiveControl& operator=(const CLiveControl&) = delete;

  // The window id: g_filterViewWnd and the live table's notifyWindow.
  uint32_t Window() const { return m_window; }
  // Makes this window the one the callback and the document post to.
  void TakeNotifications();

  // Window messages, one handler per message id.
  void OnWindowMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) override;

  // Select patch: 'patch' (0-127) becomes g_currentPatch and is made live
  // with its effect program changes and initial sends. Anything else is
  // not a patch and changes nothing.
  void SelectPatch(int patch);
  // The panic sequence on every open port, with the notes koru.cfg asks for.
  void Panic();
  // One step through the playlist, forwards (+1) or backwards (-1), from
  // the last entry round to the first and back. An entry that names a patch
  // posts UM_PROGRAM_CHANGE to this window, so the step is then handled like
  // a program change; an empty entry selects nothing.
  void StepPlaylist(int direction);

  // Remote messages the window did not act on: a program change or a note
  // that is no data byte (the callback posts only data bytes, so this
  // counts faults).
  uint64_t Refused() const { return m_refused; }

 private:
  void OnProgramChange(uintptr_t wParam);
  void OnLearnNote(uintptr_t wParam);
  void OnPanic(uintptr_t wParam);
  void OnIncrement(uintptr_t wParam);
  void OnDecrement(uintptr_t wParam);

  LivePatchParts m_live;
  CLiveView* m_view;
  CLiveView m_noView;
  uint32_t m_window = 0;
  uint64_t m_refused = 0;
};
