// SPDX-License-Identifier: GPL-3.0-or-later
// A bounded lock-free ring for exactly one producer thread and one consumer
// thread, with fixed roles. Storage is allocated once, at construction; Push
// and Pop never allocate, lock or wait. A full ring refuses the item.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

template <typename T>
class CSpscRing {
 public:
  // Capacity is rounded up to a power of two.
  explicit CSpscRing(size_t capacity)
      : m_capacity(RoundUp(capacity)), m_cells(std::make_unique<T[]>(m_capacity)) {}
  CSpscRing(const CSpscRing&) = delete;
  CSpscRing& operator=(const CSpscRing&) = delete;

  // Producer thread; wait-free. False when the ring is full.
  bool Push(const T& item) {
    const size_t tail = m_tail.load(std::memory_order_relaxed);
    if (tail - m_head.load(std::memory_order_acquire) == m_capacity) return false;
    m_cells[tail & (m_capacity - 1)] = item;
    m_tail.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer thread; wait-free. The oldest item, without taking it.
  const T* Front() const {
    const size_t head = m_head.load(std::memory_order_relaxed);
    if (head == m_tail.load(std::memory_order_acquire)) return nullptr;
    return &m_cells[head & (m_capacity - 1)];
  }
  // Consumer thread; wait-free. Takes the item Front() showed.
  void DropFront() { m_head.store(m_head.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

  // Consumer thread; wait-free. False when the ring is empty.
  bool Pop(T& item) {
    const T* front = Front();
    if (!front) return false;
    item = *front;
    DropFront();
    return true;
  }

 private:
  static size_t RoundUp(size_t n) {
    size_t p = 1;
    while (p < n) p <<= 1;
    return p;
  }

  const size_t m_capacity;
  std::unique_ptr<T[]> m_cells;
  alignas(64) std::atomic<size_t> m_head{0};
  alignas(64) std::atomic<size_t> m_tail{0};
};
