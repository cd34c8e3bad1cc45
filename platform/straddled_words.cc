// SPDX-License-Identifier: GPL-3.0-or-later
#include "straddled_words.h"

#include <thread>

CStraddledWords g_straddledWords;

namespace {

// Replaces the bytes that 'mask' selects in an aligned 64-bit word, leaving
// the others (other fields) as they are at that moment. Release: a reader
// that sees the new bytes sees the odd count before them.
void Merge(uint64_t* word, uint64_t mask, uint64_t bits) {
  uint64_t old = __atomic_load_n(word, __ATOMIC_RELAXED);
  while (!__atomic_compare_exchange_n(word, &old, (old & ~mask) | (bits & mask), true, __ATOMIC_RELEASE,
                                      __ATOMIC_RELAXED)) {
  }
}

}  // namespace

void CStraddledWords::Store(uint8_t* p, uint32_t value, bool bytewise) {
  while (m_writing.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  const uint32_t sequence = m_sequence.load(std::memory_order_relaxed);
  // Released after the previous write's end: a reader that sees them sees
  // that end too, and so a changed count.
  m_pending.store(reinterpret_cast<uintptr_t>(p), std::memory_order_release);
  m_before.store(Load(p, bytewise), std::memory_order_release);
  m_sequence.store(sequence + 1, std::memory_order_release);
  if (bytewise) {
    for (unsigned i = 0; i < 4; ++i) __atomic_store_n(p + i, uint8_t(value >> (8 * i)), __ATOMIC_RELEASE);
  } else {
    uint64_t* below = Below(p);
    const unsigned shift = Shift(p);
    Merge(below, ~uint64_t(0) << shift, uint64_t(value) << shift);
    Merge(below + 1, ~uint64_t(0) >> (96 - shift), uint64_t(value) >> (64 - shift));
  }
  m_sequence.store(sequence + 2, std::memory_order_release);
  m_writing.store(false, std::memory_order_release);
}
