// SPDX-License-Identifier: GPL-3.0-or-later
#include "alsa_peer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "midi_message.h"

namespace {

// Capabilities are named from the other client's side: READ lets others read from the port and
// SUBS_READ lets them subscribe to it, which is what a port that sends needs.
constexpr unsigned kSourceCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned kDestinationCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
// Ends SendShort's retries, so that a receiver that stops reading makes a test fail instead of
// hang.
constexpr auto kSendWaitLimit = std::chrono::seconds(30);

// Waits until the sequencer is ready for 'events' or the deadline passed.
void WaitReady(snd_seq_t* sequencer, short events, std::chrono::steady_clock::time_point deadline) {
  // The count can be a negative error code, hence the max below before it becomes a vector size.
  const int count = snd_seq_poll_descriptors_count(sequencer, events);
  std::vector<pollfd> fds(size_t(std::max(count, 0)));
  snd_seq_poll_descriptors(sequencer, fds.data(), unsigned(fds.size()), events);
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A negative timeout would make poll wait without end, so a passed deadline skips the wait. The
  // result is not looked at: callers try their operation again and check the deadline themselves.
  if (left.count() > 0) ::poll(fds.data(), fds.size(), int(left.count()));
}

}  // namespace

bool CAlsaPeer::SequencerPresent(std::string& reason) {
  // Checked first to give a plain reason where there is no sequencer at all. The trial open below
  // finds the other cases, such as a device that exists but may not be used.
  if (::access("/dev/snd/seq", F_OK) != 0) {
    reason = "no ALSA sequencer (/dev/snd/seq) on this machine";
    return false;
  }
  snd_seq_t* sequencer = nullptr;
  const int error = snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
  if (error < 0) {
    reason = std::string("the ALSA sequencer (/dev/snd/seq) cannot be opened: ") + snd_strerror(error);
    return false;
  }
  snd_seq_close(sequencer);
  return true;
}

CAlsaPeer::CAlsaPeer(std::string clientName) : m_clientName(std::move(clientName)) {}

// Each handle is null until Open() has made it, so this also cleans up after an Open() that failed
// halfway.
CAlsaPeer::~CAlsaPeer() {
  if (m_encoder) snd_midi_event_free(m_encoder);
  if (m_decoder) snd_midi_event_free(m_decoder);
  if (m_sequencer) snd_seq_close(m_sequencer);
}

// Returns false so that callers can write "return Fail(...)" or "result >= 0 || Fail(...)".
// Success does not clear m_error, so Error() means something just after a failure.
bool CAlsaPeer::Fail(const std::string& what, int error) {
  m_error = what + ": " + snd_strerror(error);
  return false;
}

bool CAlsaPeer::Open() {
  // Non-blocking: a full or empty buffer gives -EAGAIN at once, and the waiting is done with poll
  // in WaitReady, where a deadline applies.
  int error = snd_seq_open(&m_sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
  if (error < 0) {
    // A null m_sequencer is the mark for "not open" that AddPort, RemovePort, ClientId and the
    // destructor test.
    m_sequencer = nullptr;
    return Fail("snd_seq_open", error);
  }
  if ((error = snd_seq_set_client_name(m_sequencer, m_clientName.c_str())) < 0)
    return Fail("snd_seq_set_client_name", error);
  if ((error = snd_midi_event_new(16, &m_encoder)) < 0) return Fail("snd_midi_event_new", error);
  if ((error = snd_midi_event_new(16, &m_decoder)) < 0) return Fail("snd_midi_event_new", error);
  snd_midi_event_no_status(m_decoder, 1);  // every message with its status byte
  return true;
}

int CAlsaPeer::AddPort(const std::string& portName, unsigned capabilities) {
  if (!m_sequencer) {
    m_error = "not open";
    return -1;
  }
  const int port = snd_seq_create_simple_port(m_sequencer, portName.c_str(), capabilities,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  // Called for its message alone; the ALSA error code is reduced to -1 for the caller.
  if (port < 0) Fail("snd_seq_create_simple_port", port);
  return port < 0 ? -1 : port;
}

int CAlsaPeer::AddSource(const std::string& portName) { return AddPort(portName, kSourceCaps); }

bool CAlsaPeer::RemovePort(int port) {
  if (!m_sequencer) return false;
  const int result = snd_seq_delete_simple_port(m_sequencer, port);
  return result >= 0 || Fail("snd_seq_delete_simple_port", result);
}

int CAlsaPeer::AddDestination(const std::string& portName) { return AddPort(portName, kDestinationCaps); }

int CAlsaPeer::ClientId() const { return m_sequencer ? snd_seq_client_id(m_sequencer) : -1; }

bool CAlsaPeer::Connect(int source, int client, int port) {
  const int error = snd_seq_connect_to(m_sequencer, source, client, port);
  return error >= 0 || Fail("snd_seq_connect_to", error);
}

bool CAlsaPeer::Encode(int source, uint32_t message, snd_seq_event_t& event) {
  snd_seq_ev_clear(&event);
  // Drops what an earlier message left in the encoder. Otherwise a remembered status could turn
  // lone data bytes such as 0x00003C into a valid message.
  snd_midi_event_reset_encode(m_encoder);
  bool complete = false;
  for (int i = 0; i < 3 && !complete; ++i) {
    // Feeds the bytes lowest first: 0x403C90 goes in as 90, 3C, 40. The encoder returns 1 once an
    // event is complete, so 0x0005C5 stops after two bytes and 0x00F8 after one, and the unused
    // zero bytes are not fed.
    const int result = snd_midi_event_encode_byte(m_encoder, int(message >> (8 * i) & 0xFF), &event);
    if (result < 0) return Fail("snd_midi_event_encode_byte", result);
    complete = result == 1;
  }
  if (!complete) {
    m_error = "no short message";
    return false;
  }
  // Addressed after encoding, since snd_seq_ev_clear wipes the whole event. Direct means that it
  // passes no queue and is delivered at once.
  snd_seq_ev_set_source(&event, source);
  snd_seq_ev_set_subs(&event);
  snd_seq_ev_set_direct(&event);
  return true;
}

bool CAlsaPeer::SendShort(int source, uint32_t message) {
  snd_seq_event_t event;
  if (!Encode(source, message, event)) return false;
  const auto deadline = std::chrono::steady_clock::now() + kSendWaitLimit;
  for (;;) {
    const int result = snd_seq_event_output_direct(m_sequencer, &event);
    if (result >= 0) return true;
    // Only -EAGAIN is worth another try, as room may appear once the receiver reads; other errors
    // fail at once.
    if (result != -EAGAIN || std::chrono::steady_clock::now() >= deadline)
      return Fail("snd_seq_event_output_direct", result);
    WaitReady(m_sequencer, POLLOUT, deadline);
  }
}

bool CAlsaPeer::TrySendShort(int source, uint32_t message) {
  snd_seq_event_t event;
  if (!Encode(source, message, event)) return false;
  // A single attempt, so -EAGAIN is reported as a failure here and a test can see that the
  // receiver is full.
  const int result = snd_seq_event_output_direct(m_sequencer, &event);
  return result >= 0 || Fail("snd_seq_event_output_direct", result);
}

bool CAlsaPeer::SetInputPool(size_t events) {
  const int error = snd_seq_set_client_pool_input(m_sequencer, events);
  return error >= 0 || Fail("snd_seq_set_client_pool_input", error);
}

int CAlsaPeer::SubscriberCount(int source, int client) const {
  snd_seq_query_subscribe_t* query = nullptr;
  // Allocated on the stack, so there is nothing to free on return.
  snd_seq_query_subscribe_alloca(&query);
  snd_seq_addr_t root{uint8_t(ClientId()), uint8_t(source)};
  snd_seq_query_subscribe_set_root(query, &root);
  snd_seq_query_subscribe_set_type(query, SND_SEQ_QUERY_SUBS_READ);
  int count = 0;
  for (int index = 0;; ++index) {
    snd_seq_query_subscribe_set_index(query, index);
    // The query fails when the index is past the last subscriber, which ends the loop. A client
    // subscribed with two ports is counted twice.
    if (snd_seq_query_port_subscribers(m_sequencer, query) < 0) break;
    if (snd_seq_query_subscribe_get_addr(query)->client == client) ++count;
  }
  return count;
}

// Takes every event that has arrived, without waiting.
void CAlsaPeer::TakePending() {
  for (;;) {
    snd_seq_event_t* event = nullptr;
    const int result = snd_seq_event_input(m_sequencer, &event);
    // Counted once per report, however many events were lost. Reading goes on, because later
    // events can still be waiting.
    if (result == -ENOSPC) {  // the kernel dropped what did not fit
      ++m_inputOverflows;
      continue;
    }
    if (result < 0 || !event) return;
    unsigned char bytes[16];
    snd_midi_event_reset_decode(m_decoder);
    // Gives the number of bytes, or a negative error for events that are no MIDI message; the
    // range check below drops both those and longer messages.
    const long length = snd_midi_event_decode(m_decoder, bytes, sizeof bytes, event);
    if (length < 1 || length > 3) continue;  // no short message
    // Missing data bytes become 0, so a two-byte C5 05 is recorded as 0x0005C5 and compares equal
    // to what was sent.
    m_received.push_back(Event{
        event->dest.port, PackShortMessage(bytes[0], length > 1 ? bytes[1] : 0, length > 2 ? bytes[2] : 0)});
    // Events pile up in the input pool during the pause, which lets a test provoke an overflow.
    if (m_readPause.count() > 0) std::this_thread::sleep_for(m_readPause);
  }
}

bool CAlsaPeer::WaitForReceived(int port, size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Reading comes before the deadline check, so even a zero timeout takes what has already
    // arrived.
    TakePending();
    // Counts the whole record of the port, not just messages since the last call, so a second wait
    // needs the running total.
    if (Received(port).size() >= count) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    WaitReady(m_sequencer, POLLIN, deadline);
  }
}

std::vector<uint32_t> CAlsaPeer::Received(int port) const {
  std::vector<uint32_t> messages;
  for (const Event& event : m_received)
    if (event.port == port) messages.push_back(event.message);
  return messages;
}
