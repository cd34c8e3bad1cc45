// SPDX-License-Identifier: GPL-3.0-or-later
// Which filter holds which slot of the live table, and the per-filter
// setters. The callback reads the slots while they change, so the stores are
// made in a fixed order: a new slot is counted before its fields are written,
// a freed slot is uncounted before the last slot moves into the hole, and a
// controller-map entry is written before the count that admits it.
#include "midi_engine.h"

namespace O = LiveOffset;

// The -1 covers a missing table, a filter out of range and a filter without a slot alike, so a
// setter that gets 0 or more may use the table without checking it again.
int CMidiEngine::SlotFor(int filter) const {
  if (!m_table || filter < 0 || filter >= kFilters) return -1;
  return m_filterToSlot[filter];
}

int CMidiEngine::SlotOfFilter(int filter) const { return SlotFor(filter); }

// SlotCount is 0 without a table, so every slot number is then refused.
int CMidiEngine::FilterOfSlot(int slot) const {
  if (slot < 0 || slot >= SlotCount()) return -1;
  return m_slotToFilter[slot];
}

int CMidiEngine::SlotCount() const { return m_table ? int(LoadWord(m_table, O::slotCount)) : 0; }

// Slots in use stay packed from 0 to the count minus one, so the next free slot is the count
// itself. A filter that already has a slot gets false and keeps it.
bool CMidiEngine::AllocSlot(int filter) {
  if (!m_table || filter < 0 || filter >= kFilters || m_filterToSlot[filter] != -1) return false;
  const int s = SlotCount();
  if (s >= kSlots) return false;
  m_filterToSlot[filter] = s;
  m_slotToFilter[s] = filter;
  StoreWord(m_table, O::slotCount, uint32_t(s + 1));
  return true;
}

// Keeps the slots packed by moving the last one into the gap: with 4 slots in use, freeing slot 1
// sets the count to 3 and copies slot 3 to slot 1. Slot order can therefore change, and a slot
// number kept from before the call may be stale.
bool CMidiEngine::FreeSlot(int filter) {
  const int hole = SlotFor(filter);
  const int count = SlotCount();
  if (hole == -1 || count == 0) return false;
  const int last = count - 1;
  StoreWord(m_table, O::slotCount, uint32_t(last));
  if (hole != last) {
    CopySlot(last, hole);
    const int moved = m_slotToFilter[last];
    m_filterToSlot[moved] = hole;
    m_slotToFilter[hole] = moved;
  }
  // When the freed slot was the last one nothing moved, and this clears the filter's own entry.
  m_slotToFilter[last] = -1;
  m_filterToSlot[filter] = -1;
  return true;
}

// Every per-slot array of the table.
void CMidiEngine::CopySlot(int from, int to) {
  // A per-slot array missing from kLiveSlotFields would keep the old filter's values in the hole
  // after a move.
  for (const LiveSlotField& field : kLiveSlotFields) {
    for (int e = 0; e < field.entries; ++e) {
      const uint32_t value = LoadSlotElement(m_table, field, SlotElement(field, e, from));
      StoreSlotElement(m_table, field, SlotElement(field, e, to), value);
    }
  }
}

// Without a slot the value is dropped, not remembered, so the slot must be allocated first, as
// SetFilterLiveFields does.
void CMidiEngine::SetInChannel(int filter, uint8_t channel) {
  if (const int s = SlotFor(filter); s >= 0) StoreByte(m_table, SlotByte(O::inChannel, s), channel);
}

void CMidiEngine::SetOutChannel(int filter, uint8_t channel) {
  if (const int s = SlotFor(filter); s >= 0) StoreByte(m_table, SlotByte(O::outChannel, s), channel);
}

void CMidiEngine::SetOutPort(int filter, uint32_t port) {
  if (const int s = SlotFor(filter); s >= 0) StoreWord(m_table, SlotWord(O::outPort, s), port);
}

void CMidiEngine::SetKeyRange(int filter, uint8_t low, uint8_t high, int8_t noteShift) {
  if (filter < 0 || filter >= kFilters) return;
  // Kept even without a slot, because SetTranspose computes from it.
  m_noteShift[filter] = noteShift;
  const int s = SlotFor(filter);
  if (s < 0) return;
  StoreByte(m_table, SlotByte(O::lowNote, s), low);
  StoreByte(m_table, SlotByte(O::highNote, s), high);
  // The sum is stored modulo 256: a shift of -12 with transpose 5 gives -7, stored as 249.
  StoreByte(m_table, SlotByte(O::shift, s), uint8_t(noteShift + m_transpose));
}

// Each shift is computed afresh from the filter's own shift, so repeated calls do not add up.
void CMidiEngine::SetTranspose(int8_t transpose) {
  m_transpose = transpose;
  for (int f = 0; f < kFilters; ++f)
    if (const int s = SlotFor(f); s >= 0)
      StoreByte(m_table, SlotByte(O::shift, s), uint8_t(m_noteShift[f] + m_transpose));
}

// The filter's own shift, without the transpose.
int8_t CMidiEngine::NoteShift(int filter) const {
  return filter >= 0 && filter < kFilters ? m_noteShift[filter] : 0;
}

void CMidiEngine::SetVelocity(int filter, uint8_t min, uint8_t max, int8_t add) {
  const int s = SlotFor(filter);
  if (s < 0) return;
  StoreByte(m_table, SlotByte(O::velocityMin, s), min);
  StoreByte(m_table, SlotByte(O::velocityMax, s), max);
  StoreByte(m_table, SlotByte(O::velocityAdd, s), uint8_t(add));
}

void CMidiEngine::SetKeyAftertouch(int filter, uint32_t on) {
  if (const int s = SlotFor(filter); s >= 0) StoreWord(m_table, SlotWord(O::keyAftertouchOn, s), on);
}

void CMidiEngine::SetChannelAftertouch(int filter, uint32_t on) {
  if (const int s = SlotFor(filter); s >= 0) StoreWord(m_table, SlotWord(O::channelAftertouchOn, s), on);
}

void CMidiEngine::SetPitchBend(int filter, uint32_t on) {
  if (const int s = SlotFor(filter); s >= 0) StoreWord(m_table, SlotWord(O::pitchBendOn, s), on);
}

// A source occurs once in the map: with 1 and 64 entered, adding 64 again changes only the target
// of entry 1 and the count stays 2.
void CMidiEngine::AddControllerMap(int filter, uint8_t source, uint8_t target) {
  const int s = SlotFor(filter);
  if (s < 0) return;
  const uint32_t count = LoadWord(m_table, SlotWord(O::ccMapCount, s));
  for (int e = 0; e < int(count) && e < kCcMapEntries; ++e) {
    if (LoadByte(m_table, CcMapByte(O::ccMapIn, e, s)) == source) {
      StoreByte(m_table, CcMapByte(O::ccMapOut, e, s), target);
      return;
    }
  }
  // A full map drops a new source silently, while a known one can still get a new target above.
  if (count >= uint32_t(kCcMapEntries)) return;
  StoreByte(m_table, CcMapByte(O::ccMapIn, int(count), s), source);
  StoreByte(m_table, CcMapByte(O::ccMapOut, int(count), s), target);
  StoreWord(m_table, SlotWord(O::ccMapCount, s), count + 1);
}

// Only the count is reset; later additions overwrite the old entries from 0 up.
void CMidiEngine::ClearControllerMap(int filter) {
  if (const int s = SlotFor(filter); s >= 0) StoreWord(m_table, SlotWord(O::ccMapCount, s), 0);
}
