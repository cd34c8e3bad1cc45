// SPDX-License-Identifier: GPL-3.0-or-later
// One MIDI backend under test with one source device and one destination
// device the test controls: the loopback backend with virtual devices, the
// JACK backend with CJackPeer clients on the private server of the run, or
// the ALSA backend with a CAlsaPeer client on the machine's sequencer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alsa_midi.h"
#include "alsa_peer.h"
#include "jack_midi.h"
#include "jack_peer.h"
#include "loopback_fixture.h"
#include "midi_system.h"
#include "wait_for.h"

// What an input callback saw, recorded without allocating (it may run on
// JACK's process thread), and forwarded to 'outHandle' when that is set.
struct CPassThrough {
  static constexpr size_t kCapacity = 1 << 14;
  struct Call {
    uint32_t handle;
    uint32_t code;
    uint32_t message;
  };
  std::atomic<uint32_t> outHandle{0};
  std::array<Call, kCapacity> calls{};
  std::atomic<size_t> count{0};
  // While set, the callback waits (up to a safety limit) until it is
  // cleared: the test then knows which cycle the process thread is in.
  std::atomic<bool> hold{false};
  std::atomic<bool> holding{false};

  std::vector<Call> Calls() const {
    return std::vector<Call>(calls.begin(), calls.begin() + long(count.load()));
  }
  std::vector<uint32_t> Messages() const {
    std::vector<uint32_t> messages;
    for (const Call& call : Calls()) messages.push_back(call.message);
    return messages;
  }
};

// The input callback of the tests. Driver thread; waits only while a test
// holds it.
void PassThroughProc(uint32_t handle, uint32_t code, uintptr_t instance, uintptr_t param1, uintptr_t param2);

enum class BackendKind { kLoopback, kJack, kAlsa };

class CBackendHarness {
 public:
  virtual ~CBackendHarness() = default;
  virtual CMidiSystem& System() = 0;
  virtual int InDevice() const = 0;
  virtual int OutDevice() const = 0;
  // After a port was opened: its connections carry data from now on.
  virtual void AfterOpen() = 0;
  // Makes messages arrive at the source device, in order (one cycle for JACK).
  virtual void Inject(const std::vector<uint32_t>& messages) = 0;
  // Everything injected so far has been handled by the backend.
  virtual void Settle() = 0;
  // Whether the backend's input thread waits while a patch load runs (and
  // Settle cannot return until the load has ended); else it keeps the input.
  virtual bool WaitsDuringLoads() const { return true; }
  // Waits until 'count' more messages reached the destination and returns
  // every message that arrived since the last call.
  virtual std::vector<uint32_t> Collect(size_t count) = 0;
  // Sends the backend counted as lost or refused so far.
  virtual uint64_t LostSends() const = 0;
  // Takes the destination (or source) device away, as a synthesizer that
  // quits or a keyboard pulled out, and brings it back under the same name.
  virtual void RemoveDestination() = 0;
  virtual void RestoreDestination() = 0;
  virtual void RemoveSource() = 0;
  virtual void RestoreSource() = 0;

  static std::unique_ptr<CBackendHarness> Make(BackendKind kind);
};

class CLoopbackHarness final : public CBackendHarness {
 public:
  CMidiSystem& System() override { return *m_system; }
  int InDevice() const override { return m_in; }
  int OutDevice() const override { return m_out; }
  void AfterOpen() override {}
  void Inject(const std::vector<uint32_t>& messages) override {
    for (const uint32_t message : messages) m_system->Inject(m_in, message);
  }
  void Settle() override {}
  std::vector<uint32_t> Collect(size_t) override { return m_loopback.Sent(m_out); }
  uint64_t LostSends() const override { return m_system->DroppedSends(); }
  void RemoveDestination() override { EXPECT_TRUE(m_system->RemoveOutput("test destination")); }
  void RestoreDestination() override { EXPECT_EQ(m_system->AddOutput("test destination"), m_out); }
  void RemoveSource() override { EXPECT_TRUE(m_system->RemoveInput("test source")); }
  void RestoreSource() override { EXPECT_EQ(m_system->AddInput("test source"), m_in); }
  CLoopbackMidiSystem& Loop() { return *m_system; }

 private:
  CLoopbackFixture m_loopback{{"other in", "test source"}, {"other out", "test destination"}};
  CLoopbackMidiSystem* m_system = &m_loopback.Midi();
  const int m_in = 1;
  const int m_out = 1;
};

class CJackHarness final : public CBackendHarness {
 public:
  CJackHarness()
      : m_sourceName(UniqueClientName("koru-src")), m_destinationName(UniqueClientName("koru-dst")) {
    RestoreSource();
    RestoreDestination();
    std::string error;
    auto system = CJackMidiSystem::Create(error);
    EXPECT_TRUE(system) << error;
    if (!system) return;
    m_system = system.get();
    for (int d = 0; d < m_system->InDeviceCount(); ++d)
      if (m_system->InDevicePort(d) == m_source->OutputName(0)) m_in = d;
    for (int d = 0; d < m_system->OutDeviceCount(); ++d)
      if (m_system->OutDevicePort(d) == m_destination->InputName(0)) m_out = d;
    EXPECT_GE(m_in, 0);
    EXPECT_GE(m_out, 0);
    m_installed.emplace(std::move(system));
  }

  CMidiSystem& System() override { return *m_system; }
  CJackMidiSystem& Jack() { return *m_system; }
  CJackPeer& Source() { return *m_source; }
  CJackPeer& Destination() { return *m_destination; }
  int InDevice() const override { return m_in; }
  int OutDevice() const override { return m_out; }
  void AfterOpen() override {
    // A connection is made between cycles; two whole cycles later it is in use.
    const uint64_t cycle = m_system->Cycles();
    EXPECT_TRUE(WaitFor([&] { return m_system->Cycles() >= cycle + 2; })) << State();
  }
  void Inject(const std::vector<uint32_t>& messages) override {
    uint32_t frame = 0;
    for (const uint32_t message : messages) {
      EXPECT_TRUE(m_source->QueueShort(0, frame, message));
      frame = std::min<uint32_t>(frame + 1, 127);
    }
    m_injected += messages.size();
  }
  bool WaitsDuringLoads() const override { return false; }
  void Settle() override {
    EXPECT_TRUE(WaitFor([&] { return m_source->Sent(0).size() >= m_injected; }));
    const uint64_t cycle = m_system->Cycles();
    EXPECT_TRUE(WaitFor([&] { return m_system->Cycles() >= cycle + 2; }));
  }
  // What the clients have done so far, for failure messages.
  std::string State() const {
    return "KORU cycles " + std::to_string(m_system->Cycles()) + ", destination cycles " +
           std::to_string(m_destination->Cycle()) + ", received " +
           std::to_string(m_destination->ReceivedCount(0)) + ", source cycles " +
           std::to_string(m_source->Cycle()) + ", sent " + std::to_string(m_source->Sent(0).size()) +
           ", full ring " + std::to_string(m_system->FullRingSends()) + ", lost " +
           std::to_string(m_system->LostCallbackSends());
  }
  std::vector<uint32_t> Collect(size_t count) override {
    EXPECT_TRUE(m_destination->WaitForReceived(0, m_collected + count)) << State();
    std::vector<uint32_t> messages;
    const auto received = m_destination->Received(0);
    for (size_t i = m_collected; i < received.size(); ++i) messages.push_back(received[i].Packed());
    m_collected = received.size();
    return messages;
  }
  uint64_t LostSends() const override { return m_system->FullRingSends() + m_system->LostCallbackSends(); }
  // The peer closes; a new one registers the same client and port names.
  void RemoveDestination() override { m_destination.reset(); }
  void RestoreDestination() override {
    m_destination = std::make_unique<CJackPeer>(m_destinationName);
    EXPECT_TRUE(m_destination->Open() && m_destination->AddInput("in") == 0 && m_destination->Activate())
        << m_destination->Error();
    m_collected = 0;
  }
  void RemoveSource() override { m_source.reset(); }
  void RestoreSource() override {
    m_source = std::make_unique<CJackPeer>(m_sourceName);
    EXPECT_TRUE(m_source->Open() && m_source->AddOutput("out") == 0 && m_source->Activate())
        << m_source->Error();
    m_injected = 0;
  }

 private:
  std::string m_sourceName;
  std::string m_destinationName;
  std::unique_ptr<CJackPeer> m_source;
  std::unique_ptr<CJackPeer> m_destination;
  CJackMidiSystem* m_system = nullptr;
  int m_in = -1;
  int m_out = -1;
  size_t m_injected = 0;
  size_t m_collected = 0;
  std::optional<CInstalledMidiSystem> m_installed;  // last: goes first
};

// The peer's source and destination ports exist before the backend starts,
// so the backend finds them in its first listing.
class CAlsaHarness final : public CBackendHarness {
 public:
  CAlsaHarness()
      : m_peer(UniqueClientName("koru-peer")),
        m_sourceName(UniqueClientName("koru-src")),
        m_destinationName(UniqueClientName("koru-dst")) {
    const std::string& sourceName = m_sourceName;
    const std::string& destinationName = m_destinationName;
    EXPECT_TRUE(m_peer.Open()) << m_peer.Error();
    m_source = m_peer.AddSource(sourceName);
    m_destination = m_peer.AddDestination(destinationName);
    EXPECT_TRUE(m_source >= 0 && m_destination >= 0) << m_peer.Error();
    std::string error;
    auto system = CAlsaMidiSystem::Create(error);
    EXPECT_TRUE(system) << error;
    if (!system) return;
    m_system = system.get();
    m_in = DeviceNamed(sourceName, &CMidiSystem::InDeviceCount, &CMidiSystem::InDeviceName);
    m_out = DeviceNamed(destinationName, &CMidiSystem::OutDeviceCount, &CMidiSystem::OutDeviceName);
    EXPECT_GE(m_in, 0);
    EXPECT_GE(m_out, 0);
    m_installed.emplace(std::move(system));
  }

  CMidiSystem& System() override { return *m_system; }
  int InDevice() const override { return m_in; }
  int OutDevice() const override { return m_out; }
  // A subscription is in force once the call that made it returns.
  void AfterOpen() override {}
  // A direct event is in the input buffer of every subscriber once it is
  // sent; the backend's own port is one of them while its input is open.
  void Inject(const std::vector<uint32_t>& messages) override {
    const int subscribed = m_peer.SubscriberCount(m_source, m_system->ClientId());
    for (const uint32_t message : messages)
      EXPECT_TRUE(m_peer.SendShort(m_source, message)) << m_peer.Error();
    m_sentToBackend += uint64_t(subscribed) * messages.size();
  }
  void Settle() override {
    EXPECT_TRUE(WaitFor([&] { return m_system->Deliveries() >= m_sentToBackend; })) << State();
  }
  std::vector<uint32_t> Collect(size_t count) override {
    EXPECT_TRUE(m_peer.WaitForReceived(m_destination, m_collected + count)) << State();
    const std::vector<uint32_t> received = m_peer.Received(m_destination);
    std::vector<uint32_t> messages(received.begin() + long(m_collected), received.end());
    m_collected = received.size();
    return messages;
  }
  uint64_t LostSends() const override { return m_system->LostSends(); }
  CAlsaMidiSystem& Alsa() { return *m_system; }
  CAlsaPeer& Peer() { return m_peer; }
  int SourcePort() const { return m_source; }
  int DestinationPort() const { return m_destination; }
  // The peer deletes the port and makes a new one of the same name.
  void RemoveDestination() override { EXPECT_TRUE(m_peer.RemovePort(m_destination)); }
  void RestoreDestination() override {
    m_destination = m_peer.AddDestination(m_destinationName);
    EXPECT_GE(m_destination, 0) << m_peer.Error();
    m_collected = 0;
  }
  void RemoveSource() override { EXPECT_TRUE(m_peer.RemovePort(m_source)); }
  void RestoreSource() override {
    m_source = m_peer.AddSource(m_sourceName);
    EXPECT_GE(m_source, 0) << m_peer.Error();
  }
  // What the clients have done so far, for failure messages.
  std::string State() const {
    return "events taken by KORU " + std::to_string(m_system->Deliveries()) + " of " +
           std::to_string(m_sentToBackend) + ", received " +
           std::to_string(m_peer.Received(m_destination).size()) + ", lost sends " +
           std::to_string(m_system->LostSends());
  }

 private:
  int DeviceNamed(const std::string& wanted, int (CMidiSystem::*count)(),
                  bool (CMidiSystem::*nameOf)(int, std::string&)) {
    for (int device = 0; device < (m_system->*count)(); ++device) {
      std::string name;
      if ((m_system->*nameOf)(device, name) && name == wanted) return device;
    }
    return -1;
  }

  CAlsaPeer m_peer;
  std::string m_sourceName;
  std::string m_destinationName;
  CAlsaMidiSystem* m_system = nullptr;
  int m_source = -1;
  int m_destination = -1;
  int m_in = -1;
  int m_out = -1;
  uint64_t m_sentToBackend = 0;  // events sent to the backend's input ports so far
  size_t m_collected = 0;
  std::optional<CInstalledMidiSystem> m_installed;  // last: goes first
};
