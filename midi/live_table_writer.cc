// SPDX-License-Identifier: GPL-3.0-or-later
// The live table's writer: the table's life, the output handles, the notify
// window and learning, which filter holds which slot, the per-filter setters,
// the routers and the settings bytes. The callback reads the slots while they change, so the stores are
// made in a fixed order: a new slot is counted before its fields are written,
// a freed slot is uncounted before the last slot moves into the hole, and a
// controller-map entry is written before the count that admits it.
#include "live_table_writer.h"

#include "live_companion.h"
#include "live_patch_table.h"
#include "live_table_alloc.h"
#include "midi_input_handler.h"
#include "note_follow.h"
#include "screen_input.h"

namespace O = LiveOffset;

// The header can't see the table layout, so it sizes m_slotToFilter with kLiveSlots, while the
// loops here run to kSlots. If the two differed, those loops would miss entries or run past the
// array.
static_assert(kPortIndexes == kPorts && kLiveSlots == kSlots, "the writer's counts are the table's");

namespace {

// Indexed by the numeric value of LiveSetting, so the order must follow that enum: PanicController
// is 1 and picks the second offset. Reordering one side alone still compiles but sends a setting
// to another byte.
constexpr std::array<size_t, 4> kSettingField = {O::masterChannel, O::panicController, O::incrementController,
                                                 O::decrementController};

}  // namespace

CLiveTableWriter::CLiveTableWriter(TableAllocator allocate) {
  m_table = allocate ? allocate() : nullptr;
  // Beside the table, before any input can open: the callback finds it by
  // the table.
  if (m_table) {
    m_follow = std::make_unique<CNoteFollow>();
    SetLiveTableCompanion(m_table, m_follow.get());
    // What the screen plays goes where the inputs' messages go.
    ScreenInput().SetTarget(&MidiInputHandler, reinterpret_cast<uintptr_t>(m_table));
  }
  // Sets the slot count to 0 before the slots are rewritten. Both this and ResetSlot do nothing
  // without a table, yet the loop still fills the two maps.
  SetTableDefaults();
  for (int s = 0; s < kSlots; ++s) {
    ResetSlot(s);
    // -1 means "none" in both maps. The zeros they start with would read as filter 0 and slot 0.
    m_filterToSlot[s] = -1;
    m_slotToFilter[s] = -1;
  }
  m_transpose = 0;
  m_noteShift.fill(0);
}

// CMidiEngine lists this class as its first base, so this runs last, after the engine's destructor
// has detached the screen and closed the ports. It does nothing if FreeTable was already called.
CLiveTableWriter::~CLiveTableWriter() { FreeTable(); }

// Has to come before FreeTable: once m_table is null this does nothing, and the screen's queue
// would keep the address of the freed table as its target.
void CLiveTableWriter::DetachScreenInput() {
  if (m_table) ScreenInput().SetTarget(nullptr, 0);
}

void CLiveTableWriter::FreeTable() {
  if (!m_table) return;
  // Unregisters only this writer's own record. The record itself is destroyed last, after both the
  // registration and the table are gone.
  if (LiveTableCompanion(m_table) == m_follow.get()) SetLiveTableCompanion(nullptr, nullptr);
  FreeLiveTable(m_table);
  m_table = nullptr;
  m_follow.reset();
}

uint32_t CLiveTableWriter::OutHandleAt(int port) const {
  if (!m_table || port < 0 || port >= kPorts) return 0;
  return LoadWord(m_table, SlotWord(O::outHandle, port));
}

void CLiveTableWriter::StoreOutHandle(int port, uint32_t handle) {
  if (!m_table || port < 0 || port >= kPorts) return;
  StoreWord(m_table, SlotWord(O::outHandle, port), handle);
}

// Answers -1 without a table, whatever the map holds. A result of 0 or more therefore also proves
// m_table is set, which is why the setters use it without a test of their own.
int CLiveTableWriter::SlotFor(int filter) const {
  if (!m_table || filter < 0 || filter >= kFilters) return -1;
  return m_filterToSlot[filter];
}

int CLiveTableWriter::SlotOfFilter(int filter) const { return SlotFor(filter); }

int CLiveTableWriter::FilterOfSlot(int slot) const {
  // The bound is the current count, not kSlots, so a slot beyond those in use answers -1, as does
  // every slot when there is no table.
  if (slot < 0 || slot >= SlotCount()) return -1;
  return m_slotToFilter[slot];
}

int CLiveTableWriter::SlotCount() const { return m_table ? int(LoadWord(m_table, O::slotCount)) : 0; }

// Slots in use are always 0 to count-1 without gaps, so the next free one is the count itself:
// with two slots taken, the new filter gets slot 2 and the count becomes 3.
bool CLiveTableWriter::AllocSlot(int filter) {
  if (!m_table || filter < 0 || filter >= kFilters || m_filterToSlot[filter] != -1) return false;
  const int s = SlotCount();
  if (s >= kSlots) return false;
  m_filterToSlot[filter] = s;
  m_slotToFilter[s] = filter;
  StoreWord(m_table, O::slotCount, uint32_t(s + 1));
  return true;
}

// Slot numbers are not stable across this call. With filters 4, 9 and 2 in slots 0, 1 and 2,
// freeing filter 4 sets the count to 2, copies slot 2 into slot 0 and maps filter 2 to slot 0.
// Look a slot up again afterwards instead of keeping its number.
bool CLiveTableWriter::FreeSlot(int filter) {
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
  // Comes after the move because the owner of the last slot is read from this entry. When the hole
  // was the last slot, nothing moved and these two lines alone clear the maps.
  m_slotToFilter[last] = -1;
  m_filterToSlot[filter] = -1;
  return true;
}

// Every per-slot array of the table.
void CLiveTableWriter::CopySlot(int from, int to) {
  // Driven by the field list, so a per-slot field absent from kLiveSlotFields would keep the freed
  // filter's value after a move.
  for (const LiveSlotField& field : kLiveSlotFields) {
    for (int e = 0; e < field.entries; ++e) {
      const uint32_t value = LoadSlotElement(m_table, field, SlotElement(field, e, from));
      StoreSlotElement(m_table, field, SlotElement(field, e, to), value);
    }
  }
}

// The value lives only in the slot. Set before AllocSlot, it is lost, unlike the note shift that
// SetKeyRange remembers.
void CLiveTableWriter::SetInChannel(int filter, uint8_t channel) {
  if (const int s = SlotFor(filter); s >= 0) StoreByte(m_table, SlotByte(O::inChannel, s), channel);
}

void CLiveTableWriter::SetOutChannel(int filter, uint8_t channel) {
  if (const int s = SlotFor(filter); s >= 0) StoreByte(m_table, SlotByte(O::outChannel, s), channel);
}

void CLiveTableWriter::SetOutPort(int filter, uint32_t port) {
  if (const int s = SlotFor(filter); s >= 0) StoreWord(m_table, SlotWord(O::outPort, s), port);
}

void CLiveTableWriter::SetKeyRange(int filter, uint8_t low, uint8_t high, int8_t noteShift) {
  if (filter < 0 || filter >= kFilters) return;
  m_noteShift[filter] = noteShift;
  const int s = SlotFor(filter);
  if (s < 0) return;
  StoreByte(m_table, SlotByte(O::lowNote, s), low);
  StoreByte(m_table, SlotByte(O::highNote, s), high);
  // A negative sum is stored as its two's complement byte: a shift of -12 with a transpose of 5
  // gives -7, stored as 249.
  StoreByte(m_table, SlotByte(O::shift, s), uint8_t(noteShift + m_transpose));
}

// Computes from the remembered note shifts, not from the stored bytes, so repeated calls don't add
// up: for a shift of 3, transposes of 5 and then 2 store 8 and then 5.
void CLiveTableWriter::SetTranspose(int8_t transpose) {
  m_transpose = transpose;
  for (int f = 0; f < kFilters; ++f)
    if (const int s = SlotFor(f); s >= 0)
      StoreByte(m_table, SlotByte(O::shift, s), uint8_t(m_noteShift[f] + m_transpose));
}

int8_t CLiveTableWriter::NoteShift(int filter) const {
  return filter >= 0 && filter < kFilters ? m_noteShift[filter] : 0;
}

void CLiveTableWriter::SetVelocity(int filter, uint8_t min, uint8_t max, int8_t add) {
  const int s = SlotFor(filter);
  if (s < 0) return;
  StoreByte(m_table, SlotByte(O::velocityMin, s), min);
  StoreByte(m_table, SlotByte(O::velocityMax, s), max);
  StoreByte(m_table, SlotByte(O::velocityAdd, s), uint8_t(add));
}

void CLiveTableWriter::SetKeyAftertouch(int filter, uint32_t on) {
  if (const int s = SlotFor(filter); s >= 0) StoreWord(m_table, SlotWord(O::keyAftertouchOn, s), on);
}

void CLiveTableWriter::SetChannelAftertouch(int filter, uint32_t on) {
  if (const int s = SlotFor(filter); s >= 0) StoreWord(m_table, SlotWord(O::channelAftertouchOn, s), on);
}

void CLiveTableWriter::SetPitchBend(int filter, uint32_t on) {
  if (const int s = SlotFor(filter); s >= 0) StoreWord(m_table, SlotWord(O::pitchBendOn, s), on);
}

void CLiveTableWriter::AddControllerMap(int filter, uint8_t source, uint8_t target) {
  const int s = SlotFor(filter);
  if (s < 0) return;
  const uint32_t count = LoadWord(m_table, SlotWord(O::ccMapCount, s));
  for (int e = 0; e < int(count) && e < kCcMapEntries; ++e) {
    if (LoadByte(m_table, CcMapByte(O::ccMapIn, e, s)) == source) {
      // Replacing is a single byte store, so the callback meets either the old or the new target
      // and the count stays as it is.
      StoreByte(m_table, CcMapByte(O::ccMapOut, e, s), target);
      return;
    }
  }
  // Tested after the search, so a full map still accepts a new target for a source it already
  // holds.
  if (count >= uint32_t(kCcMapEntries)) return;
  StoreByte(m_table, CcMapByte(O::ccMapIn, int(count), s), source);
  StoreByte(m_table, CcMapByte(O::ccMapOut, int(count), s), target);
  StoreWord(m_table, SlotWord(O::ccMapCount, s), count + 1);
}

void CLiveTableWriter::ClearControllerMap(int filter) {
  // The old entries stay in place but are no longer counted, so AddControllerMap neither finds
  // them nor keeps them: it writes from entry 0 again.
  if (const int s = SlotFor(filter); s >= 0) StoreWord(m_table, SlotWord(O::ccMapCount, s), 0);
}

// Leaves the filter and slot maps alone. The constructor clears them right after; called at
// another time, this would leave them naming slots that the zero count excludes.
void CLiveTableWriter::SetTableDefaults() {
  if (!m_table) return;
  StoreWord(m_table, O::notifyWindow, 0);
  StoreWord(m_table, O::slotCount, 0);
  StoreByte(m_table, O::masterChannel, 0);
  StoreWord(m_table, O::learnMode, 0);
  StoreWord(m_table, RouteField(1, O::routeOn), 0);
  StoreWord(m_table, RouteField(2, O::routeOn), 0);
}

void CLiveTableWriter::ResetSlot(int slot) {
  if (!m_table) return;
  for (const LiveSlotField& field : kLiveSlotFields) {
    for (int e = 0; e < field.entries; ++e)
      StoreSlotElement(m_table, field, SlotElement(field, e, slot), field.initial);
  }
}

// While a control learns, both take effect when it ends.
void CLiveTableWriter::SetNotifyWindow(uint32_t window) {
  if (m_controlLearning)
    m_learnWindowBefore = window;
  else if (m_table)
    StoreWord(m_table, O::notifyWindow, window);
}

void CLiveTableWriter::SetLearnMode(bool on) {
  if (m_controlLearning)
    m_learnModeBefore = on ? 1 : 0;
  else if (m_table)
    StoreWord(m_table, O::learnMode, on ? 1 : 0);
}

// The mode goes first and comes back last: a message between the two
// stores is at worst a learning report to the window that ignores it,
// never a program change or panic posted to the dialog.
void CLiveTableWriter::BeginControlLearning(uint32_t window) {
  // A second call while learning is ignored. Otherwise it would save kLearnControls and the
  // dialog's window as the state to restore.
  if (!m_table || m_controlLearning) return;
  m_controlLearning = true;
  m_learnModeBefore = LoadWord(m_table, O::learnMode);
  m_learnWindowBefore = LoadWord(m_table, O::notifyWindow);
  StoreWord(m_table, O::learnMode, kLearnControls);
  StoreWord(m_table, O::notifyWindow, window);
}

void CLiveTableWriter::EndControlLearning() {
  if (!m_table || !m_controlLearning) return;
  m_controlLearning = false;
  StoreWord(m_table, O::notifyWindow, m_learnWindowBefore);
  StoreWord(m_table, O::learnMode, m_learnModeBefore);
}

void CLiveTableWriter::SetControllerRouter(int router, uint32_t on, uint8_t controller, uint8_t inChannel,
                                           uint8_t outChannel, uint32_t outPort) {
  // Routers are numbered from 1, and other numbers are refused before RouteField turns them into a
  // table offset.
  if (!m_table || (router != 1 && router != 2)) return;
  StoreWord(m_table, RouteField(router, O::routeOn), on);
  StoreByte(m_table, RouteField(router, O::routeInChannel), inChannel);
  StoreByte(m_table, RouteField(router, O::routeOutChannel), outChannel);
  StoreWord(m_table, RouteField(router, O::routeOutPort), outPort);
  StoreByte(m_table, RouteField(router, O::routeController), controller);
}

void CLiveTableWriter::StoreSetting(LiveSetting setting, uint8_t value) {
  if (m_table) StoreByte(m_table, kSettingField[size_t(setting)], value);
}

// 0 can also be a stored value, so a caller that must tell it from a missing table asks IsValid.
uint8_t CLiveTableWriter::LoadSetting(LiveSetting setting) const {
  return m_table ? LoadByte(m_table, kSettingField[size_t(setting)]) : 0;
}

// Two separate loads still form a consistent pair, because the slots are written only on the same
// user-interface thread.
std::optional<SlotRoute> CLiveTableWriter::RouteOfFilter(int filter) const {
  const int s = SlotFor(filter);
  if (s < 0) return std::nullopt;
  return SlotRoute{LoadByte(m_table, SlotByte(O::outChannel, s)), LoadWord(m_table, SlotWord(O::outPort, s))};
}
