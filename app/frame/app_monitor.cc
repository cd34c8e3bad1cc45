// SPDX-License-Identifier: GPL-3.0-or-later
// The traffic hub's place in the application: it starts with the main
// window, lights the zone map's keys and the stage view's lamps, and feeds
// the MIDI monitor, which the View menu opens where it was last; each of
// them tells it when it is shown.
#include <QAction>

#include "command_ids.h"
#include "edit_filter.h"
#include "koru_app.h"
#include "main_frame.h"
#include "midi_monitor.h"
#include "midi_traffic_hub.h"
#include "private_profile.h"
#include "window_placement.h"
#include "zone_map.h"

void CKoruApp::ConnectTraffic() {
  m_traffic = std::make_unique<CMidiTrafficHub>(m_engine, m_profile);
  connect(m_traffic.get(), &CMidiTrafficHub::KeysChanged, m_view, &CEditFilter::ShowPlayedKeys);
  CZoneMap* map = m_view->ZoneMap();
  connect(map, &CZoneMap::ShownChanged, m_traffic.get(),
          [this](bool shown) { m_traffic->SetShown(TrafficView::kZoneMap, shown); });
  m_traffic->SetShown(TrafficView::kZoneMap, map->isVisible());
  m_traffic->SetShown(TrafficView::kStage, m_frame->InStageView());
  connect(m_frame->Action(Cmd::kMidiMonitor), &QAction::triggered, this, &CKoruApp::OnMidiMonitor);
}

void CKoruApp::OnMidiMonitor() {
  if (!m_monitor) {
    m_monitor = std::make_unique<CMidiMonitor>(*m_traffic);
    // The main window's keys work in the monitor too: panic, the playlist
    // steps, the stage view.
    m_monitor->addActions(m_frame->actions());
    WindowPlacement placement;
    if (ReadPlacement(m_profile, kMonitorWindowSection, placement)) ApplyPlacement(*m_monitor, placement);
  }
  m_monitor->show();
  m_monitor->raise();
  m_monitor->activateWindow();
}

void CKoruApp::CloseMonitor() {
  if (m_monitor) WritePlacement(m_profile, kMonitorWindowSection, PlacementOf(*m_monitor));
  m_monitor.reset();
  m_traffic.reset();
}
