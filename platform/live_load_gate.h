// SPDX-License-Identifier: GPL-3.0-or-later
// The load gate: a patch load rewrites many fields of the live table, and
// no input message may be filtered by the table half-way through. The gate
// stands beside the table (the table's layout is a fixed format) and is
// shared by its writer, the user-interface thread, and its readers, the
// MIDI backends' threads that run the input callback.
//
// The writer's counter is odd while a load runs. A reader enters before it
// filters and leaves afterwards; it never enters while the counter is odd.
// A load makes the counter odd first and then waits until the readers that
// entered before have left, so every message is filtered wholly before a
// load or wholly after it. Readers never wait in Enter: the JACK process
// callback keeps what arrives during a load for its next cycle; a reader
// that may wait (the ALSA input thread, the loopback's injecting thread)
// waits with CReadScope until the load has ended.
//
// Both sides use sequentially consistent operations on two atomics: either
// the reader sees the odd counter, or the writer sees the reader inside.
#pragma once

#include <atomic>
#include <cstdint>

class CLiveLoadGate {
 public:
  // --- the writer: the user-interface thread ------------------------------

  // Starts a load: the counter becomes odd, then this waits until no reader
  // is inside (a few microseconds: a reader leaves at its next message; with
  // a limit in case a reader's thread died). Loads may nest; only the
  // outermost one opens and closes the gate.
  void BeginLoad();
  // Ends the load: the counter becomes even and readers may enter again.
  void EndLoad();

  // --- the readers: the MIDI system's threads -----------------------------

  // Wait-free. True when the reader is inside and may read the table until
  // Leave; false while a load runs (the reader is not inside then).
  bool TryEnter() {
    m_readers.fetch_add(1, std::memory_order_seq_cst);
    if ((m_counter.load(std::memory_order_seq_cst) & 1) == 0) return true;
    Leave();
    return false;
  }
  // Wait-free.
  void Leave() { m_readers.fetch_sub(1, std::memory_order_release); }
  // Wait-free, and cheap enough for every message: a load runs (or waits
  // for the readers inside to leave).
  bool LoadRunning() const { return (m_counter.load(std::memory_order_relaxed) & 1) != 0; }
  // Enters, waiting while a load runs. Never on the JACK process thread.
  void EnterWhenFree();

  // Any thread: loads begun so far.
  uint32_t Loads() const { return (m_counter.load(std::memory_order_acquire) + 1) / 2; }

  // A reader's stay, for threads that may wait.
  class CReadScope {
   public:
    explicit CReadScope(CLiveLoadGate& gate) : m_gate(gate) { m_gate.EnterWhenFree(); }
    ~CReadScope() { m_gate.Leave(); }
    CReadScope(const CReadScope&) = delete;
    CReadScope& operator=(const CReadScope&) = delete;

   private:
    CLiveLoadGate& m_gate;
  };

  // A load, from BeginLoad to EndLoad.
  class CLoadScope {
   public:
    explicit CLoadScope(CLiveLoadGate& gate) : m_gate(gate) { m_gate.BeginLoad(); }
    ~CLoadScope() { m_gate.EndLoad(); }
    CLoadScope(const CLoadScope&) = delete;
    CLoadScope& operator=(const CLoadScope&) = delete;

   private:
    CLiveLoadGate& m_gate;
  };

 private:
  std::atomic<uint32_t> m_counter{0};  // odd while a load runs
  std::atomic<uint32_t> m_readers{0};  // readers inside, or about to see the counter
  int m_depth = 0;                     // nested loads; the writer's thread only
};

// The gate of the process's one live table. Any thread.
CLiveLoadGate& LiveLoadGate();
