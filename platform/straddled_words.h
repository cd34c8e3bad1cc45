// SPDX-License-Identifier: GPL-3.0-or-later
// 32-bit words that straddle an aligned 64-bit word, on machines where no
// single instruction reads or writes such a word indivisibly (64-bit ARM
// before LSE2 has no unaligned atomics at all, and none reaches across a
// 16-byte boundary). The live table's layout is a fixed format with words at
// odd offsets, so its accessors (engine/live_patch_table.h) read and write
// those words through the two aligned 64-bit words that hold their bytes,
// and this latch keeps such a read from ever mixing two writes. A word
// whose aligned 64-bit words would reach beyond the table (a word near
// either end of a table placed anywhere) goes through the latch byte by
// byte instead, so no access leaves the table's 810 bytes.
//
// A sequence counter, odd while a write runs, and the word being written
// with the value it had before. A reader reads the counter, the pending
// word, both halves, then the counter again. The same even count: nothing
// was written meanwhile. The same odd count: one write ran all along; if it
// is this word, the reader takes the value before it (the read comes first),
// otherwise its bytes were not touched. A changed count: a write ended in
// between, and the reader reads again. So a reader never waits for a
// writer that stopped half-way (lock-free: it reads again only when a whole
// write happened meanwhile, and writes of these words are rare edits).
// Writers take turns among themselves (a flag only they use); every write
// changes just its own four bytes of each half (compare-and-swap), so the
// other fields in those halves are left as they were.
//
// One latch for the process, in koruplatform, so koru and liblivefilter.so
// share it. Unused on x86, whose locked instructions serve.
#pragma once

#include <atomic>
#include <cstdint>

class CStraddledWords {
 public:
  // Any thread; lock-free, never waits for a writer. The word at 'p' is
  // read through the aligned 64-bit words that hold its bytes (it straddles
  // two), or, 'bytewise', byte by byte: where those words would reach
  // beyond the block the word lies in.
  uint32_t Load(const uint8_t* p, bool bytewise) const {
    // Each load acquires: what it sees of a later write brings that
    // write's count with it, so the second count differs (no fences, which
    // ThreadSanitizer cannot follow).
    for (;;) {
      const uint32_t first = m_sequence.load(std::memory_order_acquire);
      const uintptr_t pending = m_pending.load(std::memory_order_acquire);
      const uint32_t before = m_before.load(std::memory_order_acquire);
      const uint32_t value = bytewise ? Bytes(p) : Halves(p);
      if (m_sequence.load(std::memory_order_relaxed) != first) continue;
      if ((first & 1) != 0 && pending == reinterpret_cast<uintptr_t>(p)) return before;
      return value;
    }
  }

  // Any thread; writers wait for each other, never for a reader. Release:
  // what the writer stored before is seen by a reader that sees the value.
  // 'bytewise' as for Load.
  void Store(uint8_t* p, uint32_t value, bool bytewise);

 private:
  // The aligned 64-bit word that holds the word's first bytes, and where in
  // it they start (bits).
  static uint64_t* Below(const uint8_t* p) {
    return reinterpret_cast<uint64_t*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(7));
  }
  static unsigned Shift(const uint8_t* p) { return unsigned(reinterpret_cast<uintptr_t>(p) & 7) * 8; }
  static uint32_t Halves(const uint8_t* p) {
    const uint64_t low = __atomic_load_n(Below(p), __ATOMIC_ACQUIRE);
    const uint64_t high = __atomic_load_n(Below(p) + 1, __ATOMIC_ACQUIRE);
    return uint32_t(low >> Shift(p)) | uint32_t(high << (64 - Shift(p)));
  }
  static uint32_t Bytes(const uint8_t* p) {
    uint32_t value = 0;
    for (unsigned i = 0; i < 4; ++i) value |= uint32_t(__atomic_load_n(p + i, __ATOMIC_ACQUIRE)) << (8 * i);
    return value;
  }

  std::atomic<uint32_t> m_sequence{0};  // odd while a write runs
  std::atomic<uintptr_t> m_pending{0};  // the word being written
  std::atomic<uint32_t> m_before{0};    // its value before that write
  std::atomic<bool> m_writing{false};   // the writers' turn
};

// The process's one latch. Any thread.
extern CStraddledWords g_straddledWords;
