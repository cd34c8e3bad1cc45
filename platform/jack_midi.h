// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK backend. Devices are the MIDI ports of other JACK clients, listed
// when the backend starts and again by RefreshDevices, after the server
// announced ports or clients that came, went or were renamed (or its own
// stop: CJackDevices, jack_devices.h). Opening a device gives it a port of
// KORU's own client ("in_1", "out_1", ...; a port is kept and reused after a
// close) connected to the device's port; closing disconnects it. An open port
// remembers its device's name and is connected again when the device is
// back, also after the server itself stopped and returned.
//
// Input events reach the callback inside JACK's process callback, merged
// over all open inputs in frame order. A send made inside the callback goes
// into the output port's buffer of the same cycle, at the frame of the input
// event being handled. A send from another thread (the user-interface
// thread: the only other sender) goes through a lock-free ring per output
// and is written at frame 0 of the next cycle; what does not fit into one
// cycle follows in the next ones, in order. When a ring is full (a panic
// storm, a stalled server) the sends are held on the user-interface side
// and a feeder thread hands them on to the ring as it drains, in order.
//
// While a patch load runs (the live load gate is shut), input is not handed
// to the callback: the rest of the cycle's messages are kept, in order, and
// handed over at frame 0 of the first cycle after the load, before that
// cycle's own input.
//
// The client's open, notifications, requests and close are CJackClientLife's
// (jack_client_life.h); the device lists and the connections of KORU's ports
// CJackDevices'. This class keeps the slots, the process callback and the
// sends.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cycle_outputs.h"
#include "frame_milliseconds.h"
#include "jack_client_life.h"
#include "jack_devices.h"
#include "kept_input.h"
#include "live_load_gate.h"
#include "midi_slots.h"
#include "midi_system.h"
#include "ringed_sends.h"

class CJackMidiSystem final : public CMidiSystem {
 public:
  static constexpr size_t kSlots = 32;              // open ports per direction
  static constexpr size_t kRingCapacity = 1 << 13;  // queued sends per output
  // Sends held beyond the rings, all outputs together (8 MiB; some 490
  // panics with note events on one output).
  static constexpr size_t kHeldCapacity = 1 << 20;
  static constexpr size_t kKeptCapacity = 1 << 13;  // input kept during patch loads
  // How long the feeder waits for a cycle before it looks again, in case the
  // server stopped running cycles.
  static constexpr std::chrono::milliseconds kFeederWaitLimit{100};

  // Connects to the default server (JACK_DEFAULT_SERVER) as the client
  // MidiClientName() ("KORU"); never starts a server. Null with 'error' set when none answers.
  static std::unique_ptr<CJackMidiSystem> Create(std::string& error);
  // Takes over an open client; use Create.
  explicit CJackMidiSystem(jack_client_t* client);
  ~CJackMidiSystem() override;

  // CMidiSystem
  const char* Name() const override { return "jack"; }
  int InDeviceCount() override { return m_devices.InCount(); }
  int OutDeviceCount() override { return m_devices.OutCount(); }
  bool InDeviceName(int device, std::string& name) override;
  bool OutDeviceName(int device, std::string& name) override;
  uint32_t OpenIn(int device, MidiInProc callback, uintptr_t instance) override;
  bool StartIn(uint32_t handle) override;
  bool StopIn(uint32_t handle) override;
  bool ResetIn(uint32_t handle) override;
  bool CloseIn(uint32_t handle) override;
  uint32_t OpenOut(int device) override;
  bool CloseOut(uint32_t handle) override;
  // JACK process thread (inside the callback): wait-free. UI thread: takes
  // a lock that only the feeder thread shares, never the process thread.
  void SendShort(uint32_t handle, uint32_t message) override;
  // Devices and the server that come and go. UI thread.
  void RefreshDevices(std::vector<uint32_t>& reconnected) override;
  bool IsConnected(uint32_t handle) override;
  // False too while the server is silent (CJackClientLife::Running).
  bool ServerRunning() const override { return m_life.Running(); }
  bool Reconnect() override;
  void WaitUntilConnectionsCarry() override;
  // The program's end: no port is disconnected one by one, and the client
  // is closed on a thread of its own, waited for at most 'limit'.
  void PrepareExit() override { m_devices.PrepareExit(); }
  bool CloseWithin(std::chrono::milliseconds limit) override;

  // Full JACK names: of a device's port, and of KORU's port behind a handle.
  std::string InDevicePort(int device) const { return m_devices.InPort(device); }
  std::string OutDevicePort(int device) const { return m_devices.OutPort(device); }
  std::string PortOfHandle(uint32_t handle) const;
  std::string ClientName() const { return m_life.Name(); }

  // Counters, any thread: UI sends dropped because the held sends reached
  // kHeldCapacity or the server had stopped; sends from the callback that
  // did not fit into the cycle's buffer (once it is full, the rest of the
  // cycle's sends to it are counted without asking JACK); sends that were no
  // complete short message (not sent); malformed input (not handed on);
  // input events the server could not fit into a cycle.
  uint64_t FullRingSends() const { return m_queued.FullSends(); }
  uint64_t LostCallbackSends() const { return m_lostCallbackSends.load(std::memory_order_relaxed); }
  uint64_t InvalidSends() const { return m_invalidSends.load(std::memory_order_relaxed); }
  uint64_t MalformedInputs() const { return m_malformedInputs.load(std::memory_order_relaxed); }
  uint64_t InputOverflows() const { return m_inputOverflows.load(std::memory_order_relaxed); }
  // UI sends that were still queued when the server stopped; dropped when
  // it returned, since they are late by then. Any thread.
  uint64_t StaleSends() const { return m_queued.StaleSends(); }
  MidiLossCounts LossCounts() const override;
  // Every cycle looks for messages from the screen: nothing to wake.
  void ScreenInputQueued() override {}
  // Input messages kept during a patch load that were not handed over: the
  // keeping buffer was full, or their input was stopped or closed since.
  uint64_t LostKeptInputs() const { return m_kept.Lost(); }
  // Process cycles run so far.
  uint64_t Cycles() const { return m_cycles.load(std::memory_order_acquire); }
  // UI sends held now, waiting for room in their ring.
  size_t HeldSends() { return m_queued.Held(); }
  // How often the process thread posted the feeder of the held sends, and
  // how often the feeder woke, since the backend started. Any thread.
  uint64_t FeederPosts() const { return m_queued.FeederPosts(); }
  uint64_t FeederWakes() const { return m_queued.FeederWakes(); }
  // Cycles the server reported as overrun (its xrun notification): a client,
  // KORU or another, did not finish in time, and the server may then have
  // dropped, delayed or repeated what the clients wrote in that cycle.
  uint64_t Xruns() const { return m_life.Xruns(); }

  // The process callback (its argument is the backend), for the benchmark
  // that times it: it installs a timing wrapper before the client activates.
  static JackProcessCallback ProcessCallback() { return &CJackMidiSystem::OnProcess; }

 private:
  using Queued = CRingedSends<kSlots, kRingCapacity>;
  using QueuedSend = Queued::Send;
  using InSlot = CJackInSlot;
  using OutSlot = CJackOutSlot;
  using KeptMessage = CKeptInput<kKeptCapacity>::Message;
  // Where an input stands while the cycle's events are merged.
  struct InCursor {
    InSlot* slot;
    uint32_t handle;
    void* buffer;
    uint32_t count;
    uint32_t next;            // the event after 'event'
    jack_midi_event_t event;  // the input's next event to hand over
    jack_nframes_t base;      // frame time of the cycle start less the input's start
  };

  bool RegisterPortsAgain();
  void LeaveStoppedServer();

  static int OnProcess(jack_nframes_t frames, void* self);
  void Process(jack_nframes_t frames);
  void PrepareOutput(OutSlot& slot, jack_nframes_t frames);
  void DispatchInputs(jack_nframes_t frames);
  bool Advance(InCursor& cursor);
  void Deliver(const InCursor& cursor);
  void DeliverSplit(const InCursor& cursor, uint32_t milliseconds);
  void WriteFromCallback(OutSlot& slot, uint32_t message, int length);
  void SendShortChecked(uint32_t handle, uint32_t message);
  void HandOver(const InSlot& slot, uint32_t handle, uint32_t message, uint32_t milliseconds);
  void ReleaseKept();
  void DeliverScreenInput();
  bool OnProcessThread() const;
  // The end of a cycle: the server answers.
  void NoteAnswer() { m_life.NoteAnswer(); }

  InSlot* FindIn(uint32_t handle);
  void WaitUntilCycleEnds();

  std::atomic<uint64_t> m_cycles{0};
  // The client, null while the server is away; the devices and the
  // connections of KORU's ports to them. UI thread.
  CJackClientLife m_life;
  CJackDevices m_devices{m_life};
  // The slots below these may have a port: a cycle looks at no other, so
  // an idle cycle touches little memory. Raised by the UI thread before a
  // slot gets its port, never lowered (a port is kept for the slot's reuse).
  std::atomic<size_t> m_inSlotsUsed{0};
  std::atomic<size_t> m_outSlotsUsed{0};
  // What a send from the callback needs of each output, taken at the
  // cycle's start (the callback's sends write through it); process thread.
  CCycleOutputs m_cycle;
  static_assert(kSlots == CCycleOutputs::kOutputs);
  CHandleSerial m_handles;
  CMidiSlotTable<InSlot, kSlots, false> m_inSlots{m_handles};
  CMidiSlotTable<OutSlot, kSlots, true> m_outSlots{m_handles};
  jack_nframes_t m_sampleRate = 48000;
  // The input's time stamps, taken again at a cycle's start when the rate
  // changed (a new server); process thread.
  CFrameMilliseconds m_toMilliseconds;

  // Whether a cycle runs (WaitUntilCycleEnds); senders tell where they run
  // by a thread-local mark.
  std::atomic<bool> m_inProcess{false};
  size_t m_reserveBytes = 0;  // buffer room kept for the callback's sends

  // The UI thread's sends: the rings, the sends held behind them and their
  // feeder, which moves them into the rings. The process thread only wakes
  // it (no lock, no wait), and only while sends are held, at most once until
  // the feeder has woken.
  Queued m_queued{kHeldCapacity, kFeederWaitLimit, m_life.GoneFlag()};
  // Input kept during a patch load; the process thread is inside the live
  // table's load gate from the start of a cycle until it sees a load
  // waiting, or the cycle ends.
  CKeptInput<kKeptCapacity> m_kept{LiveLoadGate()};

  std::atomic<uint64_t> m_lostCallbackSends{0};
  std::atomic<uint64_t> m_invalidSends{0};
  std::atomic<uint64_t> m_malformedInputs{0};
  std::atomic<uint64_t> m_inputOverflows{0};
};
