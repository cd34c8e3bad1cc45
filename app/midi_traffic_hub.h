// The user-interface end of the MIDI traffic ring: a few dozen times a
// second it takes every record the callback and the program's sends left,
// turns them into messages in order, and hands them to whoever shows them
// (the MIDI monitor, the zone map's lit keys, the stage view's port lamps).
// It also names the ports by their handles. It records while it exists.
// UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QObject>
#include <QString>

#include "stage_state.h"

class CMidiEngine;
class CPrivateProfile;
class QTimer;

// One message as it passed.
struct TrafficEvent {
  uint64_t time = 0;  // nanoseconds of the steady clock
  bool out = false;
  uint32_t handle = 0;
  uint32_t message = 0;
  uint8_t port = 0xFF;  // an output's port index, 0xFF when not known
};

class CMidiTrafficHub : public QObject {
  Q_OBJECT

 public:
  // How often the ring is drained.
  static constexpr int kDrainMs = 30;
  // How long a port's lamp stays lit after a message.
  static constexpr uint64_t kLampNs = 250'000'000;

  CMidiTrafficHub(const CMidiEngine& engine, const CPrivateProfile& profile, QObject* parent = nullptr);
  ~CMidiTrafficHub() override;

  // Takes every record now in the ring and emits what they hold (the timer
  // calls it; tests call it to see at once).
  void Drain();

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

 private:
  struct PortSnapshot {
    std::array<uint32_t, 16> in{};
    std::array<uint32_t, 16> out{};
    bool operator==(const PortSnapshot&) const = default;
  };
  PortSnapshot Snapshot() const;
  void NamePorts();
  int PortOf(uint32_t handle, bool out) const;

  const CMidiEngine& m_engine;
  const CPrivateProfile& m_profile;
  QTimer* m_timer = nullptr;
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
