// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK backend's devices (the MIDI ports of other JACK clients) and the
// connections of KORU's ports to them. The devices are listed when the
// backend starts and again by List, after the server announced ports or
// clients that came, went or were renamed, or its own stop (the client's
// notifications only announce the change: jack_client_life.h); the
// user-interface thread then connects KORU's open ports by their device's
// name (Follow). The process callback takes no part in it. Every request on
// the server goes through the client's life, so a silent server holds none.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "jack_client_life.h"
#include "midi_slots.h"
#include "midi_system.h"

// What a slot of KORU's ports of either direction holds.
struct CJackPortSlot : CMidiSlotBase {
  std::atomic<jack_port_t*> port{nullptr};
  bool disconnectDue = false;  // UI thread: closed while the server did not answer
};
struct CJackInSlot : CJackPortSlot {
  std::atomic<bool> started{false};
  std::atomic<jack_nframes_t> startFrame{0};
  MidiInProc callback = nullptr;  // set before the handle is published
  uintptr_t instance = 0;
};
struct CJackOutSlot : CJackPortSlot {
  void* buffer = nullptr;  // this cycle's buffer; process thread
  bool full = false;       // the buffer refused a send this cycle; process thread
};

class CJackDevices {
 public:
  struct Device {
    std::string port;  // full JACK port name
    std::string name;  // as listed: unique, at most 31 bytes
  };

  explicit CJackDevices(CJackClientLife& client) : m_client(client) {}

  // The other clients' ports, listed again (none while there is no client).
  // UI thread.
  void List();
  int InCount() const { return int(m_in.size()); }
  int OutCount() const { return int(m_out.size()); }
  bool InName(int device, std::string& name) const;
  bool OutName(int device, std::string& name) const;
  // A device's full port name; empty for no device.
  std::string InPort(int device) const;
  std::string OutPort(int device) const;
  const Device& In(int device) const { return m_in[size_t(device)]; }
  const Device& Out(int device) const { return m_out[size_t(device)]; }

  // The slot's port, registered under 'shortName' unless it has one (a
  // port registered late is kept in its slot for the slot's next open);
  // null when the server did not answer. UI thread.
  jack_port_t* PortFor(CJackPortSlot& slot, const std::string& shortName, unsigned long flags);
  // The slot's port registered again on a new client, when it had one.
  // Request thread, before the activation.
  bool RegisterAgain(CJackPortSlot& slot, const std::string& shortName, unsigned long flags);
  // Connects 'port', about to open in 'slot', to the device; false when the
  // server refused or did not answer. UI thread.
  bool ConnectOpening(CJackPortSlot& slot, jack_port_t* port, const Device& device, bool input);
  // Connects an open port to the device of its name when it is there, and
  // disconnects it when not; a reconnected handle goes into 'reconnected'.
  // UI thread.
  void Follow(CJackPortSlot& slot, bool input, std::vector<uint32_t>& reconnected);
  // A closed port's connections go, unless the program ends or the server
  // does not answer now (later, then). UI thread.
  void Disconnect(CJackPortSlot& slot);
  // After the client was left: a new client's ports have no connections.
  void ForgetConnections(CJackPortSlot& slot) { slot.connected = slot.disconnectDue = false; }

  // Returns once every connection made since the last call is in the graph
  // the server runs. UI thread.
  void WaitUntilConnectionsCarry();
  // A port that is closed no longer waits for its connection.
  void ForgetNewConnections(jack_port_t* ours);
  void ForgetNewConnections() { m_newConnections.clear(); }
  // The program's end: the client's close takes the connections.
  void PrepareExit() { m_exiting = true; }

 private:
  // Connections made since the last WaitUntilConnectionsCarry.
  struct NewConnection {
    jack_port_t* ours;
    std::string theirs;  // full port name
  };

  void DisconnectIfDue(CJackPortSlot& slot);
  void NoteConnectionMade(jack_port_t* ours, const std::string& theirs);

  CJackClientLife& m_client;
  std::vector<Device> m_in;
  std::vector<Device> m_out;
  std::vector<NewConnection> m_newConnections;
  bool m_exiting = false;
};
