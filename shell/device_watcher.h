// SPDX-License-Identifier: GPL-3.0-or-later
// Follows the MIDI devices, for the window and the run without one alike. It
// is the device watch window: on WM_MIDI_DEVICES_CHANGED it lets the engine
// list the devices and connect again, sending the live patch to every output
// that came back. While the MIDI system is away (no system at start, or the
// JACK server stopped) it retries once a second with a timer on the
// user-interface thread; KORU never asks JACK to start a server. A server
// that stops answering without a word (frozen: no callback of libjack tells
// it) is noticed by a watchdog that looks at the server's state once a second.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "live_patch_parts.h"
#include "qt_window_target.h"

class CPortManager;
struct PatchRecord;

// Shown (once per stop) and written while the JACK server is away.
inline constexpr const char* kServerStoppedText =
    "The JACK server has stopped. KORU reconnects when it is back.";
// Written by the run without a window when the server answers again.
inline constexpr const char* kServerBackText = "The JACK server is back; KORU is connected to it again.";

class CDeviceWatcher final : public QObject {
  Q_OBJECT

 public:
  // 'livePatch' answers the patch that is live now, or null (nothing to send).
  using LivePatch = std::function<const PatchRecord*()>;
  static constexpr int kRetryMs = 1000;
  static constexpr int kWatchdogMs = 1000;

  // UI thread; becomes the watch window. The ports are followed; the live
  // patch goes to the outputs that come back through the writer and the sends. Starts retrying when the MIDI
  // system is away.
  CDeviceWatcher(CPortManager& ports, LivePatchParts live, LivePatch livePatch, QObject* parent = nullptr);
  // UI thread; no window is told any more.
  ~CDeviceWatcher() override;

  // UI thread; may block in the MIDI system (never on a server that does
  // not answer). Lists and connects again now, as after an announcement;
  // then DevicesChanged.
  void Follow();
  // UI thread; never blocks. After the MIDI Ports dialog's OK: the live
  // patch to the outputs it opened or connected again; then DevicesChanged.
  void AfterPortsApplied();
  // UI thread. Whether the once-a-second retry runs.
  bool IsRetrying() const { return m_retry.isActive(); }
  // UI thread; may block in the MIDI system. One retry, as the timer makes.
  void OnRetry();
  // UI thread; never blocks. One look of the watchdog, as its timer makes:
  // a server found silent counts as stopped (DevicesChanged, ServerStopped).
  void OnWatchdog();

 signals:
  // After every listing: the devices, connections or server state may
  // have changed.
  void DevicesChanged();
  // Once for each stop of the server, when it is first seen gone.
  void ServerStopped();
  // Once the server that was seen gone runs again.
  void ServerReturned();

 private:
  void OnMessage(uint32_t id, quintptr wParam, qintptr lParam);
  void FollowServerState();

  CPortManager& m_ports;
  LivePatchParts m_live;
  LivePatch m_livePatch;
  CQtWindowTarget m_target;
  QTimer m_retry;
  QTimer m_watchdog;
  bool m_serverStopped = false;
};
