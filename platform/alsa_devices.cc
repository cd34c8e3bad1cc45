// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA backend's devices that come and go. KORU's client subscribes a
// hidden port of its own to the sequencer's announce port; the input thread
// reads what it announces (alsa_announce.h) and only announces the change
// (device_watch.h). The user-interface thread lists the devices again and
// connects KORU's open ports by their device's name: a keyboard plugged in
// again gets a new client number, and its port is found by its name.
#include <cerrno>

#include "alsa_announce.h"
#include "alsa_midi.h"
#include "device_watch.h"

namespace {

template <typename Devices>
int FindDevice(const Devices& devices, const std::string& name) {
  for (size_t d = 0; d < devices.size(); ++d)
    if (devices[d].name == name) return int(d);
  return -1;
}

bool SameAddress(const snd_seq_addr_t& a, const snd_seq_addr_t& b) {
  return a.client == b.client && a.port == b.port;
}

}  // namespace

// Before the input thread starts. Without the announce port the devices
// are still listed, only not followed.
void CAlsaMidiSystem::WatchAnnouncements() {
  m_announcePort =
      snd_seq_create_simple_port(m_sequencer, "announce", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                 SND_SEQ_PORT_TYPE_APPLICATION);
  if (m_announcePort >= 0)
    snd_seq_connect_from(m_sequencer, m_announcePort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
}

// Input thread; wait-free.
void CAlsaMidiSystem::OnAnnounce(const snd_seq_event_t& event) {
  if (ReadAlsaAnnounce(event, snd_seq_client_id(m_sequencer)).change != AlsaChange::kNone)
    AnnounceDevicesChanged();
}

void CAlsaMidiSystem::RefreshDevices(std::vector<uint32_t>& reconnected) {
  ListDevices();
  for (Slot& slot : m_inSlots) FollowDevice(slot, true, reconnected);
  for (Slot& slot : m_outSlots) FollowDevice(slot, false, reconnected);
}

void CAlsaMidiSystem::Disconnect(Slot& slot, bool input) {
  if (!slot.connected) return;
  const snd_seq_addr_t& a = slot.address;
  if (input)
    snd_seq_disconnect_from(m_sequencer, slot.port, a.client, a.port);
  else
    snd_seq_disconnect_to(m_sequencer, slot.port, a.client, a.port);
  slot.connected = false;
  if (!input) PaceTo(m_outSlots.IndexOf(slot), nullptr);
}

// A subscription that exists already is refused as busy, so a port whose
// connection was never lost is not counted as reconnected.
void CAlsaMidiSystem::FollowDevice(Slot& slot, bool input, std::vector<uint32_t>& reconnected) {
  const uint32_t handle = slot.handle.load();
  if (handle == 0 || slot.port < 0) return;
  const auto& devices = input ? m_inDevices : m_outDevices;
  const int device = FindDevice(devices, slot.device);
  if (device < 0) {
    Disconnect(slot, input);
    return;
  }
  const snd_seq_addr_t to = devices[size_t(device)].address;
  if (slot.connected && !SameAddress(slot.address, to)) Disconnect(slot, input);
  const int result = input ? snd_seq_connect_from(m_sequencer, slot.port, to.client, to.port)
                           : snd_seq_connect_to(m_sequencer, slot.port, to.client, to.port);
  const bool wasConnected = slot.connected;
  slot.connected = result == 0 || result == -EBUSY;
  slot.address = to;
  if (!input) PaceTo(m_outSlots.IndexOf(slot), slot.connected ? &to : nullptr);
  if (result == 0 || (slot.connected && !wasConnected)) reconnected.push_back(handle);
}

bool CAlsaMidiSystem::IsConnected(uint32_t handle) {
  if (const Slot* in = m_inSlots.Find(handle)) return in->connected;
  const Slot* out = m_outSlots.Find(handle);
  return out && out->connected;
}
