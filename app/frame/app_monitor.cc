// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_monitor.h"

#include <QAction>

#include "command_ids.h"
#include "edit_filter.h"
#include "main_frame.h"
#include "midi_engine.h"
#include "midi_monitor.h"
#include "midi_traffic_hub.h"
#include "private_profile.h"
#include "window_placement.h"
#include "zone_map.h"

// Wires the traffic hub to its two viewers: the zone map from the start, the monitor window once
// it is first opened. Played keys go from the hub to the editor's view, and the zone map's
// visibility goes back to the hub. The window is built on the hub and kept, so a later opening
// only shows it again.
CAppMonitor::CAppMonitor(const CMidiEngine& engine, CPrivateProfile& profile, CMainFrame& frame,
                         CEditFilter& view)
    : m_profile(profile), m_frame(frame), m_traffic(std::make_unique<CMidiTrafficHub>(engine, profile)) {
  connect(m_traffic.get(), &CMidiTrafficHub::KeysChanged, &view, &CEditFilter::ShowPlayedKeys);
  CZoneMap* map = view.ZoneMap();
  connect(map, &CZoneMap::ShownChanged, m_traffic.get(),
          [this](bool shown) { m_traffic->SetShown(TrafficView::kZoneMap, shown); });
  // ShownChanged tells only of changes from here on, so the present state is passed once by hand.
  m_traffic->SetShown(TrafficView::kZoneMap, map->isVisible());
  connect(m_frame.Action(Cmd::kMidiMonitor), &QAction::triggered, this, &CAppMonitor::OpenWindow);
}

// Defined here because the unique_ptrs need the full hub and monitor types, which the header only
// declares.
CAppMonitor::~CAppMonitor() = default;

void CAppMonitor::OpenWindow() {
  if (!m_window) {
    m_window = std::make_unique<CMidiMonitor>(*m_traffic);
    // The main window's keys work in the monitor too: panic, the playlist
    // steps, the stage view.
    m_window->addActions(m_frame.actions());
    WindowPlacement placement;
    // Applied only when the window is made; reopening it leaves it where the user has moved it.
    if (ReadPlacement(m_profile, kMonitorWindowSection, placement)) ApplyPlacement(*m_window, placement);
  }
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

void CAppMonitor::SavePlace() {
  // If the monitor was never opened, the place stored earlier stays untouched.
  if (m_window) WritePlacement(m_profile, kMonitorWindowSection, PlacementOf(*m_window));
}
