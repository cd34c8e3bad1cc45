// SPDX-License-Identifier: GPL-3.0-or-later
// The traffic hub's place in the application: it starts with the main
// window and lights the zone map's keys; it feeds the MIDI monitor, which
// the View menu opens where it was last, made the first time and kept.
// Each view tells the hub when it is shown. UI thread.
#pragma once

#include <memory>

#include <QObject>

class CEditFilter;
class CMainFrame;
class CMidiEngine;
class CMidiMonitor;
class CMidiTrafficHub;
class CPrivateProfile;

class CAppMonitor final : public QObject {
  Q_OBJECT

 public:
  // The hub on the engine's traffic, feeding the zone map of 'view'; View >
  // MIDI Monitor of 'frame' opens the monitor. All outlive this control.
  CAppMonitor(const CMidiEngine& engine, CPrivateProfile& profile, CMainFrame& frame, CEditFilter& view);
  ~CAppMonitor() override;

  CMidiTrafficHub& Traffic() const { return *m_traffic; }
  // The MIDI monitor window; null before it was first opened.
  CMidiMonitor* Window() const { return m_window.get(); }
  // View > MIDI Monitor: the window shown and raised.
  void OpenWindow();
  // At the end: the monitor's place is written to the profile.
  void SavePlace();

 private:
  CPrivateProfile& m_profile;
  CMainFrame& m_frame;
  std::unique_ptr<CMidiTrafficHub> m_traffic;
  std::unique_ptr<CMidiMonitor> m_window;  // goes before the hub it reads
};
