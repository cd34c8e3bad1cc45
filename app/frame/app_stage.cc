// SPDX-License-Identifier: GPL-3.0-or-later
// What the application shows in the stage view: the state gathered from
// the editor, the patchbank, the playlist and the status bar's loss count,
// shown whenever the commands' state changes and, while the stage view is
// up, a few times a second for the counts and the lamps.
#include <QTimer>

#include "edit_filter.h"
#include "koru_app.h"
#include "lost_messages_pane.h"
#include "main_frame.h"
#include "midi_traffic.h"
#include "midi_traffic_hub.h"
#include "stage_view.h"

namespace {

constexpr int kStageRefreshMs = 100;

}  // namespace

StageState CKoruApp::GatherStageState() const {
  StageState state;
  if (!m_view || !m_frame) return state;
  state.livePatch = m_view->LivePatchIndex();
  state.liveName = PatchNameText(state.livePatch);
  state.shownPatch = m_view->CurrentPatchIndex();
  state.shownName = PatchNameText(state.shownPatch);
  state.soloFilter = m_view->IsSoloOn() ? m_view->CurrentFilter() : -1;
  GatherPlaylist(state);
  // Looked at now: the pane itself looks only while it is shown.
  if (CLostMessagesPane* lost = m_frame->LostMessagesPane()) {
    lost->Refresh();
    state.lost = lost->Total();
  }
  if (m_traffic) state.ports = m_traffic->Ports(MidiTrafficNow());
  return state;
}

void CKoruApp::RefreshStage() {
  if (m_frame) m_frame->StageView()->Show(GatherStageState());
}

void CKoruApp::OnStageViewChanged(bool on) {
  if (!m_stageTimer) {
    m_stageTimer = new QTimer(this);
    m_stageTimer->setInterval(kStageRefreshMs);
    connect(m_stageTimer, &QTimer::timeout, this, &CKoruApp::RefreshStage);
  }
  if (m_traffic) m_traffic->SetShown(TrafficView::kStage, on);
  if (on)
    m_stageTimer->start();
  else
    m_stageTimer->stop();
  UpdateCommandUI();
}
