// SPDX-License-Identifier: GPL-3.0-or-later
#include "live_control.h"

#include <algorithm>
#include <array>

#include "config.h"
#include "editor_state.h"
#include "engine_sends.h"
#include "live_patch.h"
#include "live_table_writer.h"
#include "midi_input_handler.h"
#include "patchbank.h"
#include "playlist.h"

// Turns messages posted to its window into actions on the patchbank, the playlist and the MIDI
// engine. OnWindowMessage routes each id to a handler, which checks the number it got and calls
// the public action. The view is told around those actions; without one, m_noView stands in, so
// m_view is never null. Registration alone does not bring the notifications here:
// TakeNotifications must be called for that.
CLiveControl::CLiveControl(LivePatchParts live, CLiveView* view)
    : m_live(live), m_view(view ? view : &m_noView), m_window(RegisterWindow(this)) {}

CLiveControl::~CLiveControl() {
  UnregisterWindow(m_window);
  // Cleared only while it still names this window; another one may have taken the notifications
  // since.
  if (g_filterViewWnd == m_window) g_filterViewWnd = 0;
}

void CLiveControl::TakeNotifications() {
  g_filterViewWnd = m_window;
  m_live.writer.SetNotifyWindow(m_window);
}

void CLiveControl::OnWindowMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) {
  struct Route {
    uint32_t id;
    void (CLiveControl::*handler)(uintptr_t);
  };
  static constexpr std::array<Route, 5> kRoutes{{
      {UM_PROGRAM_CHANGE, &CLiveControl::OnProgramChange},
      {UM_LEARN_NOTE, &CLiveControl::OnLearnNote},
      {UM_PANIC, &CLiveControl::OnPanic},
      {UM_INCREMENT, &CLiveControl::OnIncrement},
      {UM_DECREMENT, &CLiveControl::OnDecrement},
  }};
  for (const Route& route : kRoutes) {
    if (route.id == id) return (this->*route.handler)(wParam);
  }
  // Ids outside the table belong to the view, with both parameters passed on unchanged.
  m_view->OnViewMessage(id, wParam, lParam);
}

void CLiveControl::OnProgramChange(uintptr_t wParam) {
  // Checked while still unsigned and full width, so a huge value cannot turn into a valid patch
  // number in the cast to int.
  if (wParam >= uintptr_t(kPatches)) {
    ++m_refused;
    return;
  }
  SelectPatch(int(wParam));
}

void CLiveControl::OnLearnNote(uintptr_t wParam) {
  if (wParam > 127) {
    ++m_refused;
    return;
  }
  m_view->OnLearnNote(int(wParam));
}

void CLiveControl::OnPanic(uintptr_t) { Panic(); }

void CLiveControl::OnIncrement(uintptr_t) { StepPlaylist(+1); }

void CLiveControl::OnDecrement(uintptr_t) { StepPlaylist(-1); }

void CLiveControl::SelectPatch(int patch) {
  if (patch < 0 || patch >= kPatches) return;
  // Called while g_currentPatch still holds the former patch, so the view can tell the two apart.
  m_view->BeforePatchLive(patch);
  g_currentPatch = patch;
  LoadPatchLive(m_live, *g_patchbank[size_t(patch)]);
  m_view->AfterPatchLive();
}

void CLiveControl::Panic() { m_live.sends.PanicAll(g_panicWithNotes); }

void CLiveControl::StepPlaylist(int direction) {
  if (g_playlistCount < 1) return;
  // The count can exceed the stored entries after the playlist dialog; keep
  // the position inside the table all the same.
  const int count = std::min<int>(g_playlistCount, kPlaylistSize);
  if (direction > 0) {
    // With 3 entries, a step forwards from position 2 goes to 0, and a step backwards from 0 goes
    // to 2.
    g_playlistPos = g_playlistPos < count - 1 ? g_playlistPos + 1 : 0;
  } else {
    g_playlistPos = g_playlistPos > 0 ? g_playlistPos - 1 : count - 1;
  }
  const int entry = g_playlist[size_t(g_playlistPos)];
  // A negative entry is an empty one. An entry past the last patch is posted too, and
  // OnProgramChange then refuses and counts it.
  if (entry >= 0) PostMessage(m_window, UM_PROGRAM_CHANGE, uintptr_t(entry), 0);
  m_view->AfterPlaylistStep();
}
