#include "midi_input_handler.h"

#include "live_patch_table.h"
#include "midi_system.h"
#include "window_messages.h"

namespace {

namespace O = LiveOffset;

constexpr uint8_t kNoteOff = 0x80, kNoteOn = 0x90, kKeyAftertouch = 0xA0, kController = 0xB0,
                  kProgramChange = 0xC0, kChannelAftertouch = 0xD0, kPitchBend = 0xE0,
                  kSystem = 0xF0;

struct Incoming {
  uint32_t packed;
  uint8_t type;
  uint8_t channel;
  uint8_t data1;
  uint8_t data2;  // 0 for the types with one data byte
};

constexpr uint32_t Pack(uint8_t status, uint8_t data1, uint8_t data2) {
  return uint32_t(status) | uint32_t(data1) << 8 | uint32_t(data2) << 16;
}

// Sends to a port index. A port beyond the table or a data byte above 127
// (possible with values from files) never leaves.
inline void SendToPort(const LivePatchTable* t, uint32_t port, uint32_t message) {
  if (port >= uint32_t(kPorts) || (message & 0x00808000u) != 0) return;
  MidiOutShortMsg(LoadWord(t, SlotWord(O::outHandle, int(port))), message);
}

inline void Notify(const LivePatchTable* t, uint32_t id, uint8_t wParam, const Incoming& m) {
  PostMessage(LoadWord(t, O::notifyWindow), id, wParam, intptr_t(m.packed));
}

inline bool KeyInRange(const LivePatchTable* t, int s, uint8_t key) {
  return LoadByte(t, SlotByte(O::lowNote, s)) <= key && key <= LoadByte(t, SlotByte(O::highNote, s));
}

// The shifted key, folded down an octave once when above 127; -1 when it
// still lies outside 0..127, so no invalid data byte is sent.
inline int ShiftedKey(const LivePatchTable* t, int s, uint8_t key) {
  int n = key + int8_t(LoadByte(t, SlotByte(O::shift, s)));
  if (n > 127) n -= 12;
  return n >= 0 && n <= 127 ? n : -1;
}

// The velocity rule; the minimum is tested first. Velocity 0 stays 0.
inline uint8_t Velocity(const LivePatchTable* t, int s, uint8_t velocity) {
  if (velocity == 0) return 0;
  const int v = velocity + int8_t(LoadByte(t, SlotByte(O::velocityAdd, s)));
  const int low = LoadByte(t, SlotByte(O::velocityMin, s));
  const int high = LoadByte(t, SlotByte(O::velocityMax, s));
  if (v < low) return uint8_t(low);
  if (v > high) return uint8_t(high);
  return uint8_t(v);
}

inline bool SlotFlag(const LivePatchTable* t, size_t field, int s) {
  return LoadWord(t, SlotWord(field, s)) != 0;
}

// The controller number slot s sends for 'controller', or kNone when blocked.
inline uint8_t MappedController(const LivePatchTable* t, int s, uint8_t controller) {
  uint32_t count = LoadWord(t, SlotWord(O::ccMapCount, s));
  if (count > uint32_t(kCcMapEntries)) count = kCcMapEntries;
  for (int e = 0; e < int(count); ++e)
    if (LoadByte(t, CcMapByte(O::ccMapIn, e, s)) == controller)
      return LoadByte(t, CcMapByte(O::ccMapOut, e, s));
  return controller;
}

// The message slot s sends for m, or 0 when the slot does not pass it.
uint32_t SlotMessage(const LivePatchTable* t, int s, const Incoming& m) {
  if (LoadByte(t, SlotByte(O::inChannel, s)) != m.channel) return 0;
  const uint8_t status = m.type | (LoadByte(t, SlotByte(O::outChannel, s)) & 0x0F);
  switch (m.type) {
    case kKeyAftertouch:
      if (!SlotFlag(t, O::keyAftertouchOn, s)) return 0;
      [[fallthrough]];
    case kNoteOff:
    case kNoteOn: {
      if (!KeyInRange(t, s, m.data1)) return 0;
      const int key = ShiftedKey(t, s, m.data1);
      if (key < 0) return 0;
      const uint8_t data2 = m.type == kNoteOn ? Velocity(t, s, m.data2) : m.data2;
      return Pack(status, uint8_t(key), data2);
    }
    case kController: {
      const uint8_t controller = MappedController(t, s, m.data1);
      return controller == kNone ? 0 : Pack(status, controller, m.data2);
    }
    case kProgramChange:
      return Pack(status, m.data1, 0);
    case kChannelAftertouch:
      return SlotFlag(t, O::channelAftertouchOn, s) ? Pack(status, m.data1, 0) : 0;
    case kPitchBend:
      return SlotFlag(t, O::pitchBendOn, s) ? Pack(status, m.data1, m.data2) : 0;
    default:
      return 0;
  }
}

void RunSlots(const LivePatchTable* t, uint32_t slotCount, const Incoming& m) {
  const int count = slotCount > uint32_t(kSlots) ? kSlots : int(slotCount);
  for (int s = 0; s < count; ++s)
    if (const uint32_t out = SlotMessage(t, s, m))
      SendToPort(t, LoadWord(t, SlotWord(O::outPort, s)), out);
}

// Copies a controller through a router when it picks it out; true if it sent.
bool Route(const LivePatchTable* t, int router, const Incoming& m) {
  if (LoadWord(t, RouteField(router, O::routeOn)) == 0 ||
      LoadByte(t, RouteField(router, O::routeInChannel)) != m.channel ||
      LoadByte(t, RouteField(router, O::routeController)) != m.data1)
    return false;
  const uint8_t status = kController | (LoadByte(t, RouteField(router, O::routeOutChannel)) & 0x0F);
  SendToPort(t, LoadWord(t, RouteField(router, O::routeOutPort)), Pack(status, m.data1, m.data2));
  return true;
}

void MasterController(const LivePatchTable* t, const Incoming& m) {
  Route(t, 1, m);
  if (Route(t, 2, m)) return;
  if (m.data1 == LoadByte(t, O::panicController)) {
    Notify(t, UM_PANIC, m.data2, m);
  } else if (m.data1 == LoadByte(t, O::incrementController)) {
    if (m.data2 != 0) Notify(t, UM_INCREMENT, m.data2, m);
  } else if (m.data1 == LoadByte(t, O::decrementController)) {
    if (m.data2 != 0) Notify(t, UM_DECREMENT, m.data2, m);
  }
}

// Filters one channel message (status 0x80..0xEF).
__attribute__((noinline)) void FilterChannelMessage(const LivePatchTable* t, uint32_t packed) {
  const auto status = uint8_t(packed);
  Incoming m{packed, uint8_t(status & 0xF0), uint8_t(status & 0x0F), uint8_t(packed >> 8),
             uint8_t(packed >> 16)};
  if (m.type == kProgramChange || m.type == kChannelAftertouch) m.data2 = 0;
  // A data byte above 127 is a broken message; it would be read as a status.
  if ((m.data1 | m.data2) & 0x80) return;

  const bool learning = LoadWord(t, O::learnMode) != 0;
  const bool onMaster = m.channel == LoadByte(t, O::masterChannel);
  const uint32_t slotCount = LoadWord(t, O::slotCount);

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

}  // namespace

// The entry only sorts out what needs no table, so clock and active sensing
// (many per second) cost next to nothing.
extern "C" __attribute__((visibility("default"))) void MidiInputHandler(
    uint32_t /*handle*/, uint32_t code, uintptr_t instance, uintptr_t param1, uintptr_t /*time*/) {
  code &= 0xFFFF;
  if ((code != MIM_DATA && code != MIM_ERROR) || instance == 0) return;
  const auto status = uint8_t(param1);
  if (status < 0x80 || status >= kSystem) return;
  FilterChannelMessage(reinterpret_cast<const LivePatchTable*>(instance), uint32_t(param1));
}
