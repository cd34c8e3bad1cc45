// SPDX-License-Identifier: GPL-3.0-or-later
#include "alsa_devices.h"

#include <cerrno>

#include "alsa_announce.h"
#include "device_names.h"
#include "device_watch.h"

namespace {

bool SameAddress(const snd_seq_addr_t& a, const snd_seq_addr_t& b) {
  return a.client == b.client && a.port == b.port;
}

}  // namespace

CAlsaDevices::CAlsaDevices(snd_seq_t* sequencer, Retarget retarget)
    : m_sequencer(sequencer), m_retarget(std::move(retarget)) {}

void CAlsaDevices::Watch() {
  // NO_EXPORT marks the port as not meant for other programs' listings. If creation fails, the
  // number stays negative and matches no event's destination, so TakeAnnouncement claims nothing.
  m_announcePort =
      snd_seq_create_simple_port(m_sequencer, "announce", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                 SND_SEQ_PORT_TYPE_APPLICATION);
  if (m_announcePort >= 0)
    snd_seq_connect_from(m_sequencer, m_announcePort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
}

bool CAlsaDevices::TakeAnnouncement(const snd_seq_event_t& event) const {
  if (event.dest.port != m_announcePort) return false;
  // True is returned even for an announcement of no change, so RunInput never passes it to
  // Deliver.
  if (ReadAlsaAnnounce(event, snd_seq_client_id(m_sequencer)).change != AlsaChange::kNone)
    AnnounceDevicesChanged();
  return true;
}

void CAlsaDevices::List() {
  m_in.clear();
  m_out.clear();
  const int own = snd_seq_client_id(m_sequencer);
  snd_seq_client_info_t* client = nullptr;
  snd_seq_port_info_t* port = nullptr;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  std::vector<std::string> inNames, outNames;
  // Each query moves on to the next higher number, so -1 starts before client 0; the ports below
  // are walked the same way.
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(m_sequencer, client) >= 0) {
    const int id = snd_seq_client_info_get_client(client);
    if (id == own || id == SND_SEQ_CLIENT_SYSTEM) continue;
    snd_seq_port_info_set_client(port, id);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(m_sequencer, port) >= 0) {
      const unsigned caps = snd_seq_port_info_get_capability(port);
      if (caps & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
      const Device device{*snd_seq_port_info_get_addr(port), snd_seq_port_info_get_name(port)};
      // Both bits are needed: a port that is readable but not subscribable is no input. One with
      // all four bits goes into both lists.
      if ((caps & kInputCaps) == kInputCaps) m_in.push_back(device);
      if ((caps & kOutputCaps) == kOutputCaps) m_out.push_back(device);
    }
  }
  for (Device& d : m_in) inNames.push_back(d.name);
  for (Device& d : m_out) outNames.push_back(d.name);
  // Inputs and outputs are named separately, and the names go back by position, so they must
  // return in the same order and number.
  inNames = MakeDeviceNames(inNames);
  outNames = MakeDeviceNames(outNames);
  for (size_t i = 0; i < m_in.size(); ++i) m_in[i].name = inNames[i];
  for (size_t i = 0; i < m_out.size(); ++i) m_out[i].name = outNames[i];
}

bool CAlsaDevices::InName(int device, std::string& name) const { return DeviceNameAt(m_in, device, name); }

bool CAlsaDevices::OutName(int device, std::string& name) const { return DeviceNameAt(m_out, device, name); }

void CAlsaDevices::Disconnect(CAlsaSlot& slot, bool input) {
  if (!slot.connected) return;
  const snd_seq_addr_t& a = slot.address;
  if (input)
    snd_seq_disconnect_from(m_sequencer, slot.port, a.client, a.port);
  else
    snd_seq_disconnect_to(m_sequencer, slot.port, a.client, a.port);
  slot.connected = false;
  if (!input) m_retarget(slot, nullptr);
}

// A subscription that exists already is refused as busy, so a port whose
// connection was never lost is not counted as reconnected.
void CAlsaDevices::Follow(CAlsaSlot& slot, bool input, std::vector<uint32_t>& reconnected) {
  const uint32_t handle = slot.handle.load();
  // A closed slot keeps its port for reuse, so the port number alone does not show that it is
  // open.
  if (handle == 0 || slot.port < 0) return;
  const auto& devices = input ? m_in : m_out;
  const int device = DeviceIndexOf(devices, slot.device);
  if (device < 0) {
    Disconnect(slot, input);
    return;
  }
  const snd_seq_addr_t to = devices[size_t(device)].address;
  // A device may move from 20:0 to 24:0 under the same name; the old subscription must end before
  // its address is overwritten below. This also clears 'connected', so the new connection counts
  // as reconnected.
  if (slot.connected && !SameAddress(slot.address, to)) Disconnect(slot, input);
  // Tried even when the slot is marked connected: a device that left and came back at the same
  // address between two listings has lost its subscription, and only a result of 0 shows it.
  const int result = input ? snd_seq_connect_from(m_sequencer, slot.port, to.client, to.port)
                           : snd_seq_connect_to(m_sequencer, slot.port, to.client, to.port);
  const bool wasConnected = slot.connected;
  slot.connected = result == 0 || result == -EBUSY;
  slot.address = to;
  if (!input) m_retarget(slot, slot.connected ? &to : nullptr);
  if (result == 0 || (slot.connected && !wasConnected)) reconnected.push_back(handle);
}
