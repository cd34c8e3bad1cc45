#include "midi_input_handler.h"

#include "live_patch_table.h"
#include "midi_system.h"
#include "window_messages.h"

namespace {

namespace O = LiveOffset;

constexpr uint8_t kNoteOff = 0x80, kNoteOn = 0x90, kKeyAftertouch = 0xA0, kController = 0xB0,
                  kProgramChange = 0xC0, kChannelAftertouch = 0xD0, kPitchBend = 0xE0, kSystem = 0xF0;

struct Incoming {
  uint32_t packed;
  uint8_t type;
  uint8_t channel;
  uint8_t data1;
  uint8_t data2;  // 0 for the types with one data byte
};

// Reads of the table. In a table placed as AllocLiveTable places it (two
// bytes past a cache line) every word array is naturally aligned and the
// few words that straddle a quadword are known by their offsets, so its
// reads need no test at run time; a table anywhere else is read with
// LoadWord's test.
template <bool kPlaced>
struct CTableReader {
  const LivePatchTable* table;

  uint8_t Byte(size_t offset) const { return LoadByte(table, offset); }
  uint32_t Word(size_t offset) const {
    return kPlaced ? LoadPlacedWord(table, offset) : LoadWord(table, offset);
  }
  uint32_t SlotWordOf(size_t field, int slot) const {
    return kPlaced ? LoadAlignedWord(table, SlotWord(field, slot)) : LoadWord(table, SlotWord(field, slot));
  }
};
static_assert((kLiveTableLineOffset + O::outPort) % 4 == 0 && (kLiveTableLineOffset + O::outHandle) % 4 == 0,
              "placed, every word array is aligned");

constexpr uint32_t Pack(uint8_t status, uint8_t data1, uint8_t data2) {
  return uint32_t(status) | uint32_t(data1) << 8 | uint32_t(data2) << 16;
}

// Sends to a port index. A port beyond the table or a data byte above 127
// (possible with values from files) never leaves.
inline void SendToPort(auto t, uint32_t port, uint32_t message) {
  if (port >= uint32_t(kPorts) || (message & 0x00808000u) != 0) return;
  MidiOutShortMsg(t.SlotWordOf(O::outHandle, int(port)), message);
}

inline void Notify(auto t, uint32_t id, uint8_t wParam, const Incoming& m) {
  PostMessage(t.Word(O::notifyWindow), id, wParam, intptr_t(m.packed));
}

inline bool KeyInRange(auto t, int s, uint8_t key) {
  return t.Byte(SlotByte(O::lowNote, s)) <= key && key <= t.Byte(SlotByte(O::highNote, s));
}

// The shifted key, folded down an octave once when above 127; -1 when it
// still lies outside 0..127, so no invalid data byte is sent.
inline int ShiftedKey(auto t, int s, uint8_t key) {
  int n = key + int8_t(t.Byte(SlotByte(O::shift, s)));
  if (n > 127) n -= 12;
  return n >= 0 && n <= 127 ? n : -1;
}

// The velocity rule; the minimum is tested first. Velocity 0 stays 0.
inline uint8_t Velocity(auto t, int s, uint8_t velocity) {
  if (velocity == 0) return 0;
  const int v = velocity + int8_t(t.Byte(SlotByte(O::velocityAdd, s)));
  const int low = t.Byte(SlotByte(O::velocityMin, s));
  const int high = t.Byte(SlotByte(O::velocityMax, s));
  if (v < low) return uint8_t(low);
  if (v > high) return uint8_t(high);
  return uint8_t(v);
}

inline bool SlotFlag(auto t, size_t field, int s) { return t.SlotWordOf(field, s) != 0; }

// The controller number slot s sends for 'controller', or kNone when blocked.
inline uint8_t MappedController(auto t, int s, uint8_t controller) {
  uint32_t count = t.SlotWordOf(O::ccMapCount, s);
  if (count > uint32_t(kCcMapEntries)) count = kCcMapEntries;
  for (int e = 0; e < int(count); ++e)
    if (t.Byte(CcMapByte(O::ccMapIn, e, s)) == controller) return t.Byte(CcMapByte(O::ccMapOut, e, s));
  return controller;
}

inline uint8_t OutStatus(auto t, int s, uint8_t type) {
  return type | (t.Byte(SlotByte(O::outChannel, s)) & 0x0F);
}

// What slot s sends for a note-off, note-on or key aftertouch that its
// channel matches, or 0 when it does not pass it.
template <uint8_t kType>
inline uint32_t NoteMessage(auto t, int s, const Incoming& m) {
  if (!KeyInRange(t, s, m.data1)) return 0;
  if (kType == kKeyAftertouch && !SlotFlag(t, O::keyAftertouchOn, s)) return 0;
  const int key = ShiftedKey(t, s, m.data1);
  if (key < 0) return 0;
  const uint8_t data2 = kType == kNoteOn ? Velocity(t, s, m.data2) : m.data2;
  return Pack(OutStatus(t, s, kType), uint8_t(key), data2);
}

inline uint32_t ControllerMessage(auto t, int s, const Incoming& m) {
  const uint8_t controller = MappedController(t, s, m.data1);
  return controller == kNone ? 0 : Pack(OutStatus(t, s, kController), controller, m.data2);
}

// Program change, channel aftertouch and pitch bend: passed unchanged where
// the slot's switch (if the type has one) is on.
inline uint32_t PlainMessage(auto t, int s, const Incoming& m, size_t flag) {
  if (flag != 0 && !SlotFlag(t, flag, s)) return 0;
  return Pack(OutStatus(t, s, m.type), m.data1, m.data2);
}

// Pass 1 for one message type: every slot whose input channel matches sends
// what 'message' makes of m, in slot order.
template <typename Message>
inline void ForEachSlot(auto t, int count, const Incoming& m, Message message) {
  for (int s = 0; s < count; ++s) {
    if (t.Byte(SlotByte(O::inChannel, s)) != m.channel) continue;
    if (const uint32_t out = message(s)) SendToPort(t, t.SlotWordOf(O::outPort, s), out);
  }
}

// The type is decided once, so each slot costs only its own tests.
void RunSlots(auto t, uint32_t slotCount, const Incoming& m) {
  const int count = slotCount > uint32_t(kSlots) ? kSlots : int(slotCount);
  switch (m.type) {
    case kNoteOff:
      return ForEachSlot(t, count, m, [&](int s) { return NoteMessage<kNoteOff>(t, s, m); });
    case kNoteOn:
      return ForEachSlot(t, count, m, [&](int s) { return NoteMessage<kNoteOn>(t, s, m); });
    case kKeyAftertouch:
      return ForEachSlot(t, count, m, [&](int s) { return NoteMessage<kKeyAftertouch>(t, s, m); });
    case kController:
      return ForEachSlot(t, count, m, [&](int s) { return ControllerMessage(t, s, m); });
    case kProgramChange:
      return ForEachSlot(t, count, m, [&](int s) { return PlainMessage(t, s, m, 0); });
    case kChannelAftertouch:
      return ForEachSlot(t, count, m, [&](int s) { return PlainMessage(t, s, m, O::channelAftertouchOn); });
    case kPitchBend:
      return ForEachSlot(t, count, m, [&](int s) { return PlainMessage(t, s, m, O::pitchBendOn); });
    default:
      return;
  }
}

// Copies a controller through a router when it picks it out; true if it sent.
bool Route(auto t, int router, const Incoming& m) {
  if (t.Word(RouteField(router, O::routeOn)) == 0 ||
      t.Byte(RouteField(router, O::routeInChannel)) != m.channel ||
      t.Byte(RouteField(router, O::routeController)) != m.data1)
    return false;
  const uint8_t status = kController | (t.Byte(RouteField(router, O::routeOutChannel)) & 0x0F);
  SendToPort(t, t.Word(RouteField(router, O::routeOutPort)), Pack(status, m.data1, m.data2));
  return true;
}

void MasterController(auto t, const Incoming& m) {
  Route(t, 1, m);
  if (Route(t, 2, m)) return;
  if (m.data1 == t.Byte(O::panicController)) {
    Notify(t, UM_PANIC, m.data2, m);
  } else if (m.data1 == t.Byte(O::incrementController)) {
    if (m.data2 != 0) Notify(t, UM_INCREMENT, m.data2, m);
  } else if (m.data1 == t.Byte(O::decrementController)) {
    if (m.data2 != 0) Notify(t, UM_DECREMENT, m.data2, m);
  }
}

// Filters one channel message (status 0x80..0xEF).
template <bool kPlaced>
void Filter(CTableReader<kPlaced> t, uint32_t packed) {
  const auto status = uint8_t(packed);
  Incoming m{packed, uint8_t(status & 0xF0), uint8_t(status & 0x0F), uint8_t(packed >> 8),
             uint8_t(packed >> 16)};
  if (m.type == kProgramChange || m.type == kChannelAftertouch) m.data2 = 0;
  // A data byte above 127 is a broken message; it would be read as a status.
  if ((m.data1 | m.data2) & 0x80) return;

  const bool learning = t.Word(O::learnMode) != 0;
  const bool onMaster = m.channel == t.Byte(O::masterChannel);
  const uint32_t slotCount = t.Word(O::slotCount);

  if (!learning && slotCount > 0) {
    if (m.type == kProgramChange && onMaster) {
      Notify(t, UM_PROGRAM_CHANGE, m.data1, m);
      return;
    }
    RunSlots(t, slotCount, m);
  }

  if (m.type == kNoteOn) {
    if (learning) Notify(t, UM_LEARN_NOTE, m.data1, m);
  } else if (onMaster && m.type == kController) {
    MasterController(t, m);
  } else if (onMaster && m.type == kProgramChange) {
    Notify(t, UM_PROGRAM_CHANGE, m.data1, m);  // only when the slots did not run
  }
}

// Most tables are placed by AllocLiveTable; the test is made once.
__attribute__((noinline)) void FilterChannelMessage(const LivePatchTable* t, uint32_t packed) {
  if ((reinterpret_cast<uintptr_t>(t) & 7) == kLiveTableLineOffset)
    Filter(CTableReader<true>{t}, packed);
  else
    Filter(CTableReader<false>{t}, packed);
}

}  // namespace

// The entry only sorts out what needs no table, so clock and active sensing
// (many per second) cost next to nothing.
extern "C" __attribute__((visibility("default"))) void MidiInputHandler(uint32_t /*handle*/, uint32_t code,
                                                                        uintptr_t instance, uintptr_t param1,
                                                                        uintptr_t /*time*/) {
  code &= 0xFFFF;
  if ((code != MIM_DATA && code != MIM_ERROR) || instance == 0) return;
  const auto status = uint8_t(param1);
  if (status < 0x80 || status >= kSystem) return;
  FilterChannelMessage(reinterpret_cast<const LivePatchTable*>(instance), uint32_t(param1));
}
