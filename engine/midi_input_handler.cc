// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi_input_handler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <type_traits>

#include "cycle_outputs.h"
#include "live_companion.h"
#include "live_patch_table.h"
#include "midi_message.h"
#include "midi_system.h"
#include "midi_traffic.h"
#include "note_follow.h"
#include "played_keys.h"
#include "window_messages.h"

namespace {

namespace O = LiveOffset;

using MidiStatus::kChannelAftertouch, MidiStatus::kController, MidiStatus::kKeyAftertouch,
    MidiStatus::kNoteOff, MidiStatus::kNoteOn, MidiStatus::kPitchBend, MidiStatus::kProgramChange,
    MidiStatus::kSystem;

// One channel message: as it came (for the posts), and as one word whose
// fields are taken out where used, so the message stays in a register.
struct Incoming {
  uint32_t packed;
  uint32_t message;  // status and data bytes; no second for the types with one
  uint8_t Type() const { return uint8_t(message & 0xF0); }
  uint8_t Channel() const { return uint8_t(message & 0x0F); }
  uint8_t Data1() const { return uint8_t(message >> 8); }
  uint8_t Data2() const { return uint8_t(message >> 16); }
};
// A message whose type is known where it is made: every later test of the
// type folds away, so a note is sorted out once.
template <uint8_t kType>
struct CTypedIncoming : Incoming {
  static constexpr uint8_t Type() { return kType; }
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

// A sink that notes nothing has nothing to note into.
struct CNoTargets {
  void Finish() {}
};

// What the sends of one message are told to besides the output: nobody
// (the plain rule, which so costs what it did), the monitor's record, or
// while notes follow also the destinations a press reached.
struct CPlainSink {
  static constexpr bool kNotes = false;
  CNoTargets Noting() { return {}; }
  void Sent(uint32_t, uint32_t, uint32_t) {}
};

struct CTrafficSink {
  static constexpr bool kNotes = false;
  CNoTargets Noting() { return {}; }
  CTrafficBatch& traffic;
  void Sent(uint32_t handle, uint32_t port, uint32_t message) { traffic.Out(handle, message, uint8_t(port)); }
};

// A press that is followed: its sends also note where they went, straight
// into its entry or aside (CLocalTargets).
template <bool kTraffic, typename Into = note_follow::Entry>
struct CNotingSink {
  static constexpr bool kNotes = true;
  CTrafficBatch* traffic;  // the monitor's record, when kTraffic
  Into& reached;           // the press's destinations
  uint32_t generation;     // in which they are valid

  decltype(auto) Noting() {
    if constexpr (std::is_same_v<Into, note_follow::Entry>)
      return note_follow::CTargetWriter(reached, generation);
    else
      return (reached);
  }

  void Sent(uint32_t handle, uint32_t port, uint32_t message) {
    if constexpr (kTraffic) traffic->Out(handle, message, uint8_t(port));
  }
};

// Nothing leaves for a port beyond the table or with a data byte above 127
// (possible with values from files).
__attribute__((always_inline)) inline bool MayLeave(uint32_t port, uint32_t message) {
  return port < uint32_t(kPorts) && (message & 0x00808000u) == 0;
}
// Hands a message that may leave to the port index's output.
__attribute__((always_inline)) inline void Hand(auto t, uint32_t port, uint32_t message, auto& sink) {
  const uint32_t handle = t.SlotWordOf(O::outHandle, int(port));
  SendFromCallback(handle, message);
  sink.Sent(handle, port, message);
}
// Sends to a port index; false when nothing may leave.
inline bool SendToPort(auto t, uint32_t port, uint32_t message, auto& sink) {
  if (!MayLeave(port, message)) return false;
  Hand(t, port, message, sink);
  return true;
}

inline void Notify(auto t, uint32_t id, uint8_t wParam, Incoming m) {
  PostMessage(t.Word(O::notifyWindow), id, wParam, intptr_t(m.packed));
}

__attribute__((always_inline)) inline bool KeyInRange(auto t, int s, uint8_t key) {
  return t.Byte(SlotByte(O::lowNote, s)) <= key && key <= t.Byte(SlotByte(O::highNote, s));
}

// The shifted key, folded down an octave once when above 127; -1 when it
// still lies outside 0..127, so no invalid data byte is sent.
__attribute__((always_inline)) inline int ShiftedKey(auto t, int s, uint8_t key) {
  int n = key + int8_t(t.Byte(SlotByte(O::shift, s)));
  if (n > 127) n -= 12;
  return n >= 0 && n <= 127 ? n : -1;
}

// The velocity rule; the minimum is tested first. Velocity 0 stays 0.
__attribute__((always_inline)) inline uint8_t Velocity(auto t, int s, uint8_t velocity) {
  if (velocity == 0) return 0;
  const int v = velocity + int8_t(t.Byte(SlotByte(O::velocityAdd, s)));
  const int low = t.Byte(SlotByte(O::velocityMin, s));
  const int high = t.Byte(SlotByte(O::velocityMax, s));
  if (v < low) return uint8_t(low);
  if (v > high) return uint8_t(high);
  return uint8_t(v);
}

__attribute__((always_inline)) inline bool SlotFlag(auto t, size_t field, int s) {
  return t.SlotWordOf(field, s) != 0;
}

// The controller number slot s sends for 'controller', or kNone when blocked.
inline uint8_t MappedController(auto t, int s, uint8_t controller) {
  uint32_t count = t.SlotWordOf(O::ccMapCount, s);
  if (count > uint32_t(kCcMapEntries)) count = kCcMapEntries;
  for (int e = 0; e < int(count); ++e)
    if (t.Byte(CcMapByte(O::ccMapIn, e, s)) == controller) return t.Byte(CcMapByte(O::ccMapOut, e, s));
  return controller;
}

__attribute__((always_inline)) inline uint8_t OutStatus(auto t, int s, uint8_t type) {
  return type | (t.Byte(SlotByte(O::outChannel, s)) & 0x0F);
}

// What slot s sends for a note-off, note-on or key aftertouch that its
// channel matches, or 0 when it does not pass it.
// With kInRange the slot is known to take the key on its channel.
template <uint8_t kType, bool kInRange = false>
__attribute__((always_inline)) inline uint32_t NoteMessage(auto t, int s, auto m) {
  if (!kInRange && !KeyInRange(t, s, m.Data1())) return 0;
  if (kType == kKeyAftertouch && !SlotFlag(t, O::keyAftertouchOn, s)) return 0;
  const int key = ShiftedKey(t, s, m.Data1());
  if (key < 0) return 0;
  const uint8_t data2 = kType == kNoteOn ? Velocity(t, s, m.Data2()) : m.Data2();
  return PackShortMessage(OutStatus(t, s, kType), uint8_t(key), data2);
}

inline uint32_t ControllerMessage(auto t, int s, auto m) {
  const uint8_t controller = MappedController(t, s, m.Data1());
  return controller == kNone ? 0 : PackShortMessage(OutStatus(t, s, kController), controller, m.Data2());
}

// Program change, channel aftertouch and pitch bend: passed unchanged where
// the slot's switch (if the type has one) is on.
inline uint32_t PlainMessage(auto t, int s, auto m, size_t flag) {
  if (flag != 0 && !SlotFlag(t, flag, s)) return 0;
  return PackShortMessage(OutStatus(t, s, m.Type()), m.Data1(), m.Data2());
}

#if defined(__SSE2__)
// One byte field of all 16 slots, read once. Each byte is read whole (an
// x86 load never tears a byte); ThreadSanitizer, which cannot tell a vector
// load from a racy one, sees the bytes read one by one as they are.
inline __m128i SlotBytes(auto t, size_t field) {
#if defined(__SANITIZE_THREAD__)
  alignas(16) uint8_t bytes[kSlots];
  for (int s = 0; s < kSlots; ++s) bytes[s] = t.Byte(SlotByte(field, s));
  return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
#else
  return *reinterpret_cast<const volatile __m128i_u*>(reinterpret_cast<const uint8_t*>(t.table) + field);
#endif
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}
// a <= b for unsigned bytes, and a > b.
inline __m128i AtMost(__m128i a, __m128i b) { return _mm_cmpeq_epi8(_mm_max_epu8(a, b), b); }

// The slots below 'count' whose input channel is the message's and whose
// range holds its key, as bits.
inline uint32_t KeySlots(auto t, int count, auto m) {
  const __m128i key = _mm_set1_epi8(char(m.Data1()));
  __m128i pass = _mm_cmpeq_epi8(SlotBytes(t, O::inChannel), _mm_set1_epi8(char(m.Channel())));
  pass = _mm_and_si128(pass, AtMost(SlotBytes(t, O::lowNote), key));
  pass = _mm_and_si128(pass, AtMost(key, SlotBytes(t, O::highNote)));
  return uint32_t(_mm_movemask_epi8(pass)) & ((1u << count) - 1);
}
#else
// The same without SSE2 (64-bit ARM), one slot at a time from atomic
// byte loads.
inline uint32_t KeySlots(auto t, int count, auto m) {
  const uint8_t key = m.Data1();
  uint32_t keyed = 0;
  for (int s = 0; s < count; ++s)
    keyed |= uint32_t(t.Byte(SlotByte(O::inChannel, s)) == m.Channel() && KeyInRange(t, s, key)) << s;
  return keyed;
}
#endif

// Pass 1 for one message type: every slot whose input channel matches sends
// what 'message' makes of m, in slot order.
// While a press is noted, where each send goes is written into the press's
// destinations just before it is handed on, so little has to outlive the
// call: a send costs a few more instructions than the slot's own. A key's
// press (kKeyPress) also notes whether each slot passes key aftertouch.
// With kKeyed (a note's types) only the slots that take its key on its
// channel are visited, found all at once.
template <bool kKeyPress = false, bool kKeyed = false, typename Message, typename Sink>
__attribute__((always_inline)) inline void ForEachSlot(auto t, int count, auto m, Sink& sink,
                                                       Message message) {
  decltype(auto) reached = sink.Noting();
  CCycleOutputs* const cycle = t_cycleOutputs;
  // What a slot sends has the message's type and may leave: it is complete.
  const int length = m.Type() == kProgramChange || m.Type() == kChannelAftertouch ? 2 : 3;
  uint32_t keyed = kKeyed ? KeySlots(t, count, m) : 0;
  for (int s = 0; kKeyed ? keyed != 0 : s < count; ++s) {
    if constexpr (kKeyed) {
      s = __builtin_ctz(keyed);
      keyed &= keyed - 1;
    } else if (t.Byte(SlotByte(O::inChannel, s)) != m.Channel()) {
      continue;
    }
    const uint32_t out = message(s);
    if (!out) continue;
    const uint32_t port = t.SlotWordOf(O::outPort, s);
    if (!MayLeave(port, out)) continue;
    if constexpr (Sink::kNotes)
      reached.Add(
          note_follow::TargetOfSent(port, out, kKeyPress && t.SlotWordOf(O::keyAftertouchOn, s) != 0));
    const uint32_t handle = t.SlotWordOf(O::outHandle, int(port));
    SendCompleteFromCallback(cycle, handle, out, length);
    sink.Sent(handle, port, out);
  }
  reached.Finish();
}

#if defined(__SSE2__)
// The note rule (NoteMessage) of every slot at once, one byte lane a slot:
// the messages into 'out' by slot, and the slots that pass it as bits.
// Which of them pass key aftertouch, and which ports exist, is left to the
// caller. Bytes are added modulo 256: for a key of 0..127, the shifted key
// is negative exactly when the shift is negative and the sum's top bit is
// set, and above 127 (folded down an octave) when the shift is not
// negative and it is; the velocity likewise.
template <uint8_t kType>
inline uint32_t NoteSlots(auto t, int count, auto m, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i key = _mm_set1_epi8(char(m.Data1()));
  __m128i pass = _mm_cmpeq_epi8(SlotBytes(t, O::inChannel), _mm_set1_epi8(char(m.Channel())));
  pass = _mm_and_si128(pass, AtMost(SlotBytes(t, O::lowNote), key));
  pass = _mm_and_si128(pass, AtMost(key, SlotBytes(t, O::highNote)));
  const __m128i shift = SlotBytes(t, O::shift);
  const __m128i sum = _mm_add_epi8(key, shift);
  const __m128i downward = _mm_cmpgt_epi8(zero, shift);
  const __m128i topBit = _mm_cmpgt_epi8(zero, sum);
  const __m128i folds = _mm_andnot_si128(downward, topBit);
  const __m128i folded = _mm_sub_epi8(sum, _mm_set1_epi8(12));
  // Valid: top bit clear, or folded from at most 139 down to at most 127.
  pass = _mm_andnot_si128(
      _mm_andnot_si128(_mm_and_si128(folds, AtMost(sum, _mm_set1_epi8(char(139)))), topBit), pass);
  const __m128i shifted = Select(folds, folded, sum);

  __m128i data2 = _mm_set1_epi8(char(m.Data2()));
  if (kType == kNoteOn) {
    if (m.Data2() == 0) {
      data2 = zero;
    } else {
      const __m128i add = SlotBytes(t, O::velocityAdd);
      const __m128i low = SlotBytes(t, O::velocityMin);
      const __m128i v = _mm_add_epi8(data2, add);
      const __m128i negative = _mm_and_si128(_mm_cmpgt_epi8(zero, add), _mm_cmpgt_epi8(zero, v));
      const __m128i below = _mm_or_si128(negative, _mm_xor_si128(AtMost(low, v), _mm_set1_epi8(char(0xFF))));
      data2 = Select(below, low, _mm_min_epu8(v, SlotBytes(t, O::velocityMax)));
      pass = _mm_andnot_si128(_mm_cmpgt_epi8(zero, data2), pass);  // no data byte above 127 leaves
    }
  }
  const __m128i status = _mm_or_si128(_mm_and_si128(SlotBytes(t, O::outChannel), _mm_set1_epi8(0x0F)),
                                      _mm_set1_epi8(char(kType)));
  const __m128i statusKey0 = _mm_unpacklo_epi8(status, shifted),
                statusKey1 = _mm_unpackhi_epi8(status, shifted);
  const __m128i data0 = _mm_unpacklo_epi8(data2, zero), data1 = _mm_unpackhi_epi8(data2, zero);
  auto* words = reinterpret_cast<__m128i_u*>(out);
  _mm_storeu_si128(words + 0, _mm_unpacklo_epi16(statusKey0, data0));
  _mm_storeu_si128(words + 1, _mm_unpackhi_epi16(statusKey0, data0));
  _mm_storeu_si128(words + 2, _mm_unpacklo_epi16(statusKey1, data1));
  _mm_storeu_si128(words + 3, _mm_unpackhi_epi16(statusKey1, data1));
  return uint32_t(_mm_movemask_epi8(pass)) & ((1u << count) - 1);
}
#else
// The same rule without SSE2 (64-bit ARM), one slot at a time, each byte
// computed exactly as in its lane above. The bytes are read by atomic
// loads; the messages of slots that fail are never used.
template <uint8_t kType>
inline uint32_t NoteSlots(auto t, int count, auto m, uint32_t* out) {
  const uint8_t key = m.Data1();
  uint32_t passing = 0;
  for (int s = 0; s < count; ++s) {
    bool pass = t.Byte(SlotByte(O::inChannel, s)) == m.Channel() && t.Byte(SlotByte(O::lowNote, s)) <= key &&
                key <= t.Byte(SlotByte(O::highNote, s));
    const uint8_t shift = t.Byte(SlotByte(O::shift, s));
    const uint8_t sum = uint8_t(key + shift);
    const bool topBit = int8_t(sum) < 0;
    const bool folds = int8_t(shift) >= 0 && topBit;
    pass = pass && !(topBit && !(folds && sum <= 139));
    const uint8_t shifted = folds ? uint8_t(sum - 12) : sum;
    uint8_t data2 = m.Data2();
    if (kType == kNoteOn && m.Data2() != 0) {
      const uint8_t add = t.Byte(SlotByte(O::velocityAdd, s));
      const uint8_t low = t.Byte(SlotByte(O::velocityMin, s));
      const uint8_t v = uint8_t(data2 + add);
      const bool below = (int8_t(add) < 0 && int8_t(v) < 0) || low > v;
      const uint8_t high = t.Byte(SlotByte(O::velocityMax, s));
      data2 = below ? low : (v < high ? v : high);
      pass = pass && int8_t(data2) >= 0;  // no data byte above 127 leaves
    }
    const uint8_t status = uint8_t((t.Byte(SlotByte(O::outChannel, s)) & 0x0F) | kType);
    out[s] = uint32_t(status) | uint32_t(shifted) << 8 | uint32_t(data2) << 16;
    passing |= uint32_t(pass) << s;
  }
  return passing;
}
#endif

// Pass 1 for a note-off, note-on or key aftertouch: ForEachSlot with the
// note rule worked out for all slots at once.
// Every message it makes is complete, of three bytes.
template <uint8_t kType, typename Sink>
inline void ForEachNoteSlot(auto t, int count, auto m, Sink& sink) {
  uint32_t messages[kSlots];
  decltype(auto) reached = sink.Noting();
  CCycleOutputs* const cycle = t_cycleOutputs;
  for (uint32_t passing = NoteSlots<kType>(t, count, m, messages); passing != 0; passing &= passing - 1) {
    const int s = __builtin_ctz(passing);
    if (kType == kKeyAftertouch && !SlotFlag(t, O::keyAftertouchOn, s)) continue;
    const uint32_t port = t.SlotWordOf(O::outPort, s);
    if (port >= uint32_t(kPorts)) continue;
    const uint32_t out = messages[s];
    if constexpr (Sink::kNotes)
      reached.Add(
          note_follow::TargetOfSent(port, out, kType == kNoteOn && t.SlotWordOf(O::keyAftertouchOn, s) != 0));
    const uint32_t handle = t.SlotWordOf(O::outHandle, int(port));
    SendCompleteFromCallback(cycle, handle, out, 3);
    sink.Sent(handle, port, out);
  }
  reached.Finish();
}

constexpr int kFewSlots = 4;

// Every type but a note's press or release through a few slots (those are
// RunSlots' own). The type is decided once, so each slot costs only its
// own tests.
inline void RunSlotsApart(auto t, int count, auto m, auto& sink) {
  // A few slots cost less one by one than all at once.
  const bool few = count <= kFewSlots;
  switch (m.Type()) {
    case kNoteOff:
      return ForEachNoteSlot<kNoteOff>(t, count, m, sink);
    case kNoteOn:
      return ForEachNoteSlot<kNoteOn>(t, count, m, sink);
    case kKeyAftertouch:
      if (few)
        return ForEachSlot(t, count, m, sink, [&](int s) { return NoteMessage<kKeyAftertouch>(t, s, m); });
      return ForEachNoteSlot<kKeyAftertouch>(t, count, m, sink);
    case kController:
      return ForEachSlot(t, count, m, sink, [&](int s) { return ControllerMessage(t, s, m); });
    case kProgramChange:
      return ForEachSlot(t, count, m, sink, [&](int s) { return PlainMessage(t, s, m, 0); });
    case kChannelAftertouch:
      return ForEachSlot(t, count, m, sink,
                         [&](int s) { return PlainMessage(t, s, m, O::channelAftertouchOn); });
    case kPitchBend:
      return ForEachSlot(t, count, m, sink, [&](int s) { return PlainMessage(t, s, m, O::pitchBendOn); });
    default:
      return;
  }
}

// The slots for one message. The most common of all, a note through a few
// slots (a split), runs in the caller's frame, without a call of its own;
// the rest apart.
__attribute__((always_inline)) inline void RunSlots(auto t, uint32_t slotCount, auto m, auto& sink) {
  const int count = slotCount > uint32_t(kSlots) ? kSlots : int(slotCount);
  if (count <= kFewSlots) {
    if (m.Type() == kNoteOn)
      return ForEachSlot<true, true>(
          t, count, m,
          sink, [&](int s) __attribute__((always_inline)) { return NoteMessage<kNoteOn, true>(t, s, m); });
    if (m.Type() == kNoteOff)
      return ForEachSlot<false, true>(
          t, count, m,
          sink, [&](int s) __attribute__((always_inline)) { return NoteMessage<kNoteOff, true>(t, s, m); });
  }
  RunSlotsApart(t, count, m, sink);
}

// Copies a controller through a router when it picks it out; true if it sent.
bool Route(auto t, int router, auto m, auto& sink) {
  if (t.Word(RouteField(router, O::routeOn)) == 0 ||
      t.Byte(RouteField(router, O::routeInChannel)) != m.Channel() ||
      t.Byte(RouteField(router, O::routeController)) != m.Data1())
    return false;
  const uint8_t status = kController | (t.Byte(RouteField(router, O::routeOutChannel)) & 0x0F);
  SendToPort(t, t.Word(RouteField(router, O::routeOutPort)), PackShortMessage(status, m.Data1(), m.Data2()),
             sink);
  return true;
}

void MasterController(auto t, auto m, auto& sink) {
  Route(t, 1, m, sink);
  if (Route(t, 2, m, sink)) return;
  if (m.Data1() == t.Byte(O::panicController)) {
    Notify(t, UM_PANIC, m.Data2(), m);
  } else if (m.Data1() == t.Byte(O::incrementController)) {
    if (m.Data2() != 0) Notify(t, UM_INCREMENT, m.Data2(), m);
  } else if (m.Data1() == t.Byte(O::decrementController)) {
    if (m.Data2() != 0) Notify(t, UM_DECREMENT, m.Data2(), m);
  }
}

inline bool IsNoteLearning(uint32_t learnMode) { return learnMode != 0 && learnMode != kLearnControls; }

// While a stage control learns, the keyboard only teaches: a controller or
// program change is reported; of the rest only a note's release goes by
// the table, so a key held when learning began does not hang.
__attribute__((noinline)) void LearnControl(auto t, Incoming m, auto& sink) {
  if (m.Type() == kController || m.Type() == kProgramChange) return Notify(t, UM_LEARN_CONTROL, m.Data1(), m);
  const uint32_t slotCount = t.Word(O::slotCount);
  if (slotCount > 0 && (m.Type() == kNoteOff || (m.Type() == kNoteOn && m.Data2() == 0)))
    RunSlots(t, slotCount, m, sink);
}

// The plain rule for one channel message: the live table's route.
__attribute__((always_inline)) inline void FilterByTable(auto t, auto m, auto& sink) {
  const uint32_t learnMode = t.Word(O::learnMode);
  if (learnMode == kLearnControls) [[unlikely]] {
    // A press or a pedal's move sends nothing then; the sink that notes
    // where it went stays out of the call, so it can live in registers.
    if constexpr (std::remove_reference_t<decltype(sink)>::kNotes) {
      CPlainSink none;
      return LearnControl(t, m, none);
    } else {
      return LearnControl(t, m, sink);
    }
  }
  const bool learning = learnMode != 0;
  const bool onMaster = m.Channel() == t.Byte(O::masterChannel);
  const uint32_t slotCount = t.Word(O::slotCount);

  if (!learning && slotCount > 0) {
    if (m.Type() == kProgramChange && onMaster) {
      Notify(t, UM_PROGRAM_CHANGE, m.Data1(), m);
      return;
    }
    RunSlots(t, slotCount, m, sink);
  }

  if (m.Type() == kNoteOn) {
    if (learning) Notify(t, UM_LEARN_NOTE, m.Data1(), m);
  } else if (onMaster && m.Type() == kController) {
    MasterController(t, m, sink);
  } else if (onMaster && m.Type() == kProgramChange) {
    Notify(t, UM_PROGRAM_CHANGE, m.Data1(), m);  // only when the slots did not run
  }
}

// A key's release, or the key aftertouch of a held key, sent where its
// note-on went; true when the key was sounding (then the live table has no
// say). A note-on of velocity 0 still tells a learning note field.
__attribute__((always_inline)) inline bool FollowKey(auto t, auto m, CNoteFollow& follow, uint32_t generation,
                                                     auto& sink) {
  note_follow::Entry& entry = follow.Note(m.Channel(), m.Data1());
  const int held = entry.HeldIn(generation);
  if (!held) return false;
  const bool aftertouch = m.Type() == kKeyAftertouch;
  for (int i = 0; i < held; ++i) {
    const uint16_t target = entry[i];
    if (aftertouch && !note_follow::AftertouchOf(target)) continue;
    // A noted destination is a valid message to a port of the table.
    Hand(t, note_follow::PortOf(target), note_follow::MessageTo(target, m.Type(), m.Data2()), sink);
  }
  if (aftertouch) return true;
  CNoteFollow::Release(entry);
  if (m.Type() == kNoteOn && IsNoteLearning(t.Word(O::learnMode))) Notify(t, UM_LEARN_NOTE, m.Data1(), m);
  return true;
}

// A press goes by the live table. Into an empty entry its destinations are
// noted straight away; into a held one they are noted aside and merged.
// A pedal release goes by the live table and then where the press went
// that the live table did not reach.
template <bool kTraffic>
__attribute__((always_inline)) inline void FollowPress(auto t, auto m, note_follow::Entry& entry,
                                                       CNoteFollow& follow, uint32_t generation, bool release,
                                                       CTrafficBatch* traffic, auto& pass) {
  const int held = entry.HeldIn(generation);
  if (!release && !held) {
    CNotingSink<kTraffic> noting{traffic, entry, generation};
    return FilterByTable(t, m, noting);
  }
  if (!release) {
    note_follow::CMatchingTargets reached(entry, held, follow.Aside());
    CNotingSink<kTraffic, note_follow::CMatchingTargets> noting{traffic, reached, generation};
    FilterByTable(t, m, noting);
    return follow.MergeMatched(entry, generation, reached, held);
  }
  note_follow::CLocalTargets& reached = follow.Aside();
  CNotingSink<kTraffic, note_follow::CLocalTargets> noting{traffic, reached, generation};
  FilterByTable(t, m, noting);
  const int sent = reached.Count();
  for (int i = 0; i < held; ++i) {
    const uint16_t target = entry[i];
    if (reached.Contains(sent, target)) continue;
    Hand(t, note_follow::PortOf(target), note_follow::MessageTo(target, kController, m.Data2()), pass);
  }
  CNoteFollow::Release(entry);
}

// Notes, key aftertouch and pedals while notes follow through patch changes;
// 'pass' is the sink of every send that notes nothing.
template <bool kTraffic>
__attribute__((always_inline)) inline void FilterFollowing(auto t, auto m, CNoteFollow& follow,
                                                           CTrafficBatch* traffic, auto& pass) {
  const uint32_t generation = follow.Generation();
  const bool noteOff = m.Type() == kNoteOff || (m.Type() == kNoteOn && m.Data2() == 0);
  if ((noteOff || m.Type() == kKeyAftertouch) && FollowKey(t, m, follow, generation, pass)) return;
  if (m.Type() == kNoteOn && m.Data2() != 0)
    return FollowPress<kTraffic>(t, m, follow.Note(m.Channel(), m.Data1()), follow, generation, false,
                                 traffic, pass);
  if (m.Type() == kController) {
    if (const int pedal = note_follow::PedalIndex(m.Data1()); pedal >= 0)
      return FollowPress<kTraffic>(t, m, follow.Pedal(m.Channel(), pedal), follow, generation,
                                   m.Data2() < note_follow::kPedalDown, traffic, pass);
  }
  FilterByTable(t, m, pass);
}

// The ways a message goes while the monitor records, each a function of
// its own, so the ways without it are one function with no calls between.
template <bool kPlaced>
__attribute__((noinline)) void FilterFollowingRecorded(CTableReader<kPlaced> t, Incoming m,
                                                       CNoteFollow& follow, CTrafficBatch& traffic) {
  CTrafficSink pass{traffic};
  FilterFollowing<true>(t, m, follow, &traffic, pass);
}

template <bool kPlaced>
__attribute__((noinline)) void FilterRecordedMessage(CTableReader<kPlaced> t, Incoming m,
                                                     CTrafficBatch& traffic) {
  CTrafficSink sink{traffic};
  FilterByTable(t, m, sink);
}

template <bool kPlaced>
__attribute__((always_inline)) inline void FilterMessage(CTableReader<kPlaced> t, auto m,
                                                         CTrafficBatch* traffic) {
  CPlainSink pass;
  if (auto* follow = static_cast<CNoteFollow*>(LiveTableCompanion(t.table)); follow && follow->Enabled()) {
    if (traffic) return FilterFollowingRecorded(t, m, *follow, *traffic);
    return FilterFollowing<false>(t, m, *follow, nullptr, pass);
  }
  if (traffic) return FilterRecordedMessage(t, m, *traffic);
  FilterByTable(t, m, pass);
}

// Filters one channel message (status 0x80..0xEF); 'traffic' is null while
// the monitor does not record.
template <bool kPlaced>
__attribute__((always_inline)) inline void Filter(CTableReader<kPlaced> t, uint32_t packed,
                                                  CTrafficBatch* traffic) {
  // Program change and channel aftertouch (0xC0..0xDF) have one data byte.
  const Incoming m{packed, packed & ((packed & 0xE0) == 0xC0 ? 0x00FFFFu : 0xFFFFFFu)};
  // A data byte above 127 is a broken message; it would be read as a status.
  if (m.message & 0x808000u) return;

  switch (m.Type()) {
    case kNoteOn:
      return FilterMessage(t, CTypedIncoming<kNoteOn>{m}, traffic);
    case kNoteOff:
      return FilterMessage(t, CTypedIncoming<kNoteOff>{m}, traffic);
    default:
      return FilterMessage(t, m, traffic);
  }
}

__attribute__((noinline, flatten, no_stack_protector)) void FilterUnplaced(const LivePatchTable* t,
                                                                           uint32_t packed,
                                                                           CTrafficBatch* traffic) {
  Filter(CTableReader<false>{t}, packed, traffic);
}

// Most tables are placed by AllocLiveTable; the test is made once. The
// filter is one frame: every step inlined (a table read is one load), and
// no stack guard, which would cost each message its check: the one array
// in the frame, the 16 slots' messages, is indexed by slot number only.
__attribute__((noinline, flatten, no_stack_protector)) void FilterChannelMessage(const LivePatchTable* t,
                                                                                 uint32_t packed,
                                                                                 CTrafficBatch* traffic) {
  if ((reinterpret_cast<uintptr_t>(t) & 7) == kLiveTableLineOffset)
    Filter(CTableReader<true>{t}, packed, traffic);
  else
    FilterUnplaced(t, packed, traffic);
}

// While a window watches: the keys played, and the monitor's record of
// every message. Apart, so the plain entry needs no stack frame.
__attribute__((noinline)) void HandleWatched(uint32_t wanted, uint32_t handle, const LivePatchTable* table,
                                             uintptr_t param1, bool channelMessage) {
  if (wanted & kTrafficKeys) NotePlayedKey(uint32_t(param1));
  if (!(wanted & kTrafficRing)) {
    if (channelMessage) FilterChannelMessage(table, uint32_t(param1), nullptr);
    return;
  }
  CTrafficBatch traffic(handle, uint32_t(param1));
  if (channelMessage) FilterChannelMessage(table, uint32_t(param1), &traffic);
}

}  // namespace

// The entry only sorts out what needs no table, so clock and active sensing
// (many per second) cost next to nothing; while the monitor records, every
// message that arrives is its, system messages too; while the zone map is
// shown, its notes light keys.
extern "C" __attribute__((visibility("default"))) void MidiInputHandler(uint32_t handle, uint32_t code,
                                                                        uintptr_t instance, uintptr_t param1,
                                                                        uintptr_t /*time*/) {
  code &= 0xFFFF;
  if ((code != MIM_DATA && code != MIM_ERROR) || instance == 0) return;
  const auto* table = reinterpret_cast<const LivePatchTable*>(instance);
  const auto status = uint8_t(param1);
  const bool channelMessage = status >= 0x80 && status < kSystem;
  const uint32_t wanted = MidiTrafficWanted();
  if (wanted != 0) return HandleWatched(wanted, handle, table, param1, channelMessage);
  if (channelMessage) FilterChannelMessage(table, uint32_t(param1), nullptr);
}
