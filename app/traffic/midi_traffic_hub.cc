// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi_traffic_hub.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "live_patch_table.h"
#include "midi_traffic.h"
#include "played_keys.h"
#include "port_manager.h"
#include "private_profile.h"
#include "screen_input.h"

namespace {

// At most at the display's frame rate, and no more often than every
// kDrainMs (some 33 a second: the eye follows no faster list or lamp).
int FrameMsOfDisplay() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double rate = screen ? screen->refreshRate() : 0.0;
  // No screen or an unknown rate falls back to kDrainMs. Otherwise 60 Hz gives 17 ms, raised to
  // 30, while 20 Hz gives 50 ms and stays.
  if (!(rate > 0)) return CMidiTrafficHub::kDrainMs;
  return std::max(CMidiTrafficHub::kDrainMs, int(1000.0 / rate + 0.5));
}

// What is left in the ring belongs to no view shown now.
void DropStaleTraffic() {
  TrafficRecord stale;
  while (TakeMidiTraffic(stale)) {
  }
}

}  // namespace

CMidiTrafficHub::CMidiTrafficHub(const CPortManager& ports, const CPrivateProfile& profile, QObject* parent)
    : QObject(parent), m_portManager(ports), m_profile(profile) {
  DropStaleTraffic();
  m_start = MidiTrafficNow();
  m_latest = m_start;
  // The overflow counter is not set back here, so what it already holds is remembered and
  // subtracted in Overflows.
  m_overflowBase = MidiTrafficOverflows();
  m_overflowsSeen = m_overflowBase;
  m_events.reserve(kTrafficCapacity);
  m_frameMs = FrameMsOfDisplay();
  m_look = new QTimer(this);
  // Single shot: it runs only after OnPosted starts it, so a quiet hub does not wake the thread.
  m_look->setSingleShot(true);
  m_look->setInterval(m_frameMs);
  connect(m_look, &QTimer::timeout, this, &CMidiTrafficHub::Drain);
  connect(&m_window, &CQtWindowTarget::MessageArrived, this, &CMidiTrafficHub::OnPosted);
  // Kept all along (the real-time side's cost is a bit per note), so a
  // zone map shown again shows exactly what is held.
  SetPlayedKeysWindow(m_window.Window());
}

CMidiTrafficHub::~CMidiTrafficHub() {
  // Done in the body, while m_window still exists: members are destroyed after it, and no one may
  // be left holding its handle.
  SetMidiTrafficRecording(false);
  SetMidiTrafficWindow(0);
  SetPlayedKeysWindow(0);
}

bool CMidiTrafficHub::Records() const {
  // The zone map is absent because it lives on the played keys, not on the ring.
  return m_shown[size_t(TrafficView::kMonitor)] || m_shown[size_t(TrafficView::kStage)];
}

bool CMidiTrafficHub::LookPending() const { return m_look->isActive(); }

void CMidiTrafficHub::SetShown(TrafficView view, bool shown) {
  // Compared before and after, so only the first of the two recording views shown and the last one
  // hidden switch anything. Hiding the monitor while the stage is shown changes nothing.
  const bool recorded = Records();
  m_shown[size_t(view)] = shown;
  if (Records() != recorded) {
    if (Records()) {
      // The ring is emptied and the window set before recording starts, so old records are not
      // shown as new and the first new one has a window to go to.
      DropStaleTraffic();
      SetMidiTrafficWindow(m_window.Window());
      SetMidiTrafficRecording(true);
    } else {
      SetMidiTrafficRecording(false);
      SetMidiTrafficWindow(0);
    }
  }
  if (view == TrafficView::kZoneMap) {
    WatchPlayedKeys(shown);
    if (shown) Drain();  // what changed while it was hidden
  }
}

// A record came or a key changed since the last look: looked at one frame
// later, so dense playing wakes this thread twice a frame at most.
void CMidiTrafficHub::OnPosted(uint32_t id) {
  // While a look is pending, further posts are dropped: the Drain to come takes what they
  // announced.
  if ((id != WM_PLAYED_KEYS && id != WM_MIDI_TRAFFIC) || m_look->isActive()) return;
  m_look->start();
}

CMidiTrafficHub::PortSnapshot CMidiTrafficHub::Snapshot() const {
  PortSnapshot ports;
  for (int p = 0; p < kPorts; ++p) {
    ports.in[size_t(p)] = m_portManager.InHandle(p);
    ports.out[size_t(p)] = m_portManager.OutHandle(p);
  }
  return ports;
}

int CMidiTrafficHub::PortOf(uint32_t handle, bool out) const {
  // A closed port has handle 0 in the snapshot, so searching for 0 would find the first closed
  // port.
  if (handle == 0) return -1;
  const auto& handles = out ? m_ports.out : m_ports.in;
  for (size_t p = 0; p < handles.size(); ++p)
    if (handles[p] == handle) return int(p);
  return -1;
}

// The names the ports were saved under, read again only when a port
// opened or closed.
void CMidiTrafficHub::NamePorts() {
  for (bool out : {false, true}) {
    for (int p = 0; p < kPorts; ++p) {
      const std::string key = std::string(out ? kOutKeyPrefix : kInKeyPrefix) + std::to_string(p);
      QString name = QString::fromStdString(m_profile.GetString(kPortsSection, key));
      // A port without a saved name is called "In 1" or "Out 1" by its index plus one. So no name
      // stays empty, which DrainRing relies on to see that names were read.
      if (name.isEmpty()) name = QStringLiteral("%1 %2").arg(out ? "Out" : "In").arg(p + 1);
      (out ? m_outNames : m_inNames)[size_t(p)] = name;
    }
  }
}

void CMidiTrafficHub::Drain() {
  ++m_drains;
  // Armed before the ring is emptied: done afterwards, a record landing between the last take and
  // the arming could go unnoticed.
  if (Records()) ArmMidiTrafficWake();
  DrainRing();
  if (!m_shown[size_t(TrafficView::kZoneMap)]) return;
  if (const std::bitset<128> keys = TakePlayedKeys(); keys != m_keys) {
    m_keys = keys;
    emit KeysChanged(m_keys);
  }
}

void CMidiTrafficHub::DrainRing() {
  // With no port open the first snapshot equals the empty m_ports, so the empty first name is what
  // makes the first drain read the names.
  if (const PortSnapshot now = Snapshot(); !(now == m_ports) || m_inNames[0].isEmpty()) {
    m_ports = now;
    NamePorts();
  }
  m_events.clear();
  TrafficRecord record;
  while (TakeMidiTraffic(record)) {
    m_latest = std::max(m_latest, record.time);
    // The message that came in goes before the sends of the same record. A record with inHandle 0
    // holds sends alone.
    if (record.inHandle != 0) {
      m_events.push_back({record.time, false, record.inHandle, record.inMessage});
      if (const int port = PortOf(record.inHandle, false); port >= 0) m_inLast[size_t(port)] = record.time;
    }
    // Bounded by kTrafficOutputs too, so a larger outCount cannot read past the output slots.
    for (uint32_t i = 0; i < record.outCount && i < uint32_t(kTrafficOutputs); ++i) {
      m_events.push_back({record.time, true, record.outHandle[i], record.outMessage[i], record.outPort[i]});
      if (const int port = PortOf(record.outHandle[i], true); port >= 0)
        m_outLast[size_t(port)] = record.time;
    }
  }
  const uint64_t overflows = MidiTrafficOverflows();
  if (overflows != m_overflowsSeen) {
    // Stored before the signal, because Overflows computes its total from it.
    m_overflowsSeen = overflows;
    emit Overflowed(Overflows());
  }
  // Receivers get a reference to the buffer the next drain clears: they must copy what they keep
  // and must not call Drain from the slot.
  if (!m_events.empty()) emit Arrived(m_events);
}

QString CMidiTrafficHub::PortName(uint32_t handle) const {
  if (handle == kScreenInputHandle) return QString::fromLatin1(kScreenPortName);
  // Inputs are searched first, by the ports as of the last drain.
  for (bool out : {false, true})
    if (const int port = PortOf(handle, out); port >= 0) return (out ? m_outNames : m_inNames)[size_t(port)];
  return QString();
}

QString CMidiTrafficHub::PortText(const TrafficEvent& event) const {
  const bool nowhere =
      event.out && event.port < kPorts && (event.handle == 0 || !m_portManager.IsOutPortOpen(event.port));
  // Ports are numbered from 1 on screen: index 2 reads "3 (not open)".
  if (nowhere) return QStringLiteral("%1 (not open)").arg(event.port + 1);
  return PortName(event.handle);
}

std::vector<StagePort> CMidiTrafficHub::Ports(uint64_t now) const {
  std::vector<StagePort> ports;
  for (bool out : {false, true}) {
    const auto& handles = out ? m_ports.out : m_ports.in;
    const auto& last = out ? m_outLast : m_inLast;
    for (size_t p = 0; p < handles.size(); ++p) {
      if (handles[p] == 0) continue;
      // A last time of 0 means no message yet, and the second test keeps the unsigned difference
      // from wrapping. A message at 1,000,000,000 is lit until 1,249,999,999.
      const bool lit = last[p] != 0 && now >= last[p] && now - last[p] < kLampNs;
      ports.push_back({PortName(handles[p]), !out, lit});
    }
  }
  return ports;
}

// Moves only when a drain reads the counter, so it matches the last Overflowed signal.
uint64_t CMidiTrafficHub::Overflows() const { return m_overflowsSeen - m_overflowBase; }
