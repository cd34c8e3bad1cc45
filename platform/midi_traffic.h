// SPDX-License-Identifier: GPL-3.0-or-later
// What passes through KORU's MIDI, for the MIDI monitor: every message that
// comes in and every message that goes out, with the time it passed and the
// port handle. One process-wide fixed-size ring of records; producers are
// the input callback (a message and what it sent for it, as one record) and
// the program's own sends; the one consumer is the monitor's drain on the
// user-interface thread. Producers never allocate, lock or wait: a full ring
// drops the record and counts it. While nobody drains, nothing is recorded
// and a producer pays one relaxed load.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// A message and the sends made for it: 16 slots and 2 routers at most.
inline constexpr int kTrafficOutputs = 18;
inline constexpr size_t kTrafficCapacity = 8192;  // records
inline constexpr uint8_t kTrafficNoPort = 0xFF;

// Left unfilled when made (a producer with recording off pays nothing for
// it); the batch or the ring fills it.
struct TrafficRecord {
  uint64_t time;       // nanoseconds of the steady clock
  uint32_t inHandle;   // the input it came from; 0: sends of KORU's own
  uint32_t inMessage;  // the packed message as it came in
  uint32_t outCount;
  std::array<uint32_t, kTrafficOutputs> outHandle;
  std::array<uint32_t, kTrafficOutputs> outMessage;
  std::array<uint8_t, kTrafficOutputs> outPort;  // the port index; kTrafficNoPort: not known
};

// What the user-interface side wants of the traffic, as bits of one word so
// the input callback asks once per message: the records in the ring, the
// keys held (played_keys.h).
inline constexpr uint32_t kTrafficRing = 1, kTrafficKeys = 2;
// UI thread. Sets or clears what is wanted.
void SetMidiTrafficWanted(uint32_t bits, bool on);
// UI thread. Recording into the ring starts and stops; stopping leaves what
// is in the ring for the next drain.
inline void SetMidiTrafficRecording(bool on) { SetMidiTrafficWanted(kTrafficRing, on); }
// What is wanted; only the functions here touch it.
extern std::atomic<uint32_t> g_midiTrafficWanted;
// Any thread; wait-free (inline: producers ask for every message).
inline uint32_t MidiTrafficWanted() { return g_midiTrafficWanted.load(std::memory_order_relaxed); }
inline bool MidiTrafficRecording() { return (MidiTrafficWanted() & kTrafficRing) != 0; }

// Any thread; wait-free. The steady clock in nanoseconds, as records carry it.
uint64_t MidiTrafficNow();

// A record being filled on its producer's stack: the input message (if
// any) and the sends made for it, pushed whole when it goes out of scope or
// is full. Any thread; wait-free: nothing is filled while recording is off.
class CTrafficBatch {
 public:
  // Sends of KORU's own.
  CTrafficBatch();
  // A message from an input.
  CTrafficBatch(uint32_t inHandle, uint32_t inMessage);
  ~CTrafficBatch() {
    if (m_on) Flush();
  }
  CTrafficBatch(const CTrafficBatch&) = delete;
  CTrafficBatch& operator=(const CTrafficBatch&) = delete;

  bool On() const { return m_on; }
  // A send made for the record; a full record goes into the ring and the
  // next sends start another with the same time.
  // 'port' is the port index the send was for (its handle is 0 when that
  // port is not open).
  void Out(uint32_t handle, uint32_t message, uint8_t port = kTrafficNoPort) {
    if (!m_on) return;
    if (m_record.outCount == uint32_t(kTrafficOutputs)) Flush();
    m_record.outHandle[m_record.outCount] = handle;
    m_record.outMessage[m_record.outCount] = message;
    m_record.outPort[m_record.outCount] = port;
    ++m_record.outCount;
    m_pending = true;
  }
  // Pushes what was filled, if anything.
  void Flush();

 private:
  bool m_on;
  bool m_pending = false;
  TrafficRecord m_record;
};

// UI thread. The window told (WM_MIDI_TRAFFIC) when a record arrives after
// the consumer last looked, once until it looks again; 0: nobody.
inline constexpr uint32_t WM_MIDI_TRAFFIC = 0x400 + 0x32;
void SetMidiTrafficWindow(uint32_t window);
// UI thread, before a drain: the next record posts the window again.
void ArmMidiTrafficWake();
// Any thread. Posts made since the process started, for tests.
uint64_t MidiTrafficPosts();

// UI thread: the one consumer. The oldest record, false when none.
bool TakeMidiTraffic(TrafficRecord& record);
// Any thread. Records dropped because the ring was full (or producers
// raced for every try at a cell) since the process started.
uint64_t MidiTrafficOverflows();
