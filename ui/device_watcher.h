// SPDX-License-Identifier: GPL-3.0-or-later
// Follows the MIDI devices for the windows. It is the device watch window:
// on WM_MIDI_DEVICES_CHANGED it lets the engine list the devices and connect
// again, sending the live patch to every output that came back. While the
// MIDI system is away (no system at start, or the JACK server stopped) it
// retries once a second with a timer on the user-interface thread; KORU
// never asks JACK to start a server.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "qt_window_target.h"

class CMidiEngine;
struct PatchRecord;

class CDeviceWatcher final : public QObject {
  Q_OBJECT

 public:
  // 'livePatch' answers the patch that is live now, or null (nothing to send).
  using LivePatch = std::function<const PatchRecord*()>;
  static constexpr int kRetryMs = 1000;

  // UI thread; becomes the watch window. Starts retrying when the MIDI
  // system is away.
  CDeviceWatcher(CMidiEngine& engine, LivePatch livePatch, QObject* parent = nullptr);
  // UI thread; no window is told any more.
  ~CDeviceWatcher() override;

  // UI thread; may block in the MIDI system. Lists and connects again now,
  // as after an announcement; then DevicesChanged.
  void Follow();
  // UI thread; never blocks. After the MIDI Ports dialog's OK: the live
  // patch to the outputs it opened or connected again; then DevicesChanged.
  void AfterPortsApplied();
  // UI thread. Whether the once-a-second retry runs.
  bool IsRetrying() const { return m_retry.isActive(); }
  // UI thread; may block in the MIDI system. One retry, as the timer makes.
  void OnRetry();

 signals:
  // After every listing: the devices, connections or server state may
  // have changed.
  void DevicesChanged();
  // Once for each stop of the server, when it is first seen gone.
  void ServerStopped();

 private:
  void OnMessage(uint32_t id, quintptr wParam, qintptr lParam);
  void FollowServerState();

  CMidiEngine& m_engine;
  LivePatch m_livePatch;
  CQtWindowTarget m_target;
  QTimer m_retry;
  bool m_serverStopped = false;
};
