// SPDX-License-Identifier: GPL-3.0-or-later
// The user-interface end of the MIDI traffic: at most at the display's
// frame rate it takes every record the callback and the program's sends
// left in the traffic ring, turns them into messages in order, and hands
// them to whoever shows them (the MIDI monitor, the stage view's port
// lamps), and it takes the keys held for the zone map's lights. It also
// names the ports by their handles. Nothing is recorded and nothing is
// drained unless a view that needs it is shown: the ring only while the
// monitor or the stage view is, the keys only while the zone map is, and
// those only when a key changed (they are recorded all along, on the
// real-time side only). A drain comes one frame after the first record or
// key change since the last: no timer runs while nothing passes. So with every traffic window closed and
// the zone map hidden the user-interface thread does no work per message.
// UI thread.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include <QObject>
#include <QString>

#include "qt_window_target.h"
#include "stage_state.h"

class CPortManager;
class CPrivateProfile;
class QTimer;

// Where the monitor says a message played on the zone map came from.
inline constexpr const char* kScreenPortName = "Screen";

// One message as it passed.
struct TrafficEvent {
  uint64_t time = 0;  // nanoseconds of the steady clock
  bool out = false;
  uint32_t handle = 0;
  uint32_t message = 0;
  uint8_t port = 0xFF;  // an output's port index, 0xFF when not known
};

// What shows traffic.
enum class TrafficView { kMonitor, kStage, kZoneMap };

class CMidiTrafficHub : public QObject {
  Q_OBJECT

 public:
  // The least time between drains, in milliseconds; a display slower
  // than 33 frames a second is drained at its own rate.
  static constexpr int kDrainMs = 30;
  // How long a port's lamp stays lit after a message.
  static constexpr uint64_t kLampNs = 250'000'000;

  CMidiTrafficHub(const CPortManager& ports, const CPrivateProfile& profile, QObject* parent = nullptr);
  ~CMidiTrafficHub() override;

  // Takes every record now in the ring and the keys held, and emits what
  // they hold (the frame timer calls it; tests call it to see at once).
  void Drain();

  // A view is shown or hidden: recording and draining run exactly while a
  // shown view needs them.
  void SetShown(TrafficView view, bool shown);
  bool IsShown(TrafficView view) const { return m_shown[size_t(view)]; }
  // Whether the ring records now.
  bool Records() const;
  // Whether a drain is due within a frame.
  bool LookPending() const;
  // Drains run since the hub started.
  uint64_t Drains() const { return m_drains; }
  // The milliseconds between drains.
  int FrameMs() const { return m_frameMs; }

  // The saved name of the port a handle opened, "" for a handle KORU has
  // not open.
  QString PortName(uint32_t handle) const;
  // As the monitor shows a port: the name PortName gives, or "P (not open)"
  // for a send to port index P that holds no open port.
  QString PortText(const TrafficEvent& event) const;
  // The open ports in port-index order, inputs first, each lit while a
  // message passed it within kLampNs before 'now'.
  std::vector<StagePort> Ports(uint64_t now) const;
  // Records the ring dropped since the hub started.
  uint64_t Overflows() const;
  // When the hub started, on the records' clock.
  uint64_t StartTime() const { return m_start; }
  // The time of the newest record drained, or the start.
  uint64_t LatestTime() const { return m_latest; }

 signals:
  // The messages of one drain, in the order they passed.
  void Arrived(const std::vector<TrafficEvent>& events);
  // The ring dropped records since the last drain: 'total' since the start.
  void Overflowed(uint64_t total);
  // The keys held changed (while the zone map is shown).
  void KeysChanged(const std::bitset<128>& keys);

 private:
  struct PortSnapshot {
    std::array<uint32_t, 16> in{};
    std::array<uint32_t, 16> out{};
    bool operator==(const PortSnapshot&) const = default;
  };
  PortSnapshot Snapshot() const;
  void NamePorts();
  int PortOf(uint32_t handle, bool out) const;
  void OnPosted(uint32_t id);
  void DrainRing();

  const CPortManager& m_portManager;
  const CPrivateProfile& m_profile;
  QTimer* m_look = nullptr;       // one frame after a record or a key came
  CQtWindowTarget m_window;       // told of records and keys
  std::array<bool, 3> m_shown{};  // by TrafficView
  int m_frameMs = kDrainMs;
  uint64_t m_drains = 0;
  std::bitset<128> m_keys;
  uint64_t m_start = 0;
  uint64_t m_latest = 0;
  uint64_t m_overflowBase = 0;
  uint64_t m_overflowsSeen = 0;
  PortSnapshot m_ports;
  std::array<QString, 16> m_inNames;
  std::array<QString, 16> m_outNames;
  std::array<uint64_t, 16> m_inLast{};
  std::array<uint64_t, 16> m_outLast{};
  std::vector<TrafficEvent> m_events;  // reused by every drain
};
