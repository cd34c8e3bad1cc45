// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack_devices.h"

#include <jack/midiport.h>

#include <cerrno>
#include <chrono>
#include <string_view>
#include <thread>

#include "device_names.h"

namespace {

constexpr auto kConnectionWaitLimit = std::chrono::seconds(2);

std::vector<std::string> PortsOfOthers(jack_client_t* client, unsigned long flags) {
  const std::string own = std::string(jack_get_client_name(client)) + ":";
  std::vector<std::string> ports;
  if (const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
    for (const char** name = names; *name; ++name)
      if (std::string_view(*name).substr(0, own.size()) != own) ports.emplace_back(*name);
    jack_free(names);
  }
  return ports;
}

}  // namespace

void CJackDevices::List() {
  m_in.clear();
  m_out.clear();
  jack_client_t* client = m_client.Client();
  if (!client) return;
  // Other clients' outputs are KORU's input devices, and the other way round.
  const auto sources = PortsOfOthers(client, JackPortIsOutput);
  const auto destinations = PortsOfOthers(client, JackPortIsInput);
  const auto sourceNames = MakeDeviceNames(sources);
  const auto destinationNames = MakeDeviceNames(destinations);
  for (size_t i = 0; i < sources.size(); ++i) m_in.push_back({sources[i], sourceNames[i]});
  for (size_t i = 0; i < destinations.size(); ++i) m_out.push_back({destinations[i], destinationNames[i]});
}

bool CJackDevices::InName(int device, std::string& name) const { return DeviceNameAt(m_in, device, name); }

bool CJackDevices::OutName(int device, std::string& name) const { return DeviceNameAt(m_out, device, name); }

std::string CJackDevices::InPort(int device) const {
  return device >= 0 && size_t(device) < m_in.size() ? m_in[size_t(device)].port : "";
}

std::string CJackDevices::OutPort(int device) const {
  return device >= 0 && size_t(device) < m_out.size() ? m_out[size_t(device)].port : "";
}

jack_port_t* CJackDevices::PortFor(CJackPortSlot& slot, const std::string& shortName, unsigned long flags) {
  std::atomic<jack_port_t*>& port = slot.port;
  if (jack_port_t* existing = port.load()) return existing;
  jack_client_t* client = m_client.Client();
  const auto asked = m_client.Ask([client, &port, shortName, flags] {
    if (!port.load())
      port.store(jack_port_register(client, shortName.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0),
                 std::memory_order_release);
    return 0;
  });
  return asked ? port.load() : nullptr;
}

// Under the same short name, in the same slot, so every handle finds its
// port again. A slot whose port pointer is set had a port (of the closed
// client: it is only a mark until replaced).
bool CJackDevices::RegisterAgain(CJackPortSlot& slot, const std::string& shortName, unsigned long flags) {
  if (!slot.port.load()) return true;
  jack_port_t* port =
      jack_port_register(m_client.Client(), shortName.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
  if (!port) return false;
  slot.port.store(port, std::memory_order_release);
  return true;
}

bool CJackDevices::ConnectOpening(CJackPortSlot& slot, jack_port_t* port, const Device& device, bool input) {
  DisconnectIfDue(slot);
  const std::string ours = jack_port_name(port);
  const std::optional<int> asked =
      input ? m_client.Connect(device.port, ours) : m_client.Connect(ours, device.port);
  // A connection made late goes before the slot's next open.
  if (!asked) slot.disconnectDue = true;
  const int connected = asked.value_or(-1);
  if (connected != 0 && connected != EEXIST) return false;
  if (connected == 0) NoteConnectionMade(port, device.port);
  return true;
}

// A port closed while the server did not answer is disconnected once it
// does, before the port is used again.
void CJackDevices::DisconnectIfDue(CJackPortSlot& slot) {
  if (!slot.disconnectDue || !m_client.Client()) return;
  jack_port_t* port = slot.port.load();
  if (port && !m_client.DisconnectAll(port)) return;  // not answered: again later
  slot.disconnectDue = false;
}

void CJackDevices::Disconnect(CJackPortSlot& slot) {
  if (!m_client.Client() || m_exiting) return;
  slot.disconnectDue = true;
  if (m_client.Answers()) DisconnectIfDue(slot);
}

// A renamed device keeps its connections in JACK, but under its old name it
// is gone. The server reports a connection that exists already (EEXIST), so
// a port whose connection was never lost is not counted as reconnected,
// even while the graph has not switched to it yet.
void CJackDevices::Follow(CJackPortSlot& slot, bool input, std::vector<uint32_t>& reconnected) {
  const uint32_t handle = slot.handle.load();
  jack_port_t* port = slot.port.load();
  if (handle == 0) DisconnectIfDue(slot);
  if (handle == 0 || !port) return;
  const auto& devices = input ? m_in : m_out;
  const int device = DeviceIndexOf(devices, slot.device);
  if (device < 0) {
    if (slot.connected) m_client.DisconnectAll(port);
    slot.connected = false;
    return;
  }
  const std::string& theirs = devices[size_t(device)].port;
  // A connection the graph has already needs no request: most listings
  // follow a change elsewhere (KORU's own ports among them), and every
  // request is one more chance to meet a server that freezes meanwhile.
  if (slot.connected && jack_port_connected_to(port, theirs.c_str())) return;
  const std::string ours = jack_port_name(port);
  // Not answered in time: not connected now; the next listing after the
  // late answer finds the connection if it was made (EEXIST).
  const int result = (input ? m_client.Connect(theirs, ours) : m_client.Connect(ours, theirs)).value_or(-1);
  const bool wasConnected = slot.connected;
  slot.connected = result == 0 || result == EEXIST;
  if (result == 0) NoteConnectionMade(port, theirs);
  if (result == 0 || (slot.connected && !wasConnected)) reconnected.push_back(handle);
}

void CJackDevices::NoteConnectionMade(jack_port_t* ours, const std::string& theirs) {
  m_newConnections.push_back({ours, theirs});
}

// The server takes a new connection into the graph it runs at the start of
// a cycle; once the graph in use has it, every later send or input passes
// through it. Not at all while the server is away; the limit is only a
// safety net.
void CJackDevices::WaitUntilConnectionsCarry() {
  const auto deadline = std::chrono::steady_clock::now() + kConnectionWaitLimit;
  for (const NewConnection& connection : m_newConnections) {
    while (m_client.Client() && !m_client.Gone() &&
           jack_port_connected_to(connection.ours, connection.theirs.c_str()) == 0 &&
           jack_port_by_name(m_client.Client(), connection.theirs.c_str()) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  m_newConnections.clear();
}

void CJackDevices::ForgetNewConnections(jack_port_t* ours) {
  std::erase_if(m_newConnections,
                [ours](const NewConnection& connection) { return connection.ours == ours; });
}
