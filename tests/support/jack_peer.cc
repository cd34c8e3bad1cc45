// SPDX-License-Identifier: GPL-3.0-or-later
#include "jack_peer.h"

#include <jack/midiport.h>

#include <algorithm>
#include <thread>

namespace {

// Runs a JACK MIDI client whose process callback and test thread meet only through atomics,
// preallocated records and one ring per output. Queue stamps a message with the number of the
// cycle it is due in and pushes it into the ring; WriteOutput takes it out in that cycle and
// records it as sent. ReadInput appends arriving events to a record that Received copies up to the
// published count. The cycle number is published at the end of a cycle, so whoever has waited for
// a cycle finds its events already recorded.
constexpr size_t kRecordCapacity = 1 << 16;
constexpr size_t kQueueCapacity = 1 << 14;

void Silent(const char*) {}

// The condition is tested before the clock, so one that already holds succeeds even with a zero
// timeout.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

CJackPeer::CJackPeer(std::string clientName, std::string server)
    : m_clientName(std::move(clientName)), m_server(std::move(server)) {}

CJackPeer::~CJackPeer() { Close(); }

bool CJackPeer::Open() {
  // These two settings belong to the whole process, not to one client: they silence libjack for
  // every other client in it as well.
  jack_set_error_function(Silent);
  jack_set_info_function(Silent);
  int options = JackNoStartServer;
  // Without this flag libjack ignores the extra name argument and takes the default server.
  if (!m_server.empty()) options |= JackServerName;
  jack_status_t status{};
  m_client = jack_client_open(m_clientName.c_str(), JackOptions(options), &status,
                              m_server.empty() ? nullptr : m_server.c_str());
  if (!m_client) {
    m_error = "cannot connect to the JACK server (status " + std::to_string(int(status)) + ")";
    return false;
  }
  // Callbacks must be registered before the client is activated. They get this object's address,
  // which therefore has to stay valid until Close.
  jack_set_process_callback(m_client, &CJackPeer::OnProcess, this);
  jack_on_info_shutdown(m_client, &CJackPeer::OnShutdown, this);
  m_threads.Watch(m_client);
  return true;
}

// A thread of libjack's; wait-free.
void CJackPeer::OnShutdown(jack_status_t, const char*, void* self) {
  static_cast<CJackPeer*>(self)->m_serverLost.store(true);
}

int CJackPeer::AddInput(const std::string& shortName) {
  const size_t n = m_inputCount.load();
  if (!m_client || n == kMaxPorts) return -1;
  Input& input = m_inputs[n];
  input.port = jack_port_register(m_client, shortName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  if (!input.port) {
    m_error = "cannot register " + shortName;
    return -1;
  }
  input.events = std::make_unique<Event[]>(kRecordCapacity);
  // Published last: the process thread reads the count with acquire, so it never meets a port
  // whose record is not allocated yet. That is why a port can also be added while the client is
  // already active.
  m_inputCount.store(n + 1, std::memory_order_release);
  return int(n);
}

int CJackPeer::AddOutput(const std::string& shortName) {
  const size_t n = m_outputCount.load();
  if (!m_client || n == kMaxPorts) return -1;
  Output& output = m_outputs[n];
  output.port = jack_port_register(m_client, shortName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (!output.port) {
    m_error = "cannot register " + shortName;
    return -1;
  }
  // Ring and record are allocated here, on the setup thread, because WriteOutput may not allocate.
  output.queue = std::make_unique<CSpscRing<Pending>>(kQueueCapacity);
  output.sent = std::make_unique<Event[]>(kRecordCapacity);
  m_outputCount.store(n + 1, std::memory_order_release);
  return int(n);
}

bool CJackPeer::Activate() {
  if (!m_client || !m_threads.Activate(m_client)) {
    m_error = "cannot activate the client";
    return false;
  }
  return true;
}

// After a server stop, only once libjack's notification thread has ended:
// closed while it still handles the stopping server's news, it can take a
// lock of the whole process with it (jack_client_threads.h), and every
// other client of the test process hangs.
void CJackPeer::Close() {
  // Makes a second call harmless, such as the destructor's after an explicit Close.
  if (!m_client) return;
  if (m_serverLost.load()) m_threads.WaitUntilNotificationThreadEnds();
  jack_deactivate(m_client);
  jack_client_close(m_client);
  m_client = nullptr;
}

std::string CJackPeer::ClientName() const { return m_client ? jack_get_client_name(m_client) : m_clientName; }

std::string CJackPeer::InputName(int port) const {
  return port >= 0 && size_t(port) < m_inputCount ? jack_port_name(m_inputs[port].port) : "";
}

std::string CJackPeer::OutputName(int port) const {
  return port >= 0 && size_t(port) < m_outputCount ? jack_port_name(m_outputs[port].port) : "";
}

bool CJackPeer::Connect(const std::string& source, const std::string& destination) {
  return m_client && jack_connect(m_client, source.c_str(), destination.c_str()) == 0;
}

bool CJackPeer::Disconnect(const std::string& source, const std::string& destination) {
  return m_client && jack_disconnect(m_client, source.c_str(), destination.c_str()) == 0;
}

std::vector<std::string> CJackPeer::ConnectionsOf(const std::string& ours) const {
  std::vector<std::string> names;
  jack_port_t* port = m_client ? jack_port_by_name(m_client, ours.c_str()) : nullptr;
  if (!port) return names;
  // libjack returns null when nothing is connected; otherwise a null-terminated array that has to
  // be released with jack_free.
  if (const char** connected = jack_port_get_all_connections(m_client, port)) {
    for (const char** name = connected; *name; ++name) names.emplace_back(*name);
    jack_free(connected);
  }
  return names;
}

uint32_t CJackPeer::SampleRate() const { return m_client ? jack_get_sample_rate(m_client) : 0; }
uint32_t CJackPeer::Period() const { return m_client ? jack_get_buffer_size(m_client) : 0; }

bool CJackPeer::Queue(int port, uint32_t frame, std::span<const uint8_t> bytes, uint32_t cyclesAhead) {
  if (port < 0 || size_t(port) >= m_outputCount || bytes.empty() || bytes.size() > kMaxSend) return false;
  // With 41 cycles finished, NextCycle() is 42, so cyclesAhead 3 makes the message due in cycle
  // 45. If the process thread moves on before the push, the message goes out in a later cycle and
  // counts as late.
  Pending pending{NextCycle() + cyclesAhead, frame, uint32_t(bytes.size()), {}};
  std::copy(bytes.begin(), bytes.end(), pending.bytes.begin());
  return m_outputs[port].queue->Push(pending);
}

bool CJackPeer::QueueShort(int port, uint32_t frame, uint32_t packed, uint32_t cyclesAhead) {
  const std::array<uint8_t, 3> bytes{uint8_t(packed), uint8_t(packed >> 8), uint8_t(packed >> 16)};
  // Real-time messages and the like are one byte; channel messages of
  // types C and D two; the others three.
  const uint8_t status = bytes[0];
  // The mask joins types C and D: 0xC5 and 0xD3 both give 0xC0, hence two bytes, while 0x90 gives
  // 0x80 and 0xE0 stays 0xE0, hence three.
  const size_t size = status >= 0xF8 ? 1 : (status & 0xE0) == 0xC0 ? 2 : 3;
  return Queue(port, frame, std::span(bytes).first(size), cyclesAhead);
}

std::vector<CJackPeer::Event> CJackPeer::Received(int port) const {
  if (port < 0 || size_t(port) >= m_inputCount) return {};
  const Input& input = m_inputs[port];
  // Pairs with the release store in ReadInput: every entry below the count is completely written,
  // and later ones are not touched here.
  const size_t count = input.count.load(std::memory_order_acquire);
  return std::vector<Event>(input.events.get(), input.events.get() + count);
}

std::vector<CJackPeer::Event> CJackPeer::Sent(int port) const {
  if (port < 0 || size_t(port) >= m_outputCount) return {};
  const Output& output = m_outputs[port];
  const size_t count = output.sentCount.load(std::memory_order_acquire);
  return std::vector<Event>(output.sent.get(), output.sent.get() + count);
}

size_t CJackPeer::ReceivedCount(int port) const {
  if (port < 0 || size_t(port) >= m_inputCount) return 0;
  return m_inputs[port].count.load(std::memory_order_acquire);
}

void CJackPeer::ClearReceived(int port) {
  // Only the count goes back; old entries are overwritten later. A ReadInput running at this
  // moment holds its own copy of the count and would store it back, undoing the clear, so the
  // input must be quiet.
  if (port >= 0 && size_t(port) < m_inputCount) m_inputs[port].count.store(0);
}

bool CJackPeer::WaitForReceived(int port, size_t count, std::chrono::milliseconds timeout) const {
  // An invalid port counts as 0 received, so waiting for one or more events there runs into the
  // timeout.
  return WaitUntil([&] { return ReceivedCount(port) >= count; }, timeout);
}

bool CJackPeer::WaitForCycle(uint64_t cycle, std::chrono::milliseconds timeout) const {
  return WaitUntil([&] { return Cycle() >= cycle; }, timeout);
}

// JACK process thread; wait-free.
int CJackPeer::OnProcess(jack_nframes_t frames, void* self) {
  static_cast<CJackPeer*>(self)->Process(frames);
  return 0;
}

// JACK process thread; wait-free.
void CJackPeer::Process(jack_nframes_t frames) {
  // Only this thread writes m_cycle, so a relaxed load is enough. The new number stays local until
  // the cycle's work is done.
  const uint64_t cycle = m_cycle.load(std::memory_order_relaxed) + 1;
  const size_t inputs = m_inputCount.load(std::memory_order_acquire);
  const size_t outputs = m_outputCount.load(std::memory_order_acquire);
  const jack_nframes_t start = jack_last_frame_time(m_client);
  for (size_t i = 0; i < inputs; ++i) ReadInput(m_inputs[i], frames, cycle, start);
  for (size_t i = 0; i < outputs; ++i) WriteOutput(m_outputs[i], frames, cycle, start);
  m_cycle.store(cycle, std::memory_order_release);
}

// JACK process thread; wait-free.
void CJackPeer::ReadInput(Input& input, jack_nframes_t frames, uint64_t cycle, jack_nframes_t start) {
  void* buffer = jack_port_get_buffer(input.port, frames);
  const uint32_t count = jack_midi_get_event_count(buffer);
  size_t stored = input.count.load(std::memory_order_relaxed);
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) != 0) continue;
    // A full record keeps its oldest events. The loop goes on, so that each further event is
    // counted as lost.
    if (stored == kRecordCapacity) {
      m_lostReceives.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    Event& record = input.events[stored++];
    // The size is the event's full length although at most kMaxBytes are kept: a ten-byte message
    // is recorded with size 10 and its first four bytes.
    record = Event{cycle, event.time, start + event.time, uint32_t(event.size), {}};
    std::copy_n(event.buffer, std::min(event.size, kMaxBytes), record.bytes.begin());
  }
  input.count.store(stored, std::memory_order_release);
}

// JACK process thread; wait-free.
void CJackPeer::WriteOutput(Output& output, jack_nframes_t frames, uint64_t cycle, jack_nframes_t start) {
  void* buffer = jack_port_get_buffer(output.port, frames);
  // The buffer has to be cleared in every cycle, even when nothing is due, before events are
  // written to it.
  jack_midi_clear_buffer(buffer);
  while (const Pending* pending = output.queue->Front()) {
    // Only the front is looked at: a message due later holds back everything queued behind it,
    // even what is due sooner. Messages must therefore be queued in the order of their cycles.
    if (pending->cycle > cycle) break;
    if (pending->cycle < cycle) m_lateSends.fetch_add(1, std::memory_order_relaxed);
    // JACK refuses a frame outside the cycle, so a too large one moves to the last: frame 200 in a
    // period of 128 goes out at 127.
    const jack_nframes_t frame = std::min<jack_nframes_t>(pending->frame, frames - 1);
    if (jack_midi_event_write(buffer, frame, pending->bytes.data(), pending->size) != 0) {
      // The cycle's buffer is full: the rest goes out next cycle.
      if (jack_midi_get_event_count(buffer) > 0) break;
      // Refused by an empty buffer, the message would be refused in each later cycle too. It is
      // counted and dropped, or it would block the queue for good.
      m_lostSends.fetch_add(1, std::memory_order_relaxed);
    } else if (const size_t n = output.sentCount.load(std::memory_order_relaxed); n < kRecordCapacity) {
      // A full record ends only the recording; the message itself has gone out.
      Event& record = output.sent[n];
      record = Event{cycle, frame, start + frame, pending->size, {}};
      std::copy_n(pending->bytes.begin(), std::min<size_t>(pending->size, kMaxBytes), record.bytes.begin());
      output.sentCount.store(n + 1, std::memory_order_release);
    }
    // Reached by sent and lost messages alike. The break for a full buffer skips it, so that
    // message stays in front for the next cycle.
    output.queue->DropFront();
  }
}
