// SPDX-License-Identifier: GPL-3.0-or-later
// The slot table every backend keeps per direction: a fixed array of slots,
// each holding its handle, the name of the device it is open on and whether
// it is connected to that device, beside what the backend adds (its port,
// callback, ring...). A handle names its slot (midi_handles.h), so a send
// finds it without a search; a device is open in one slot at most.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "midi_handles.h"

// The slot of 'table' (each with an atomic 'handle') that 'handle' names,
// or null for 0, a handle of the other direction or a closed one. Any
// thread; wait-free.
template <typename Slots>
auto* FindHandleSlot(Slots& table, uint32_t handle, bool output) {
  using Slot = std::remove_reference_t<decltype(table[0])>;
  const size_t index = handle & kHandleSlotMask;
  if (handle == 0 || ((handle & kOutputHandleBit) != 0) != output || index >= std::size(table) ||
      table[index].handle.load(std::memory_order_acquire) != handle)
    return static_cast<Slot*>(nullptr);
  return &table[index];
}

// What every backend's slot holds; a backend's slot derives from it.
struct CMidiSlotBase {
  std::atomic<uint32_t> handle{0};  // 0 while closed; published last on an open
  std::string device;               // UI thread: the device's name while open
  bool connected = false;           // UI thread: connected to that device
};

template <typename Slot, size_t kCount, bool kOutput>
class CMidiSlotTable {
  static_assert(kCount <= kHandleSlotMask + 1, "a handle names its slot in its low bits");

 public:
  // 'serial' hands out the handles of both directions of a backend.
  explicit CMidiSlotTable(CHandleSerial& serial) : m_serial(serial) {}

  // The open slot 'handle' names, or null for 0, a handle of the other
  // direction or a closed one. Any thread; wait-free.
  Slot* Find(uint32_t handle) { return FindHandleSlot(m_slots, handle, kOutput); }
  const Slot* Find(uint32_t handle) const { return FindHandleSlot(m_slots, handle, kOutput); }

  // The first closed slot for an open on 'device'; kCount when the device
  // is open already or every slot is taken. UI thread.
  size_t FreeSlotFor(const std::string& device) const {
    size_t free = kCount;
    for (size_t i = 0; i < kCount; ++i) {
      const bool open = m_slots[i].handle.load() != 0;
      if (open && m_slots[i].device == device) return kCount;
      if (!open && free == kCount) free = i;
    }
    return free;
  }
  // Opens slot 'index' on 'device', connected: what the backend set in the
  // slot before is seen by every thread that finds the new handle. UI thread.
  uint32_t Publish(size_t index, const std::string& device) {
    Slot& slot = m_slots[index];
    slot.device = device;
    slot.connected = true;
    const uint32_t handle = m_serial.Next(index, kOutput);
    slot.handle.store(handle, std::memory_order_release);
    return handle;
  }
  // After a close has disconnected the slot: no device any more. UI thread.
  static void Forget(Slot& slot) {
    slot.device.clear();
    slot.connected = false;
  }
  // The name of KORU's own port in slot 'index': "in_1", "out_1", ...
  static std::string PortName(size_t index) { return (kOutput ? "out_" : "in_") + std::to_string(index + 1); }

  size_t IndexOf(const Slot& slot) const { return size_t(&slot - m_slots.data()); }
  Slot* data() { return m_slots.data(); }  // for index arithmetic on the real-time path
  static constexpr size_t size() { return kCount; }
  Slot& operator[](size_t index) { return m_slots[index]; }
  const Slot& operator[](size_t index) const { return m_slots[index]; }
  auto begin() { return m_slots.begin(); }
  auto end() { return m_slots.end(); }
  auto begin() const { return m_slots.begin(); }
  auto end() const { return m_slots.end(); }

 private:
  CHandleSerial& m_serial;
  std::array<Slot, kCount> m_slots;
};
