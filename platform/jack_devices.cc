// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK backend's devices and server that come and go. The server's
// notifications (ports registered, unregistered or renamed, clients that
// come and go, its own stop) arrive on libjack's notification thread; they
// only announce the change (device_watch.h), and the user-interface thread
// lists the devices again and connects KORU's open ports by their device's
// name. The process callback takes no part in it.
#include <cerrno>
#include <chrono>
#include <thread>

#include "device_watch.h"
#include "jack_midi.h"

namespace {

constexpr auto kConnectionWaitLimit = std::chrono::seconds(2);

template <typename Devices>
int FindDevice(const Devices& devices, const std::string& name) {
  for (size_t d = 0; d < devices.size(); ++d)
    if (devices[d].name == name) return int(d);
  return -1;
}

}  // namespace

// Before the client is activated.
void CJackMidiSystem::WatchClient() {
  jack_set_port_registration_callback(m_client, &CJackMidiSystem::OnPortRegistration, this);
  jack_set_port_rename_callback(m_client, &CJackMidiSystem::OnPortRename, this);
  jack_set_client_registration_callback(m_client, &CJackMidiSystem::OnClientRegistration, this);
  // jackd calls the one with the reason, PipeWire's libjack only the plain
  // one: both are registered, and a loss is handled once.
  jack_on_shutdown(m_client, &CJackMidiSystem::OnShutdown, this);
  jack_on_info_shutdown(m_client, &CJackMidiSystem::OnInfoShutdown, this);
  jack_set_xrun_callback(m_client, &CJackMidiSystem::OnXrun, this);
  m_clientThreads.Watch(m_client);
}

// Activates the client, noting the threads libjack runs for it.
// The client counts as answering from its activation on.
bool CJackMidiSystem::Activate() {
  m_silentAtCycle.store(UINT64_MAX);
  NoteAnswer();
  return m_clientThreads.Activate(m_client);
}

// JACK notification thread; wait-free.
void CJackMidiSystem::OnPortRegistration(jack_port_id_t, int, void*) { AnnounceDevicesChanged(); }

// JACK notification thread; wait-free.
void CJackMidiSystem::OnPortRename(jack_port_id_t, const char*, const char*, void*) {
  AnnounceDevicesChanged();
}

// JACK notification thread; wait-free.
void CJackMidiSystem::OnClientRegistration(const char*, int, void*) { AnnounceDevicesChanged(); }

// The server stopped or dropped KORU. A thread of libjack's; wait-free: no
// call into libjack is allowed here.
void CJackMidiSystem::OnShutdown(void* self) { static_cast<CJackMidiSystem*>(self)->NoteServerGone(); }

void CJackMidiSystem::OnInfoShutdown(jack_status_t, const char*, void* self) {
  static_cast<CJackMidiSystem*>(self)->NoteServerGone();
}

// Either callback, or both, once per lost client: one announcement.
void CJackMidiSystem::NoteServerGone() {
  if (!m_serverGone.exchange(true)) AnnounceDevicesChanged();
}

void CJackMidiSystem::RefreshDevices(std::vector<uint32_t>& reconnected) {
  if (m_serverGone.load()) {
    LeaveStoppedServer();
    return;
  }
  // A silent server is left as it was; the device watcher follows again
  // once it answers.
  if (!ServerAnswers()) return;
  ListDevices();
  for (InSlot& slot : m_inSlots) FollowDevice(slot, true, reconnected);
  for (OutSlot& slot : m_outSlots) FollowDevice(slot, false, reconnected);
}

// A port closed while the server did not answer is disconnected once it
// does, before the port is used again. UI thread.
template <typename Slot>
void CJackMidiSystem::DisconnectIfDue(Slot& slot) {
  if (!slot.disconnectDue || !m_client) return;
  jack_port_t* port = slot.port.load();
  if (port && !DisconnectAll(port)) return;  // not answered: again later
  slot.disconnectDue = false;
}

// A closed port's connections go, unless the program ends (the client's
// close takes them) or the server does not answer now (later, then).
template <typename Slot>
void CJackMidiSystem::Disconnect(Slot& slot) {
  if (!m_client || m_exiting) return;
  slot.disconnectDue = true;
  if (ServerAnswers()) DisconnectIfDue(slot);
}

template void CJackMidiSystem::Disconnect(InSlot&);
template void CJackMidiSystem::Disconnect(OutSlot&);
template void CJackMidiSystem::DisconnectIfDue(InSlot&);
template void CJackMidiSystem::DisconnectIfDue(OutSlot&);

// Connects an open port to its device when the device is there (again), and
// disconnects it when not: a renamed device keeps its connections in JACK,
// but under its old name it is gone. The server reports a connection that
// exists already (EEXIST), so a port whose connection was never lost is not
// counted as reconnected, even while the graph has not switched to it yet.
template <typename Slot>
void CJackMidiSystem::FollowDevice(Slot& slot, bool input, std::vector<uint32_t>& reconnected) {
  const uint32_t handle = slot.handle.load();
  jack_port_t* port = slot.port.load();
  if (handle == 0) DisconnectIfDue(slot);
  if (handle == 0 || !port) return;
  const auto& devices = input ? m_inDevices : m_outDevices;
  const int device = FindDevice(devices, slot.device);
  if (device < 0) {
    if (slot.connected) DisconnectAll(port);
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
  const int result = (input ? Connect(theirs, ours) : Connect(ours, theirs)).value_or(-1);
  const bool wasConnected = slot.connected;
  slot.connected = result == 0 || result == EEXIST;
  if (result == 0) NoteConnectionMade(port, theirs);
  if (result == 0 || (slot.connected && !wasConnected)) reconnected.push_back(handle);
}

void CJackMidiSystem::NoteConnectionMade(jack_port_t* ours, const std::string& theirs) {
  m_newConnections.push_back({ours, theirs});
}

// The server takes a new connection into the graph it runs at the start of
// a cycle; once the graph in use has it, every later send or input passes
// through it. Not at all while the server is away; the limit is only a
// safety net.
void CJackMidiSystem::WaitUntilConnectionsCarry() {
  const auto deadline = std::chrono::steady_clock::now() + kConnectionWaitLimit;
  for (const NewConnection& connection : m_newConnections) {
    while (m_client && !m_serverGone.load() &&
           jack_port_connected_to(connection.ours, connection.theirs.c_str()) == 0 &&
           jack_port_by_name(m_client, connection.theirs.c_str()) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  m_newConnections.clear();
}

// A port that is closed no longer waits for its connection.
void CJackMidiSystem::ForgetNewConnections(jack_port_t* ours) {
  std::erase_if(m_newConnections,
                [ours](const NewConnection& connection) { return connection.ours == ours; });
}

bool CJackMidiSystem::IsConnected(uint32_t handle) {
  if (!m_client || m_serverGone.load()) return false;
  if (const InSlot* in = FindIn(handle)) return in->connected;
  const OutSlot* out = FindOut(handle);
  return out && out->connected;
}

// The client is dead once the server stopped: no process cycle runs until
// Reconnect. It is closed once libjack's notification thread for it has
// ended (jack_client_threads.h). Open ports keep their handles and their
// devices' names.
void CJackMidiSystem::LeaveStoppedServer() {
  // A request still under way holds the client; its late return has the
  // devices followed again, and so this done then.
  if (!m_client || m_requests.Overdue()) return;
  m_clientThreads.WaitUntilNotificationThreadEnds();
  jack_client_close(m_client);
  m_client = nullptr;
  m_newConnections.clear();
  m_inProcess.store(false);
  // A new client's ports have no connections.
  for (InSlot& slot : m_inSlots) slot.connected = slot.disconnectDue = false;
  for (OutSlot& slot : m_outSlots) slot.connected = slot.disconnectDue = false;
  ListDevices();
}

bool CJackMidiSystem::Reconnect() {
  if (m_client) return !m_serverGone.load() && ServerRunning();
  jack_status_t status{};
  jack_client_t* client = OpenClient(status);
  if (!client) return false;
  m_client = client;
  m_sampleRate = jack_get_sample_rate(client);
  m_reserveBytes = 0;  // the new server's buffers may differ in size
  jack_set_process_callback(client, &CJackMidiSystem::OnProcess, this);
  WatchClient();
  DropStaleSends();
  // Cleared before the activation, so a loss of the new client is noted.
  m_serverGone.store(false);
  const std::optional<int> activated = ActivateAsked();
  // Not answered in time: the client is kept, as a silent server's.
  if (!activated) return false;
  if (*activated == 0) {
    jack_client_close(client);
    m_client = nullptr;
    m_serverGone.store(true);
    return false;
  }
  ListDevices();
  return true;
}

// The ports of the old client, under the same short names, each in its own
// slot, so every handle finds its port again. A slot whose port pointer is
// set had a port (of the closed client: it is only a mark until replaced).
// Before activation.
bool CJackMidiSystem::RegisterPortsAgain() {
  const auto again = [this](std::atomic<jack_port_t*>& slot, const std::string& name, unsigned long flags) {
    if (!slot.load()) return true;
    jack_port_t* port = jack_port_register(m_client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
    if (!port) return false;
    slot.store(port, std::memory_order_release);
    return true;
  };
  for (size_t i = 0; i < kSlots; ++i) {
    if (!again(m_inSlots[i].port, m_inSlots.PortName(i), JackPortIsInput) ||
        !again(m_outSlots[i].port, m_outSlots.PortName(i), JackPortIsOutput))
      return false;
  }
  return true;
}

// What the user-interface thread queued or held while no cycle ran is late
// now; it is counted and dropped. No process thread runs, so this thread may
// take from the rings; the lock keeps the feeder away from them meanwhile.
void CJackMidiSystem::DropStaleSends() { m_queued.DropStale(); }
