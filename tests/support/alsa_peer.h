// SPDX-License-Identifier: GPL-3.0-or-later
// CAlsaPeer: the project's own small, plain ALSA sequencer client that
// stands outside KORU in the tests, as CJackPeer does on JACK. It owns
// source ports (readable: KORU lists them as inputs) and destination ports
// (writable: KORU lists them as outputs), sends short messages at once to
// a source's subscribers and records what reaches its destinations. Bytes
// and events are converted by alsa-lib's own MIDI encoder and decoder, so a
// test checks KORU's conversions against another implementation. Used from
// one thread, the test's; it has no thread of its own.
#pragma once

#include <alsa/asoundlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class CAlsaPeer {
 public:
  struct Event {
    int port;          // the destination port it reached
    uint32_t message;  // packed like a short message (status lowest)
  };

  // Whether this process can open the sequencer; 'reason' says why not.
  static bool SequencerPresent(std::string& reason);

  explicit CAlsaPeer(std::string clientName);
  ~CAlsaPeer();
  CAlsaPeer(const CAlsaPeer&) = delete;
  CAlsaPeer& operator=(const CAlsaPeer&) = delete;

  // Return false or -1 with Error() set on failure.
  bool Open();
  int AddSource(const std::string& portName);       // port number
  int AddDestination(const std::string& portName);  // port number
  // Deletes a port, as a device that goes away; its subscriptions go too.
  bool RemovePort(int port);

  int ClientId() const;
  // Subscribes another client's port to a source.
  bool Connect(int source, int client, int port);
  // Sends one complete short message from a source to its subscribers, as
  // a direct event (no queue). False for bytes that are no short message.
  bool SendShort(int source, uint32_t message);
  // The same, once: false when the sequencer refuses the event now (for
  // instance a receiver whose input pool is full).
  bool TrySendShort(int source, uint32_t message);
  // How many ports of 'client' are subscribed to a source now.
  int SubscriberCount(int source, int client) const;
  // The peer's own input pool, in events (the sequencer's default is 200).
  bool SetInputPool(size_t events);
  // From now on the peer pauses after each event it reads: a receiver that
  // reads at its own, slow speed. Zero: as fast as it can.
  void ReadSlowly(std::chrono::microseconds pause) { m_readPause = pause; }

  // Waits until at least 'count' messages reached a destination; the
  // timeout is only a safety net. False on timeout.
  bool WaitForReceived(int port, size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // The messages that reached a destination, in order (the whole record
  // so far, as of the last wait).
  std::vector<uint32_t> Received(int port) const;
  // Times the client's input buffer overflowed: events were lost.
  uint64_t InputOverflows() const { return m_inputOverflows; }

  const std::string& Error() const { return m_error; }

 private:
  int AddPort(const std::string& portName, unsigned capabilities);
  bool Encode(int source, uint32_t message, snd_seq_event_t& event);
  bool Fail(const std::string& what, int error);
  void TakePending();

  std::string m_clientName;
  std::string m_error;
  snd_seq_t* m_sequencer = nullptr;
  snd_midi_event_t* m_encoder = nullptr;
  snd_midi_event_t* m_decoder = nullptr;
  std::vector<Event> m_received;
  uint64_t m_inputOverflows = 0;
  std::chrono::microseconds m_readPause{0};
};
