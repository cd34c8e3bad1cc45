// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA backend's devices (other clients' ports) and the subscriptions of
// KORU's ports to them. The devices are listed when the backend starts and
// again by List, after the sequencer announced ports or clients that came,
// went or changed: KORU's client subscribes a hidden port of its own to the
// sequencer's announce port, and the input thread hands what arrives there
// to TakeAnnouncement, which only announces the change (device_watch.h).
// The user-interface thread then lists the devices again and connects
// KORU's open ports by their device's name (Follow): a keyboard plugged in
// again gets a new client number, and its port is found by its name.
#pragma once

#include <alsa/asoundlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "alsa_slot.h"

class CAlsaDevices {
 public:
  struct Device {
    snd_seq_addr_t address;
    std::string name;  // as listed: unique, at most 31 bytes
  };
  // What a port needs to be a device of either direction.
  static constexpr unsigned kInputCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
  static constexpr unsigned kOutputCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
  // Tells where an output's sends go now (null: nowhere). UI thread.
  using Retarget = std::function<void(CAlsaSlot& output, const snd_seq_addr_t* to)>;

  CAlsaDevices(snd_seq_t* sequencer, Retarget retarget);

  // The announce port; before the input thread starts. Without it the
  // devices are still listed, only not followed.
  void Watch();
  // True when 'event' came to the announce port (it is handled then).
  // Input thread; wait-free.
  bool TakeAnnouncement(const snd_seq_event_t& event) const;

  // The devices, listed again. UI thread.
  void List();
  int InCount() const { return int(m_in.size()); }
  int OutCount() const { return int(m_out.size()); }
  bool InName(int device, std::string& name) const;
  bool OutName(int device, std::string& name) const;
  const Device& In(int device) const { return m_in[size_t(device)]; }
  const Device& Out(int device) const { return m_out[size_t(device)]; }

  // Connects an open port to the device of its name when it is there, and
  // disconnects it when not; a reconnected handle goes into 'reconnected'.
  void Follow(CAlsaSlot& slot, bool input, std::vector<uint32_t>& reconnected);
  // Ends the port's subscription, if any.
  void Disconnect(CAlsaSlot& slot, bool input);

 private:
  snd_seq_t* m_sequencer;
  Retarget m_retarget;
  int m_announcePort = -1;  // receives the announce port's events
  std::vector<Device> m_in;
  std::vector<Device> m_out;
};
