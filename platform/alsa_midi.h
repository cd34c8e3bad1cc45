// SPDX-License-Identifier: GPL-3.0-or-later
// The ALSA sequencer backend: one client named MidiClientName() ("KORU");
// devices are other clients' ports with the matching capabilities (readable and subscribable for
// inputs, writable and subscribable for outputs), named by port name, made
// unique and at most 31 bytes. Opening a device gives it a port of KORU's
// own ("in_1", "out_1", ...; kept and reused after a close) subscribed to the
// device's port. One input thread, real-time where allowed
// (realtime_scheduling.h), delivers the events of every open input to its
// callback; sends are direct (unqueued) events (CAlsaSends, alsa_sends.h):
// the callback's sends (the notes being played) are written at once, the
// other threads' sends paced to what the receivers take. The
// same thread reads the sequencer's announce port and announces devices
// that come, go or change; RefreshDevices lists them again and connects
// every open port to the device of its name (CAlsaDevices, alsa_devices.h).
#pragma once

#include <alsa/asoundlib.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "alsa_devices.h"
#include "alsa_sends.h"
#include "midi_slots.h"
#include "midi_system.h"
#include "realtime_scheduling.h"

class CAlsaMidiSystem final : public CMidiSystem {
 public:
  static constexpr size_t kSlots = 32;

  // Null with 'error' set when the sequencer is not there.
  static std::unique_ptr<CAlsaMidiSystem> Create(std::string& error);
  // Takes over an open sequencer handle; use Create.
  explicit CAlsaMidiSystem(snd_seq_t* sequencer);
  ~CAlsaMidiSystem() override;

  const char* Name() const override { return "alsa"; }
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
  // Input thread (inside the callback): never blocks. UI thread: takes a
  // lock that only the feeder of the held sends shares.
  void SendShort(uint32_t handle, uint32_t message) override;
  // Devices that come and go. UI thread.
  void RefreshDevices(std::vector<uint32_t>& reconnected) override;
  bool IsConnected(uint32_t handle) override;

  // KORU's client number on the sequencer.
  int ClientId() const { return snd_seq_client_id(m_sequencer); }
  // Counters, any thread: the sends' (CAlsaSends); input events the kernel
  // dropped because KORU's input pool was full; events the input thread has
  // taken from the sequencer, delivered or ignored.
  uint64_t LostSends() const { return m_sends.Refused(); }
  uint64_t InvalidSends() const { return m_sends.Invalid(); }
  uint64_t FullHeldSends() const { return m_sends.FullHeld(); }
  uint64_t InputOverflows() const { return m_inputOverflows.load(std::memory_order_relaxed); }
  uint64_t Deliveries() const { return m_deliveries.load(std::memory_order_acquire); }
  // How the input thread is scheduled: SCHED_FIFO where allowed.
  const RealtimeGrant& InputScheduling() const { return m_inputScheduling; }
  std::string SchedulingNote() const override { return RealtimeRefusedText(m_inputScheduling); }
  // Wakes the input thread, which hands the screen's messages over.
  void ScreenInputQueued() override;
  MidiLossCounts LossCounts() const override {
    MidiLossCounts counts;
    counts.refusedSends = LostSends();
    counts.invalidSends = InvalidSends();
    counts.fullQueueSends = FullHeldSends();
    counts.inputOverflows = InputOverflows();
    return counts;
  }
  // KORU's input pool on the sequencer, in events; sends held now.
  int InputPool() const { return m_inputPool; }
  size_t HeldSends() { return m_sends.Held(); }

 private:
  using Slot = CAlsaSlot;

  void RunInput();
  void Deliver(const snd_seq_event_t& event);
  void DeliverScreenInput();
  int PortFor(Slot& slot, const std::string& name, bool output);
  void WaitUntilDeliveryEnds();
  void EnlargeInputPool();

  snd_seq_t* m_sequencer;
  int m_inputPool = 0;
  int m_wakeFd = -1;
  int m_screenFd = -1;  // written when the screen played a message
  // The devices and the subscriptions of KORU's ports to them.
  CAlsaDevices m_devices;
  CHandleSerial m_handles;
  CMidiSlotTable<Slot, kSlots, false> m_inSlots{m_handles};
  CMidiSlotTable<Slot, kSlots, true> m_outSlots{m_handles};
  std::atomic<bool> m_delivering{false};
  std::atomic<uint64_t> m_deliveries{0};
  std::atomic<uint64_t> m_inputOverflows{0};
  // The sends to the output slots, with the UI thread's that wait for room
  // at their receivers and their feeder.
  CAlsaSends m_sends;
  std::thread m_input;
  RealtimeGrant m_inputScheduling;
};
