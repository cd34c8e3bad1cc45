// In-process virtual MIDI devices: for tests, and for machines without any
// MIDI system (then it has no devices at all). A test adds named inputs and
// outputs, injects messages into an input (the callback runs on the caller's
// thread) and reads what reached the outputs, in order, with the handle.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "midi_handles.h"
#include "midi_system.h"

class CLoopbackMidiSystem final : public CMidiSystem {
 public:
  struct Sent {
    uint32_t handle;
    uint32_t message;
    int device;  // output device id the handle belonged to, -1 for none
  };

  explicit CLoopbackMidiSystem(size_t sendCapacity = 1 << 16);

  // Setup, before ports open. Return the new device id.
  int AddInput(const std::string& name);
  int AddOutput(const std::string& name);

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
  int InDeviceCount() override { return m_inputCount; }
  int OutDeviceCount() override { return m_outputCount; }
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

 private:
  struct Input {
    std::string name;
    uint32_t handle = 0;
    bool started = false;
    bool failOpen = false;
    MidiInProc callback = nullptr;
    uintptr_t instance = 0;
  };
  struct Output {
    std::string name;
    std::atomic<uint32_t> handle{0};
    bool failOpen = false;
  };
  static constexpr size_t kMaxDevices = 64;
  static_assert(kMaxDevices <= kHandleSlotMask + 1);

  Input* FindInput(uint32_t handle);
  int FindOutput(uint32_t handle) const;

  std::array<Input, kMaxDevices> m_inputs;
  std::array<Output, kMaxDevices> m_outputs;  // read by senders on any thread
  int m_inputCount = 0;
  int m_outputCount = 0;
  std::vector<Sent> m_sent;       // preallocated record of sends
  std::atomic<size_t> m_sentCount{0};
  std::atomic<uint64_t> m_dropped{0};
  CHandleSerial m_handles;
};
