// SPDX-License-Identifier: GPL-3.0-or-later
// The port manager: device names and lookups, opening ports at their port
// index, the ports saved in the profile at start-up, closing everything at
// exit; devices that come and go (after the backend announced a change the
// devices are listed again, open ports whose devices are back are connected
// by the backend under their handles, and saved ports whose devices appeared
// are opened at their port indexes), the retry while the MIDI system is away
// and the connection state for the status bar; and the MIDI Ports dialog's
// lists, filled from the devices and the ports saved in the profile and
// applied back by opening the chosen ports and saving them.
#include "port_manager.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "midi_input_handler.h"
#include "midi_system.h"
#include "private_profile.h"

namespace {

std::string PortKey(bool input, int n) { return (input ? kInKeyPrefix : kOutKeyPrefix) + std::to_string(n); }

struct Line {
  std::string text;
  bool selected = false;
  bool absent = false;
};

}  // namespace

CPortManager::CPortManager(CLiveTableWriter& writer, CPrivateProfile& profile)
    : m_writer(writer), m_profile(profile), m_system(&MidiSystem()) {
  EnumerateDevices();
}

CPortManager::~CPortManager() { CloseAllPorts(); }

void CPortManager::EnumerateDevices() {
  m_in.reported = std::max(0, m_system->InDeviceCount());
  for (int d = 0; d < m_in.Usable(); ++d) m_system->InDeviceName(d, m_in.names[d]);
  m_out.reported = std::max(0, m_system->OutDeviceCount());
  for (int d = 0; d < m_out.Usable(); ++d) m_system->OutDeviceName(d, m_out.names[d]);
  // A device description holds at most 31 characters of its name.
  for (Direction* direction : {&m_in, &m_out})
    for (std::string& name : direction->names)
      if (name.size() > size_t(kMaxPortName)) name.resize(kMaxPortName);
}

int CPortManager::Direction::Usable() const { return std::min(reported, kPortIndexes); }

int CPortManager::Direction::Find(const std::string& name) const {
  // An empty key means "no port"; it must not pick a device without a name.
  if (name.empty()) return -1;
  for (int d = 0; d < Usable(); ++d)
    if (names[d] == name) return d;
  return -1;
}

bool CPortManager::GetInPortName(int device, std::string& name) const {
  if (device < 0 || device >= m_in.Usable()) return false;
  name = m_in.names[device];
  return true;
}

bool CPortManager::GetOutPortName(int device, std::string& name) const {
  if (device < 0 || device >= m_out.Usable()) return false;
  name = m_out.names[device];
  return true;
}

int CPortManager::FindInPort(const std::string& name) const { return m_in.Find(name); }

int CPortManager::FindOutPort(const std::string& name) const { return m_out.Find(name); }

uint32_t CPortManager::InHandle(int port) const {
  return port >= 0 && port < kPortIndexes ? m_inHandle[port] : 0;
}

uint32_t CPortManager::OutHandle(int port) const { return m_writer.OutHandleAt(port); }

void CPortManager::CloseInHandle(uint32_t handle) {
  m_system->StopIn(handle);
  m_system->ResetIn(handle);
  m_system->CloseIn(handle);
}

// A port that another device displaces at its index is closed: nothing could
// address it any more, and its device becomes free to open elsewhere.
bool CPortManager::OpenInPort(int device, int port) {
  if (!m_writer.IsValid() || port < 0 || port >= kPortIndexes || device < 0 || device >= m_in.Usable())
    return false;
  const uint32_t handle =
      m_system->OpenIn(device, &MidiInputHandler, reinterpret_cast<uintptr_t>(m_writer.LiveTable()));
  if (handle == 0) return false;
  const uint32_t displaced = m_inHandle[port];
  m_inHandle[port] = handle;
  m_inDevice[size_t(port)] = m_in.names[size_t(device)];
  if (displaced != 0) CloseInHandle(displaced);
  m_system->StartIn(handle);
  return true;
}

bool CPortManager::OpenOutPort(int device, int port) {
  if (!m_writer.IsValid() || port < 0 || port >= kPortIndexes || device < 0 || device >= m_out.Usable())
    return false;
  const uint32_t handle = m_system->OpenOut(device);
  if (handle == 0) return false;
  const uint32_t displaced = m_writer.OutHandleAt(port);
  // The callback switches to the new handle first; a send that still goes
  // to the old one after it is closed does nothing.
  m_writer.StoreOutHandle(port, handle);
  m_outDevice[size_t(port)] = m_out.names[size_t(device)];
  if (displaced != 0) m_system->CloseOut(displaced);
  return true;
}

bool CPortManager::OpenPort(bool input, int device, int port) {
  return input ? OpenInPort(device, port) : OpenOutPort(device, port);
}

std::string CPortManager::SavedPort(bool input, int port) const {
  return m_profile.GetString(kPortsSection, (input ? kInKeyPrefix : kOutKeyPrefix) + std::to_string(port));
}

// Every saved key is looked at, whatever the number of devices present: a
// missing device must not hide a port saved at a higher index.
int CPortManager::OpenSavedPorts(bool input) {
  const Direction& direction = input ? m_in : m_out;
  int opened = 0;
  for (int n = 0; n < kPortIndexes; ++n) {
    const int device = direction.Find(SavedPort(input, n));
    if (device != -1 && OpenPort(input, device, n)) ++opened;
  }
  return opened;
}

// The warning, with what KORU waits for: no MIDI system, or the saved ports
// that are not connected (it connects them when they appear).
std::string CPortManager::StartupWarning() const {
  std::string text = kNoPortsWarning;
  if (IsWithoutMidiSystem()) text += std::string("\n\n") + kNoMidiSystemNote;
  const std::vector<std::string> outputs = AbsentPorts(false);
  const std::vector<std::string> inputs = AbsentPorts(true);
  if (!outputs.empty() || !inputs.empty()) text += "\n";
  for (const auto* names : {&outputs, &inputs})
    for (const std::string& name : *names) text += "\n" + std::string(kNotConnectedPrefix) + name;
  return text;
}

void CPortManager::OpenStartupPorts(uint32_t mainWindow, CWarningBox& warning) {
  m_writer.SetNotifyWindow(mainWindow);
  // Devices that came since the engine listed them, before anyone watched.
  std::vector<uint32_t> none;
  m_system->RefreshDevices(none);
  EnumerateDevices();
  // Outputs first, so no input delivers a message before its outputs exist.
  const int outputs = OpenSavedPorts(false);
  const int inputs = OpenSavedPorts(true);
  // The first patch's sends follow at once; they must not be lost.
  m_system->WaitUntilConnectionsCarry();
  if (outputs == 0 || inputs == 0) warning.ShowPortsWarning(StartupWarning());
}

void CPortManager::WaitUntilConnectionsCarry() { m_system->WaitUntilConnectionsCarry(); }

void CPortManager::CloseAllPorts() {
  if (!m_writer.IsValid()) return;
  // Inputs first, so no callback runs while the outputs go.
  for (uint32_t& handle : m_inHandle) {
    if (handle != 0) CloseInHandle(handle);
    handle = 0;
  }
  m_inDevice.fill(std::string());
  m_outDevice.fill(std::string());
  for (int port = 0; port < kPortIndexes; ++port) {
    if (const uint32_t handle = m_writer.OutHandleAt(port)) {
      m_writer.StoreOutHandle(port, 0);
      m_system->CloseOut(handle);
    }
  }
  m_writer.FreeTable();
}

void CPortManager::NoteReconnected(const std::vector<uint32_t>& handles) {
  for (const uint32_t handle : handles)
    for (int port = 0; port < kPortIndexes; ++port)
      if (OutHandle(port) == handle) m_reconnectedOut.set(size_t(port));
}

// A saved port that is not open and whose device is present now.
void CPortManager::OpenPortsThatAppeared(bool input) {
  const Direction& direction = input ? m_in : m_out;
  for (int n = 0; n < kPortIndexes; ++n) {
    if ((input ? InHandle(n) : OutHandle(n)) != 0) continue;
    const int device = direction.Find(SavedPort(input, n));
    if (device != -1 && OpenPort(input, device, n) && !input) m_reconnectedOut.set(size_t(n));
  }
}

void CPortManager::OnDevicesChanged() {
  if (!m_writer.IsValid()) return;
  std::vector<uint32_t> reconnected;
  m_system->RefreshDevices(reconnected);
  EnumerateDevices();
  NoteReconnected(reconnected);
  // Outputs first, so no input delivers a message before its outputs exist.
  OpenPortsThatAppeared(false);
  OpenPortsThatAppeared(true);
}

PortSet CPortManager::TakeReconnectedOutputs() {
  const PortSet ports = m_reconnectedOut;
  m_reconnectedOut.reset();
  return ports;
}

bool CPortManager::WaitsForMidiSystem() const { return IsWithoutMidiSystem() || !m_system->ServerRunning(); }

// Without a MIDI system no port can be open (the empty loopback has no
// devices), so the backend may change under the engine.
bool CPortManager::RetryMidiSystem() {
  if (IsWithoutMidiSystem()) {
    if (!RetryStartMidiSystem()) return false;
    m_system = &MidiSystem();
    EnumerateDevices();
    return true;
  }
  return m_system->Reconnect();
}

bool CPortManager::IsPortConnected(bool input, int port) const {
  const uint32_t handle = input ? InHandle(port) : OutHandle(port);
  return handle != 0 && m_system->IsConnected(handle);
}

std::vector<std::string> CPortManager::AbsentPorts(bool input) const {
  std::vector<std::string> names;
  for (int n = 0; n < kPortIndexes; ++n) {
    const std::string name = SavedPort(input, n);
    if (!name.empty() && !IsPortConnected(input, n)) names.push_back(name);
  }
  return names;
}

MidiConnectionState CPortManager::ConnectionState() const {
  MidiConnectionState state;
  if (!IsWithoutMidiSystem()) state.system = m_system->Name();
  state.serverRunning = m_system->ServerRunning();
  for (int n = 0; n < kPortIndexes; ++n) {
    state.outputs += IsPortConnected(false, n);
    state.inputs += IsPortConnected(true, n);
  }
  state.absentOutputs = AbsentPorts(false);
  state.absentInputs = AbsentPorts(true);
  return state;
}

void CPortManager::FillInPortList(CPortList& list) { FillPortList(list, true); }

void CPortManager::FillOutPortList(CPortList& list) { FillPortList(list, false); }

void CPortManager::ApplyInPortList(const CPortList& list) { ApplyPortList(list, true); }

void CPortManager::ApplyOutPortList(const CPortList& list) { ApplyPortList(list, false); }

void CPortManager::UpdateInPortList(CPortList& list) { UpdatePortList(list, true); }

void CPortManager::UpdateOutPortList(CPortList& list) { UpdatePortList(list, false); }

// Every saved port stands at its port index, selected: a present device's
// line, or the saved name marked absent. One device stands at one position
// (the first key that names it); an absent name is shown once. The other
// devices fill the free positions from the top, in device order, and follow
// below; a free position left over above a saved port is an empty line, so
// no saved port moves. The profile is not changed, but for empty keys
// written back as empty.
void CPortManager::FillPortList(CPortList& list, bool input) {
  const Direction& direction = input ? m_in : m_out;
  std::array<Line, kPortIndexes> placed;
  std::array<bool, kPortIndexes> devicePlaced{};
  int last = -1;
  for (int n = 0; n < kPortIndexes; ++n) {
    const std::string name = SavedPort(input, n);
    if (name.empty()) continue;
    int device = -1;
    for (int d = 0; d < direction.Usable() && device < 0; ++d)
      if (!devicePlaced[size_t(d)] && direction.names[size_t(d)] == name) device = d;
    const bool absent = direction.Find(name) == -1;
    const bool shown = std::any_of(placed.begin(), placed.end(),
                                   [&](const Line& line) { return line.absent && line.text == name; });
    if (device < 0 && (!absent || shown)) continue;
    if (device >= 0) devicePlaced[size_t(device)] = true;
    placed[size_t(n)] = Line{name, true, absent};
    last = n;
  }
  std::vector<Line> lines;
  int next = 0;  // the next device not placed
  const auto nextDevice = [&]() -> const std::string* {
    while (next < direction.Usable() && devicePlaced[size_t(next)]) ++next;
    return next < direction.Usable() ? &direction.names[size_t(next++)] : nullptr;
  };
  for (int n = 0; n <= last; ++n) {
    const std::string* free = placed[size_t(n)].selected ? nullptr : nextDevice();
    lines.push_back(placed[size_t(n)].selected ? placed[size_t(n)] : Line{free ? *free : ""});
  }
  while (const std::string* rest = nextDevice()) lines.push_back(Line{*rest});

  list.Clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    list.Append(lines[i].text);
    list.SetSelected(int(i), lines[i].selected);
    list.SetAbsent(int(i), lines[i].absent);
  }
  for (int n = 0; n < direction.Usable(); ++n)
    if (SavedPort(input, n).empty()) m_profile.WriteString(kPortsSection, PortKey(input, n), "");
}

// Stores a handle at a port index; the callback switches to it at once.
void CPortManager::SetPortHandle(bool input, int port, uint32_t handle) {
  if (input)
    m_inHandle[size_t(port)] = handle;
  else
    m_writer.StoreOutHandle(port, handle);
}

// OK connects again what lost its connection, then makes the open ports
// what the list shows, so every port index reaches the device shown at its
// line at once: a port that is open at another index moves there under its
// handle (a JACK or ALSA connection is kept, nothing is sent twice), ports
// that no selected line shows are closed, and the remaining selected lines'
// devices are opened. A selected line marked absent keeps its key and, when
// its port is open (disconnected), the port, so it connects when the device
// is back. Outputs that moved or opened are due the live patch.
void CPortManager::ApplyPortList(const CPortList& list, bool input) {
  std::vector<uint32_t> reconnected;
  m_system->RefreshDevices(reconnected);
  EnumerateDevices();
  NoteReconnected(reconnected);
  const Direction& direction = input ? m_in : m_out;
  std::array<std::string, kPortIndexes>& openDevice = input ? m_inDevice : m_outDevice;
  const int count = std::min(std::max(list.Count(), direction.Usable()), kPortIndexes);

  std::array<std::string, kPortIndexes> wanted;
  for (int n = 0; n < count; ++n)
    if (list.IsSelected(n)) wanted[size_t(n)] = list.Text(n);

  // Which open port each position keeps or takes over: its own when it
  // shows the same device, else the one open elsewhere.
  std::array<uint32_t, kPortIndexes> before{};
  for (int n = 0; n < kPortIndexes; ++n) before[size_t(n)] = input ? InHandle(n) : OutHandle(n);
  std::array<int, kPortIndexes> from;
  from.fill(-1);
  std::array<bool, kPortIndexes> taken{};
  const auto take = [&](int n, bool ownOnly) {
    const std::string& name = wanted[size_t(n)];
    if (name.empty() || from[size_t(n)] >= 0) return;
    for (int m = 0; m < kPortIndexes; ++m) {
      if (ownOnly && m != n) continue;
      if (!taken[size_t(m)] && before[size_t(m)] != 0 && openDevice[size_t(m)] == name) {
        from[size_t(n)] = m;
        taken[size_t(m)] = true;
        return;
      }
    }
  };
  for (int n = 0; n < kPortIndexes; ++n) take(n, true);
  for (int n = 0; n < kPortIndexes; ++n) take(n, false);

  std::array<std::string, kPortIndexes> devices;
  for (int n = 0; n < kPortIndexes; ++n) {
    const int m = from[size_t(n)];
    const uint32_t handle = m >= 0 ? before[size_t(m)] : 0;
    if (m >= 0) devices[size_t(n)] = openDevice[size_t(m)];
    if (handle != before[size_t(n)]) {
      SetPortHandle(input, n, handle);
      if (!input && handle != 0) m_reconnectedOut.set(size_t(n));
    }
  }
  openDevice = devices;
  // The callback no longer reaches the ports left over: they go.
  for (int m = 0; m < kPortIndexes; ++m) {
    if (taken[size_t(m)] || before[size_t(m)] == 0) continue;
    if (input)
      CloseInHandle(before[size_t(m)]);
    else
      m_system->CloseOut(before[size_t(m)]);
  }

  for (int n = 0; n < count; ++n) {
    const std::string key = PortKey(input, n);
    const std::string& text = wanted[size_t(n)];
    const int device = direction.Find(text);
    if (device == -1) {
      const bool keep = !text.empty() && list.IsAbsent(n);
      m_profile.WriteString(kPortsSection, key, keep ? text : "");
      continue;
    }
    if (from[size_t(n)] < 0 && OpenPort(input, device, n) && !input) m_reconnectedOut.set(size_t(n));
    m_profile.WriteString(kPortsSection, key, text);
  }
}

void CPortManager::UpdatePortList(CPortList& list, bool input) {
  const Direction& direction = input ? m_in : m_out;
  std::vector<std::string> unshown(direction.names.begin(), direction.names.begin() + direction.Usable());
  std::vector<int> gone;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string text = list.Text(i);
    if (text.empty()) continue;
    const auto present = std::find(unshown.begin(), unshown.end(), text);
    if (present != unshown.end()) {
      unshown.erase(present);
      list.SetAbsent(i, false);
    } else if (list.IsSelected(i) || list.IsAbsent(i)) {
      list.SetAbsent(i, true);
    } else {
      gone.push_back(i);
    }
  }
  const auto selectedBelow = [&](int line) {
    for (int i = line + 1; i < list.Count(); ++i)
      if (list.IsSelected(i)) return true;
    return false;
  };
  for (auto line = gone.rbegin(); line != gone.rend(); ++line) {
    list.Delete(*line);
    if (selectedBelow(*line - 1)) list.Insert(*line, "");
  }
  while (list.Count() > 0 && list.Text(list.Count() - 1).empty()) list.Delete(list.Count() - 1);
  for (const std::string& name : unshown) list.Append(name);
}
