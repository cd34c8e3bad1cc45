// SPDX-License-Identifier: GPL-3.0-or-later
#include "device_watcher.h"

#include "device_follow.h"
#include "device_watch.h"
#include "port_manager.h"

// Brings announcements, retries and watchdog looks together into reconnections and signals. A
// device message or a successful retry leads to Follow, which has the ports connect again, while
// the watchdog only looks at the server. Both end in FollowServerState, which runs the retry timer
// and compares the server with m_serverStopped to find a stop or a return.
CDeviceWatcher::CDeviceWatcher(CPortManager& ports, LivePatchParts live, LivePatch livePatch, QObject* parent)
    : QObject(parent), m_ports(ports), m_live(live), m_livePatch(std::move(livePatch)) {
  m_retry.setInterval(kRetryMs);
  m_watchdog.setInterval(kWatchdogMs);
  connect(&m_target, &CQtWindowTarget::MessageArrived, this, &CDeviceWatcher::OnMessage);
  connect(&m_retry, &QTimer::timeout, this, &CDeviceWatcher::OnRetry);
  connect(&m_watchdog, &QTimer::timeout, this, &CDeviceWatcher::OnWatchdog);
  SetDeviceWatchWindow(m_target.Window());
  FollowServerState();
  m_watchdog.start();
}

CDeviceWatcher::~CDeviceWatcher() {
  // Another window may have been registered since; its registration must stay.
  if (DeviceWatchWindow() == m_target.Window()) SetDeviceWatchWindow(0);
}

void CDeviceWatcher::OnMessage(uint32_t id, quintptr, qintptr) {
  if (id == WM_MIDI_DEVICES_CHANGED) Follow();
}

void CDeviceWatcher::Follow() {
  TakeDevicesChanged();
  if (const PatchRecord* live = m_livePatch ? m_livePatch() : nullptr)
    FollowDeviceChanges(m_ports, m_live, *live);
  else
    m_ports.OnDevicesChanged();
  FollowServerState();
  emit DevicesChanged();
}

void CDeviceWatcher::AfterPortsApplied() {
  if (const PatchRecord* live = m_livePatch ? m_livePatch() : nullptr)
    SendLivePatchToReconnected(m_ports, m_live, *live);
  emit DevicesChanged();
}

void CDeviceWatcher::OnRetry() {
  if (m_ports.RetryMidiSystem()) Follow();
}

void CDeviceWatcher::OnWatchdog() {
  // Kept from before the look, because FollowServerState overwrites the member.
  const bool stopped = m_serverStopped;
  FollowServerState();
  if (stopped != m_serverStopped) emit DevicesChanged();
}

// The retry runs exactly while the engine waits for its MIDI system; a stop
// of the server is told once, however long it stays away.
void CDeviceWatcher::FollowServerState() {
  const bool waits = m_ports.WaitsForMidiSystem();
  // Starting an active QTimer begins its interval anew, so the watchdog's looks could keep pushing
  // the retry back.
  if (waits && !m_retry.isActive()) m_retry.start();
  if (!waits) m_retry.stop();
  const bool stopped = !m_ports.ConnectionState().serverRunning;
  const bool newlyStopped = stopped && !m_serverStopped;
  const bool returned = !stopped && m_serverStopped;
  // Stored before the signals, so a slot that leads back here does not see the same change twice.
  m_serverStopped = stopped;
  if (newlyStopped) emit ServerStopped();
  if (returned) emit ServerReturned();
}
