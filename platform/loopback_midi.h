// SPDX-License-Identifier: GPL-3.0-or-later
// In-process virtual MIDI devices: for tests, and for machines without any
// MIDI system (then it has no devices at all). A test adds named inputs and
// outputs, injects messages into an input (the callback runs on the caller's
// thread) and reads what reached the outputs, in order, with the handle.
// Devices can also be removed and added again while ports are open, like a
// cable pulled and put back: an open port then loses its connection at
// once, keeps its handle, and is connected again by RefreshDevices when a
// device of its name is back.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "midi_slots.h"
#include "midi_system.h"

class CLoopbackMidiSystem final : public CMidiSystem {
 public:
  struct Sent {
    uint32_t handle;
    uint32_t message;
    // The output the handle belongs to: its device id while no device was
    // removed (the number of its entry, in the order the outputs were added).
    int device;
  };

  explicit CLoopbackMidiSystem(size_t sendCapacity = 1 << 16);

  // Adds a device and returns its device id; a name that was removed comes
  // back in its old place, so its open port finds it again. Announces the
  // change (device_watch.h). UI thread.
  int AddInput(const std::string& name);
  int AddOutput(const std::string& name);
  // Removes the first present device of that name: the device ids after it
  // move up, an open port on it stays open, disconnected. Announces the
  // change. False when there is none. UI thread.
  bool RemoveInput(const std::string& name);
  bool RemoveOutput(const std::string& name);
  // A server of its own, for tests of a server that stops and returns: a
  // stop loses every connection and announces it; the next RefreshDevices
  // lets the server go (no devices, ServerRunning false) until Reconnect
  // finds it started again. UI thread.
  void StopServer();
  void StartServer() { m_serverUp = true; }

  // Delivers a message to an open, started input's callback on the calling
  // thread. False when the device is not open and started.
  bool Inject(int inDevice, uint32_t message, uint32_t code = MIM_DATA);

  // What reached the outputs since the last call, in order. Not while
  // another thread is sending.
  std::vector<Sent> TakeSent();
  // Forgets what was sent, without allocating (benchmarks). Same rule.
  void DiscardSent() { m_sentCount.store(0, std::memory_order_release); }
  // Sends dropped because the record was full.
  uint64_t DroppedSends() const { return m_dropped.load(std::memory_order_relaxed); }
  // Sends to an open port whose device was gone (they reach nothing).
  uint64_t DisconnectedSends() const { return m_disconnected.load(std::memory_order_relaxed); }
  MidiLossCounts LossCounts() const override {
    MidiLossCounts counts;
    counts.fullQueueSends = DroppedSends();
    return counts;
  }

  uint32_t InHandleOf(int device) const;   // 0 when not open
  uint32_t OutHandleOf(int device) const;  // 0 when not open
  bool IsInStarted(int device) const;
  int OpenInCount() const;
  int OpenOutCount() const;
  // Makes the next OpenIn/OpenOut of a device fail (tests of failed opens).
  void FailOpenOf(const std::string& name, bool fail);

  // CMidiSystem
  const char* Name() const override { return "loopback"; }
  int InDeviceCount() override;
  int OutDeviceCount() override;
  bool InDeviceName(int device, std::string& name) override;
  bool OutDeviceName(int device, std::string& name) override;
  uint32_t OpenIn(int device, MidiInProc callback, uintptr_t instance) override;
  bool StartIn(uint32_t handle) override;
  bool StopIn(uint32_t handle) override;
  bool ResetIn(uint32_t handle) override;
  bool CloseIn(uint32_t handle) override;
  uint32_t OpenOut(int device) override;
  bool CloseOut(uint32_t handle) override;
  void SendShort(uint32_t handle, uint32_t message) override;  // wait-free
  void RefreshDevices(std::vector<uint32_t>& reconnected) override;
  bool IsConnected(uint32_t handle) override;
  bool ServerRunning() const override { return m_linked; }
  bool Reconnect() override;

 private:
  // One entry per device name ever added; a removed device's entry stays,
  // so its port and handle keep their slot.
  struct Input {
    std::string name;
    bool present = true;
    bool connected = false;  // the open port reaches the device
    uint32_t handle = 0;
    bool started = false;
    bool failOpen = false;
    MidiInProc callback = nullptr;
    uintptr_t instance = 0;
  };
  struct Output {
    std::string name;
    bool present = true;
    std::atomic<bool> connected{false};  // read by senders on any thread
    std::atomic<uint32_t> handle{0};
    bool failOpen = false;
  };
  static constexpr size_t kMaxDevices = 64;
  static_assert(kMaxDevices <= kHandleSlotMask + 1);

  Input* FindInput(uint32_t handle);
  int FindOutput(uint32_t handle) const;
  // The entry of a device id (present entries in entry order), or -1.
  template <typename Entries>
  static int EntryOf(const Entries& entries, int count, int device);
  template <typename Entries>
  static int PresentCount(const Entries& entries, int count);

  std::array<Input, kMaxDevices> m_inputs;
  std::array<Output, kMaxDevices> m_outputs;  // read by senders on any thread
  int m_inputCount = 0;                       // entries in use
  int m_outputCount = 0;
  std::vector<Sent> m_sent;  // preallocated record of sends
  std::atomic<size_t> m_sentCount{0};
  std::atomic<uint64_t> m_dropped{0};
  std::atomic<uint64_t> m_disconnected{0};
  CHandleSerial m_handles;
  bool m_serverUp = true;  // the simulated server runs
  bool m_linked = true;    // the backend is connected to it
};
