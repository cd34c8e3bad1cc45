// SPDX-License-Identifier: GPL-3.0-or-later
// Devices that come and go: after the backend announced a change, the
// devices are listed again, open ports whose devices are back are connected
// by the backend under their handles, and saved ports whose devices appeared
// are opened at their port indexes. Also the retry while the MIDI system is
// away, and the connection state for the status bar.
#include <string>

#include "midi_engine.h"
#include "private_profile.h"

void CMidiEngine::NoteReconnected(const std::vector<uint32_t>& handles) {
  for (const uint32_t handle : handles)
    for (int port = 0; port < kPorts; ++port)
      if (OutHandle(port) == handle) m_reconnectedOut.set(size_t(port));
}

// A saved port that is not open and whose device is present now.
void CMidiEngine::OpenPortsThatAppeared(bool input) {
  const Direction& direction = input ? m_in : m_out;
  for (int n = 0; n < kPorts; ++n) {
    if ((input ? InHandle(n) : OutHandle(n)) != 0) continue;
    const int device = direction.Find(SavedPort(input, n));
    if (device != -1 && OpenPort(input, device, n) && !input) m_reconnectedOut.set(size_t(n));
  }
}

void CMidiEngine::OnDevicesChanged() {
  if (!m_table) return;
  std::vector<uint32_t> reconnected;
  m_system->RefreshDevices(reconnected);
  EnumerateDevices();
  NoteReconnected(reconnected);
  // Outputs first, so no input delivers a message before its outputs exist.
  OpenPortsThatAppeared(false);
  OpenPortsThatAppeared(true);
}

PortSet CMidiEngine::TakeReconnectedOutputs() {
  const PortSet ports = m_reconnectedOut;
  m_reconnectedOut.reset();
  return ports;
}

bool CMidiEngine::WaitsForMidiSystem() const { return IsWithoutMidiSystem() || !m_system->ServerRunning(); }

// Without a MIDI system no port can be open (the empty loopback has no
// devices), so the backend may change under the engine.
bool CMidiEngine::RetryMidiSystem() {
  if (IsWithoutMidiSystem()) {
    if (!RetryStartMidiSystem()) return false;
    m_system = &MidiSystem();
    EnumerateDevices();
    return true;
  }
  return m_system->Reconnect();
}

bool CMidiEngine::IsPortConnected(bool input, int port) const {
  const uint32_t handle = input ? InHandle(port) : OutHandle(port);
  return handle != 0 && m_system->IsConnected(handle);
}

std::vector<std::string> CMidiEngine::AbsentPorts(bool input) const {
  std::vector<std::string> names;
  for (int n = 0; n < kPorts; ++n) {
    const std::string name = SavedPort(input, n);
    if (!name.empty() && !IsPortConnected(input, n)) names.push_back(name);
  }
  return names;
}

MidiConnectionState CMidiEngine::ConnectionState() const {
  MidiConnectionState state;
  if (!IsWithoutMidiSystem()) state.system = m_system->Name();
  state.serverRunning = m_system->ServerRunning();
  for (int n = 0; n < kPorts; ++n) {
    state.outputs += IsPortConnected(false, n);
    state.inputs += IsPortConnected(true, n);
  }
  state.absentOutputs = AbsentPorts(false);
  state.absentInputs = AbsentPorts(true);
  return state;
}
