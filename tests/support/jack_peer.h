// SPDX-License-Identifier: GPL-3.0-or-later
// CJackPeer: the project's own small, plain libjack client that stands
// outside KORU in the tests and the benchmark. It registers MIDI ports,
// connects them by name, sends queued messages at chosen frames of chosen
// cycles, and records everything it receives with its cycle and frame.
// Nothing in its process callback allocates, locks or waits.
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "jack_client_threads.h"
#include "spsc_ring.h"

class CJackPeer {
 public:
  static constexpr size_t kMaxPorts = 8;
  static constexpr size_t kMaxBytes = 4;  // bytes kept of each received event

  static constexpr size_t kMaxSend = 8;  // bytes of one queued event

  struct Event {
    uint64_t cycle = 0;  // the peer's cycle count when it passed (first cycle is 1)
    uint32_t frame = 0;  // frame within that cycle
    uint32_t time = 0;   // the server's frame time: cycle start + frame
    uint32_t size = 0;   // the event's full size in bytes
    std::array<uint8_t, kMaxBytes> bytes{};
    // The first three bytes packed like a short message (status lowest).
    uint32_t Packed() const { return bytes[0] | bytes[1] << 8 | bytes[2] << 16; }
  };

  // 'server' empty: the default server (JACK_DEFAULT_SERVER). Never starts one.
  CJackPeer(std::string clientName, std::string server = {});
  ~CJackPeer();
  CJackPeer(const CJackPeer&) = delete;
  CJackPeer& operator=(const CJackPeer&) = delete;

  // Setup, before Activate. Return false with Error() set on failure.
  bool Open();
  int AddInput(const std::string& shortName);   // port number, -1 on failure
  int AddOutput(const std::string& shortName);  // port number, -1 on failure
  bool Activate();
  void Close();

  std::string ClientName() const;         // as the server granted it
  std::string InputName(int port) const;  // full port names
  std::string OutputName(int port) const;
  bool Connect(const std::string& source, const std::string& destination);
  bool Disconnect(const std::string& source, const std::string& destination);
  // The full names of the ports connected to one of ours (an input's or an
  // output's full name), as the server has them now.
  std::vector<std::string> ConnectionsOf(const std::string& ours) const;
  uint32_t SampleRate() const;
  uint32_t Period() const;

  // Sends 'bytes' (1 to kMaxSend, any content) from an output at 'frame' of the cycle that lies
  // 'cyclesAhead' after the next one. Messages of one cycle must come in
  // frame order. Setup thread only; false when the send queue is full.
  bool Queue(int port, uint32_t frame, std::span<const uint8_t> bytes, uint32_t cyclesAhead = 0);
  bool QueueShort(int port, uint32_t frame, uint32_t packed, uint32_t cyclesAhead = 0);
  // The cycle the next queued message with cyclesAhead 0 goes out in.
  uint64_t NextCycle() const { return m_cycle.load(std::memory_order_acquire) + 1; }

  // Events an output has written, in order (the whole record so far).
  std::vector<Event> Sent(int port) const;
  // Received events of an input, in arrival order (the whole record so far).
  std::vector<Event> Received(int port) const;
  size_t ReceivedCount(int port) const;
  void ClearReceived(int port);  // not while events may arrive

  // Wait until at least 'count' events arrived (or the cycle count reached
  // 'cycle'); the timeout is only a safety net. False on timeout.
  bool WaitForReceived(int port, size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  bool WaitForCycle(uint64_t cycle, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  uint64_t Cycle() const { return m_cycle.load(std::memory_order_acquire); }

  // Sends that did not fit into a cycle's buffer, received events that did
  // not fit into the record, and messages written later than they were due.
  uint64_t LostSends() const { return m_lostSends.load(std::memory_order_relaxed); }
  uint64_t LostReceives() const { return m_lostReceives.load(std::memory_order_relaxed); }
  uint64_t LateSends() const { return m_lateSends.load(std::memory_order_relaxed); }

  const std::string& Error() const { return m_error; }

 private:
  struct Pending {
    uint64_t cycle;
    uint32_t frame;
    uint32_t size;
    std::array<uint8_t, kMaxSend> bytes;
  };
  struct Input {
    jack_port_t* port = nullptr;
    std::unique_ptr<Event[]> events;
    std::atomic<size_t> count{0};
  };
  struct Output {
    jack_port_t* port = nullptr;
    std::unique_ptr<CSpscRing<Pending>> queue;
    std::unique_ptr<Event[]> sent;
    std::atomic<size_t> sentCount{0};
  };

  static int OnProcess(jack_nframes_t frames, void* self);
  static void OnShutdown(jack_status_t code, const char* reason, void* self);
  void Process(jack_nframes_t frames);
  void ReadInput(Input& input, jack_nframes_t frames, uint64_t cycle, jack_nframes_t start);
  void WriteOutput(Output& output, jack_nframes_t frames, uint64_t cycle, jack_nframes_t start);

  std::string m_clientName;
  std::string m_server;
  std::string m_error;
  jack_client_t* m_client = nullptr;
  CJackClientThreads m_threads;
  std::atomic<bool> m_serverLost{false};
  std::array<Input, kMaxPorts> m_inputs;
  std::array<Output, kMaxPorts> m_outputs;
  std::atomic<size_t> m_inputCount{0};
  std::atomic<size_t> m_outputCount{0};
  std::atomic<uint64_t> m_cycle{0};
  std::atomic<uint64_t> m_lostSends{0};
  std::atomic<uint64_t> m_lostReceives{0};
  std::atomic<uint64_t> m_lateSends{0};
};
