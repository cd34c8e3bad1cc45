// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_stage.h"

#include "edit_filter.h"
#include "lost_messages_pane.h"
#include "main_frame.h"
#include "midi_traffic.h"
#include "midi_traffic_hub.h"
#include "stage_view.h"

namespace {

// Collects what the stage view displays into one StageState and hands it over whole. Refresh does
// this on demand, and the timer repeats it every 100 ms, ten times a second, between
// SetShown(true) and SetShown(false). SetShown also tells the traffic hub whether the lamps are
// being watched.
constexpr int kStageRefreshMs = 100;

}  // namespace

CAppStage::CAppStage(CMainFrame& frame, CEditFilter& view, CMidiTrafficHub& traffic)
    : m_frame(frame), m_view(view), m_traffic(traffic) {
  m_timer.setInterval(kStageRefreshMs);
  connect(&m_timer, &QTimer::timeout, this, &CAppStage::Refresh);
  // Only the hub is told here; the timer waits for SetShown.
  m_traffic.SetShown(TrafficView::kStage, m_frame.InStageView());
}

StageState CAppStage::Gather() const {
  StageState state;
  state.livePatch = m_view.LivePatchIndex();
  state.liveName = PatchNameText(state.livePatch);
  state.shownPatch = m_view.CurrentPatchIndex();
  state.shownName = PatchNameText(state.shownPatch);
  // -1 stands for no solo; otherwise it is the index of the filter being edited.
  state.soloFilter = m_view.IsSoloOn() ? m_view.CurrentFilter() : -1;
  GatherPlaylist(state);
  // Looked at now: the pane itself looks only while it is shown.
  if (CLostMessagesPane* lost = m_frame.LostMessagesPane()) {
    lost->Refresh();
    // Without a pane the count keeps StageState's own initial value.
    state.lost = lost->Total();
  }
  state.ports = m_traffic.Ports(MidiTrafficNow());
  return state;
}

void CAppStage::Refresh() { m_frame.StageView()->Show(Gather()); }

void CAppStage::SetShown(bool shown) {
  m_traffic.SetShown(TrafficView::kStage, shown);
  if (shown)
    m_timer.start();
  else
    m_timer.stop();
}
