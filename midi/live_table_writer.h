// SPDX-License-Identifier: GPL-3.0-or-later
// CLiveTableWriter: the live patch table's owner and its only writer. It
// allocates the table and the record of sounding notes beside it, gives and
// takes the filters' slots, writes the per-filter fields, the transpose, the
// notify window and learn mode, the routers and the settings bytes, and the
// output handles the port manager stores. The input callback reads the table
// concurrently, so every field is one store and multi-field updates keep a
// fixed order (see the implementation).
//
// No live table: when the allocation fails, IsValid() is false, every setter
// and slot operation does nothing (false where it has a result) and the
// getters answer 0 or -1. Nothing is written through a null pointer.
//
// Filter arguments are filter indices 0-15, slots 0-15 and port indices
// 0-15; other values do nothing. Every operation runs on the user-interface
// thread and never blocks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "patch_record.h"

struct LivePatchTable;
namespace note_follow {
class CNoteFollow;
}
using note_follow::CNoteFollow;

// Port indexes and slots of the live table (kPorts and kSlots of the table
// layout, which only the writer includes).
inline constexpr int kPortIndexes = 16;
inline constexpr int kLiveSlots = 16;

// The patch-independent bytes of the table.
enum class LiveSetting { MasterChannel, PanicController, IncrementController, DecrementController };

// Where a slot sends: its out channel byte as stored and its port index.
struct SlotRoute {
  uint8_t channel = 0;
  uint32_t port = 0;
};

class CLiveTableWriter {
 public:
  using TableAllocator = LivePatchTable* (*)();

  // UI thread. Allocates the table with 'allocate' (tests pass one that
  // fails), registers the record of sounding notes for it, points the
  // screen's input queue at the input callback and the table, writes the
  // defaults and resets all 16 slots.
  explicit CLiveTableWriter(TableAllocator allocate);
  // UI thread; FreeTable.
  ~CLiveTableWriter();
  CLiveTableWriter(const CLiveTableWriter&) = delete;
  CLiveTableWriter& operator=(const CLiveTableWriter&) = delete;

  // UI thread; never blocks. False when the table could not be allocated.
  bool IsValid() const { return m_table != nullptr; }
  // Any thread; never blocks. The live table for readers (Load* of
  // live_patch_table.h); null when not valid.
  const LivePatchTable* LiveTable() const { return m_table; }
  // Any thread; never blocks. Where the sounding notes went; null when not
  // valid.
  const CNoteFollow* NoteFollow() const { return m_follow.get(); }
  // UI thread. The same record, for the settings and the sends.
  CNoteFollow* MutableNoteFollow() { return m_follow.get(); }

  // UI thread; never blocks. The screen's queue no longer reaches the table.
  void DetachScreenInput();
  // UI thread; never blocks. Called once every input is closed: unregisters
  // the record of sounding notes and frees both; afterwards not valid.
  void FreeTable();

  // --- output handles (stored by the port manager) -----------------------

  // UI thread; never blocks. The output handle at a port index, 0 when none.
  uint32_t OutHandleAt(int port) const;
  // UI thread; never blocks. The callback switches to the new handle at once.
  void StoreOutHandle(int port, uint32_t handle);

  // --- window and learning (written by the filter editor) ----------------

  // UI thread; never blocks. Window that receives the callback's posts.
  void SetNotifyWindow(uint32_t window);
  // UI thread; never blocks. While on, notes are reported, not forwarded.
  void SetLearnMode(bool on);
  // UI thread; never blocks. A dialog learns a stage control: until
  // EndControlLearning nothing leaves but the release of a sounding note,
  // and every controller and program change is posted to 'window' as
  // UM_LEARN_CONTROL instead of being played. The notify window and learn
  // mode of before come back at the end.
  void BeginControlLearning(uint32_t window);
  void EndControlLearning();
  bool IsLearningControl() const { return m_controlLearning; }

  // --- slots -------------------------------------------------------------

  // UI thread; never blocks. Gives the filter the next slot; false when it
  // has one already. The slot keeps its previous contents until written.
  bool AllocSlot(int filter);
  // UI thread; never blocks. Takes the filter's slot away, moving the last
  // slot into the hole; false when the filter has none.
  bool FreeSlot(int filter);
  // UI thread; never blocks. Slot of a filter, or -1.
  int SlotOfFilter(int filter) const;
  // UI thread; never blocks. Filter index held by a slot, or -1.
  int FilterOfSlot(int slot) const;
  // UI thread; never blocks. Slots in use.
  int SlotCount() const;
  // UI thread; never blocks. Where the filter's slot sends; none without a
  // slot.
  std::optional<SlotRoute> RouteOfFilter(int filter) const;

  // Per-filter setters: each writes the filter's slot and does nothing when
  // the filter has no slot.
  // UI thread; never blocks. Input channel the slot listens to.
  void SetInChannel(int filter, uint8_t channel);
  // UI thread; never blocks. Channel of the messages the slot sends.
  void SetOutChannel(int filter, uint8_t channel);
  // UI thread; never blocks. Port index the slot sends to.
  void SetOutPort(int filter, uint32_t port);
  // UI thread; never blocks. Remembers noteShift for the filter even without
  // a slot, then writes low, high and shift = noteShift + transpose.
  void SetKeyRange(int filter, uint8_t low, uint8_t high, int8_t noteShift);
  // UI thread; never blocks. Velocity limits and offset, in that order.
  void SetVelocity(int filter, uint8_t min, uint8_t max, int8_t add);
  // UI thread; never blocks. Pass key aftertouch (0 off).
  void SetKeyAftertouch(int filter, uint32_t on);
  // UI thread; never blocks. Pass channel aftertouch (0 off).
  void SetChannelAftertouch(int filter, uint32_t on);
  // UI thread; never blocks. Pass pitch bend (0 off).
  void SetPitchBend(int filter, uint32_t on);
  // UI thread; never blocks. Adds an entry source -> target (0xFF blocks the
  // source) or replaces the target of the entry with that source; a full
  // map (8 entries) drops the call.
  void AddControllerMap(int filter, uint8_t source, uint8_t target);
  // UI thread; never blocks. Empties the filter's controller map (the count
  // only).
  void ClearControllerMap(int filter);

  // UI thread; never blocks. Stores the patch transpose and rewrites the
  // shift of every filter that has a slot.
  void SetTranspose(int8_t transpose);
  // UI thread; never blocks. The transpose last set.
  int8_t Transpose() const { return m_transpose; }
  // UI thread; never blocks. The noteShift last given for a filter.
  int8_t NoteShift(int filter) const;

  // --- patch-independent fields ----------------------------------------

  // UI thread; never blocks. One settings byte (kept in the profile by
  // CEngineSettings).
  void StoreSetting(LiveSetting setting, uint8_t value);
  // UI thread; never blocks. A settings byte; 0 when not valid.
  uint8_t LoadSetting(LiveSetting setting) const;
  // UI thread; never blocks. Writes router 1 or 2 (other numbers do
  // nothing): on, inChannel, outChannel, outPort, controller. Not stored in
  // the profile; the routes live in koru.cfg.
  void SetControllerRouter(int router, uint32_t on, uint8_t controller, uint8_t inChannel, uint8_t outChannel,
                           uint32_t outPort);

 private:
  void SetTableDefaults();
  void ResetSlot(int slot);
  void CopySlot(int from, int to);
  int SlotFor(int filter) const;  // -1 also for a filter out of range

  LivePatchTable* m_table = nullptr;
  std::unique_ptr<CNoteFollow> m_follow;  // beside the table, for the callback
  bool m_controlLearning = false;
  uint32_t m_learnWindowBefore = 0;  // the notify window while no control learns
  uint32_t m_learnModeBefore = 0;
  std::array<int, kFilters> m_filterToSlot{};
  std::array<int, kLiveSlots> m_slotToFilter{};
  int8_t m_transpose = 0;
  std::array<int8_t, kFilters> m_noteShift{};
};
