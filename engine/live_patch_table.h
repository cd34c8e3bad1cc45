// SPDX-License-Identifier: GPL-3.0-or-later
// The live patch table: the one block through which koru tells the input
// callback what to do. Its layout is a wire format shared by two separately
// built deliverables: 810 bytes, packed, little-endian, read and written in
// place at fixed offsets.
//
// Every field is one byte or one 32-bit word. The UI thread writes them while
// the driver's thread reads them, without a lock, so every access goes
// through the Load/Store functions below: indivisible on every target,
// words released and acquired (see there for how, on x86 and on ARM). The
// block is placed two bytes past a cache-line boundary; then all word
// arrays are naturally aligned and no 32-bit field crosses a cache line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controller_route.h"

#if !defined(__x86_64__) && !defined(__i386__)
#include "straddled_words.h"
#endif

#pragma pack(push, 1)
struct LivePatchTable {
  uint32_t blockHandle;
  uint32_t notifyWindow;
  uint32_t learnMode;
  uint8_t masterChannel;
  uint8_t panicController;
  uint8_t incrementController;
  uint8_t decrementController;
  ControllerRoute router1;
  ControllerRoute router2;
  uint32_t slotCount;
  uint8_t inChannel[16];
  uint8_t outChannel[16];
  uint32_t outPort[16];
  uint8_t lowNote[16];
  uint8_t highNote[16];
  int8_t shift[16];
  uint8_t velocityMin[16];
  uint8_t velocityMax[16];
  int8_t velocityAdd[16];
  uint32_t keyAftertouchOn[16];
  uint32_t channelAftertouchOn[16];
  uint32_t pitchBendOn[16];
  uint32_t ccMapCount[16];
  uint8_t ccMapIn[8][16];   // entry-major: entry e of slot s at 16*e + s
  uint8_t ccMapOut[8][16];  // 0xFF blocks the source controller
  uint32_t outHandle[16];   // by port index; 0 = not open
};
#pragma pack(pop)

inline constexpr size_t kLiveTableSize = 810;
inline constexpr int kSlots = 16;
inline constexpr int kPorts = 16;
inline constexpr int kCcMapEntries = 8;

// Byte offsets of the fields: the wire format, checked against the struct.
namespace LiveOffset {
inline constexpr size_t blockHandle = 0, notifyWindow = 4, learnMode = 8, masterChannel = 12,
                        panicController = 13, incrementController = 14, decrementController = 15,
                        router1 = 16, router2 = 27, slotCount = 38, inChannel = 42, outChannel = 58,
                        outPort = 74, lowNote = 138, highNote = 154, shift = 170, velocityMin = 186,
                        velocityMax = 202, velocityAdd = 218, keyAftertouchOn = 234,
                        channelAftertouchOn = 298, pitchBendOn = 362, ccMapCount = 426, ccMapIn = 490,
                        ccMapOut = 618, outHandle = 746;
// Within a ControllerRoute.
inline constexpr size_t routeOn = 0, routeInChannel = 4, routeOutChannel = 5, routeOutPort = 6,
                        routeController = 10;
}  // namespace LiveOffset

static_assert(sizeof(LivePatchTable) == kLiveTableSize);
#define KORU_CHECK_OFFSET(field) static_assert(offsetof(LivePatchTable, field) == LiveOffset::field, #field)
KORU_CHECK_OFFSET(blockHandle);
KORU_CHECK_OFFSET(notifyWindow);
KORU_CHECK_OFFSET(learnMode);
KORU_CHECK_OFFSET(masterChannel);
KORU_CHECK_OFFSET(panicController);
KORU_CHECK_OFFSET(incrementController);
KORU_CHECK_OFFSET(decrementController);
KORU_CHECK_OFFSET(router1);
KORU_CHECK_OFFSET(router2);
KORU_CHECK_OFFSET(slotCount);
KORU_CHECK_OFFSET(outHandle);
#undef KORU_CHECK_OFFSET

// The per-slot arrays, in table order: name, element width, entries per
// slot (entry-major, 16 bytes apart), the value a fresh slot holds. Slot copy
// moves every one of them; the fields of the patch record name the one each
// feeds (records/filter_fields.h).
// clang-format off
#define KORU_LIVE_SLOT_FIELDS(X)  \
  X(inChannel,           1, 1, 0)     \
  X(outChannel,          1, 1, 0)     \
  X(outPort,             4, 1, 0)     \
  X(lowNote,             1, 1, 0)     \
  X(highNote,            1, 1, 127)   \
  X(shift,               1, 1, 0)     \
  X(velocityMin,         1, 1, 1)     \
  X(velocityMax,         1, 1, 127)   \
  X(velocityAdd,         1, 1, 0)     \
  X(keyAftertouchOn,     4, 1, 0)     \
  X(channelAftertouchOn, 4, 1, 0)     \
  X(pitchBendOn,         4, 1, 1)     \
  X(ccMapCount,          4, 1, 0)     \
  X(ccMapIn,             1, kCcMapEntries, kNone) \
  X(ccMapOut,            1, kCcMapEntries, kNone)
// clang-format on

struct LiveSlotField {
  size_t offset;
  size_t width;  // 1 or 4
  int entries;
  uint32_t initial;
};
inline constexpr LiveSlotField kLiveSlotFields[] = {
#define KORU_SLOT_FIELD(name, width, entries, initial) {LiveOffset::name, width, entries, initial},
    KORU_LIVE_SLOT_FIELDS(KORU_SLOT_FIELD)
#undef KORU_SLOT_FIELD
};

// Entry 'entry' of a slot's element in one of those arrays.
constexpr size_t SlotElement(const LiveSlotField& field, int entry, int slot) {
  return field.offset + (size_t(entry) * kSlots + size_t(slot)) * field.width;
}

// Each array at its offset with its size; together they tile the table from
// the first slot array to the output handles.
#define KORU_CHECK_SLOT_FIELD(name, width, entries, initial)                \
  static_assert(offsetof(LivePatchTable, name) == LiveOffset::name, #name); \
  static_assert(sizeof(LivePatchTable::name) == size_t(width) * kSlots * size_t(entries), #name);
KORU_LIVE_SLOT_FIELDS(KORU_CHECK_SLOT_FIELD)
#undef KORU_CHECK_SLOT_FIELD
static_assert([] {
  size_t end = LiveOffset::inChannel;
  for (const LiveSlotField& field : kLiveSlotFields) {
    if (field.offset != end) return false;
    end += field.width * kSlots * size_t(field.entries);
  }
  return end == LiveOffset::outHandle;
}());
static_assert(offsetof(ControllerRoute, on) == LiveOffset::routeOn);
static_assert(offsetof(ControllerRoute, inChannel) == LiveOffset::routeInChannel);
static_assert(offsetof(ControllerRoute, outChannel) == LiveOffset::routeOutChannel);
static_assert(offsetof(ControllerRoute, outPort) == LiveOffset::routeOutPort);
static_assert(offsetof(ControllerRoute, controller) == LiveOffset::routeController);

// Offsets of array elements.
constexpr size_t SlotByte(size_t field, int slot) { return field + size_t(slot); }
constexpr size_t SlotWord(size_t field, int slot) { return field + 4 * size_t(slot); }
constexpr size_t CcMapByte(size_t field, int entry, int slot) {
  return field + 16 * size_t(entry) + size_t(slot);
}
constexpr size_t RouteField(int router, size_t field) {
  return (router == 2 ? LiveOffset::router2 : LiveOffset::router1) + field;
}

// Where a table block starts relative to a cache line (AllocLiveTable).
// There every word array is naturally aligned, and only notifyWindow and
// router2.on straddle an aligned 64-bit word.
inline constexpr size_t kLiveTableLineOffset = 2;

// Indivisible field access, race-free between the two threads. Any thread;
// wait-free, but for the rare straddling word on ARM (below).
//
// Ordering. A word is stored with release and loaded with acquire, so a
// reader that sees a word sees every field the writer stored before it: a
// controller-map entry before the count that admits it, a slot's fields
// before slotCount. Bytes are relaxed; the word stored after them
// publishes them. On x86 the accesses are written relaxed and are these
// orders all the same: every load there acquires and every store releases
// in the machine itself, and the compiler keeps atomic accesses in their
// order. Written as acquire and release, they would be the same moves and
// locked instructions but would also hold the callback's own plain
// accesses in place around them, which makes it longer.
//
// Indivisibility, x86: AMD guarantees an unaligned access to be indivisible
// only within an aligned quadword, so a word that straddles one is read and
// written with locked instructions, which are indivisible anywhere. The
// locked read adds 0: it leaves the value as it is.
//
// Elsewhere (64-bit ARM): unaligned accesses are not single-copy atomic
// there, and atomic instructions fault on them, so every word goes through
// the aligned words that hold its bytes. An aligned word is one access. A
// word inside an aligned 64-bit word is read as that 64-bit word (one
// single-copy atomic load) and written by compare-and-swap of it, which
// changes only the word's four bytes and leaves the fields beside it as
// they are. A word that straddles two aligned 64-bit words is read and
// written through both with the latch of straddled_words.h, which keeps a
// read from mixing two writes and never waits for a writer. Where those
// aligned words would reach beyond the table's 810 bytes (a word near
// either end, depending on the placement), the word goes through the latch
// byte by byte: no access leaves the table.
inline bool StraddlesQuadword(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 7) > 4; }
// For a table at kLiveTableLineOffset, whether a word straddles follows
// from its offset: a constant offset needs no test at run time.
constexpr bool StraddlesWhenPlaced(size_t offset) { return ((kLiveTableLineOffset + offset) & 7) > 4; }

#if defined(__x86_64__) || defined(__i386__)
inline uint8_t LoadByte(const LivePatchTable* t, size_t offset) {
  return __atomic_load_n(reinterpret_cast<const uint8_t*>(t) + offset, __ATOMIC_RELAXED);
}
inline uint32_t LoadWord(const LivePatchTable* t, size_t offset) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(t) + offset;
  auto* word = const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(p));
  if (StraddlesQuadword(p)) return __atomic_fetch_add(word, 0u, __ATOMIC_RELAXED);
  return __atomic_load_n(word, __ATOMIC_RELAXED);
}
inline void StoreByte(LivePatchTable* t, size_t offset, uint8_t value) {
  __atomic_store_n(reinterpret_cast<uint8_t*>(t) + offset, value, __ATOMIC_RELAXED);
}
inline void StoreWord(LivePatchTable* t, size_t offset, uint32_t value) {
  uint8_t* p = reinterpret_cast<uint8_t*>(t) + offset;
  auto* word = reinterpret_cast<uint32_t*>(p);
  if (StraddlesQuadword(p))
    (void)__atomic_exchange_n(word, value, __ATOMIC_RELAXED);
  else
    __atomic_store_n(word, value, __ATOMIC_RELAXED);
}
// Reads for a table known to sit at kLiveTableLineOffset (address mod 8),
// where a word's place in its quadword follows from its offset. Any
// thread; wait-free.
inline uint32_t LoadPlacedWord(const LivePatchTable* t, size_t offset) {
  auto* word =
      const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(t) + offset));
  if (StraddlesWhenPlaced(offset)) return __atomic_fetch_add(word, 0u, __ATOMIC_RELAXED);
  return __atomic_load_n(word, __ATOMIC_RELAXED);
}
// A word whose address is a multiple of 4 (a word array of a placed table).
inline uint32_t LoadAlignedWord(const LivePatchTable* t, size_t offset) {
  return __atomic_load_n(reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(t) + offset),
                         __ATOMIC_RELAXED);
}
#else
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the table's words are little-endian in place");
namespace live_access {
// Whether the aligned 64-bit words that hold the word at 'offset' (at 'at'
// in its first one, its address mod 8) lie inside the table.
constexpr bool WithinTable(size_t offset, size_t at) {
  return offset >= at && offset - at + (at > 4 ? 16 : 8) <= kLiveTableSize;
}
// The word at p, at 'offset' in its table.
inline uint32_t Load(const uint8_t* p, size_t offset, size_t at) {
  if ((at & 3) == 0) return __atomic_load_n(reinterpret_cast<const uint32_t*>(p), __ATOMIC_ACQUIRE);
  if (at > 4 || !WithinTable(offset, at)) return g_straddledWords.Load(p, !WithinTable(offset, at));
  return uint32_t(__atomic_load_n(reinterpret_cast<const uint64_t*>(p - at), __ATOMIC_ACQUIRE) >> (8 * at));
}
}  // namespace live_access
inline uint8_t LoadByte(const LivePatchTable* t, size_t offset) {
  return __atomic_load_n(reinterpret_cast<const uint8_t*>(t) + offset, __ATOMIC_RELAXED);
}
inline uint32_t LoadWord(const LivePatchTable* t, size_t offset) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(t) + offset;
  return live_access::Load(p, offset, reinterpret_cast<uintptr_t>(p) & 7);
}
inline void StoreByte(LivePatchTable* t, size_t offset, uint8_t value) {
  __atomic_store_n(reinterpret_cast<uint8_t*>(t) + offset, value, __ATOMIC_RELAXED);
}
inline void StoreWord(LivePatchTable* t, size_t offset, uint32_t value) {
  uint8_t* p = reinterpret_cast<uint8_t*>(t) + offset;
  const size_t at = reinterpret_cast<uintptr_t>(p) & 7;
  if ((at & 3) == 0) return __atomic_store_n(reinterpret_cast<uint32_t*>(p), value, __ATOMIC_RELEASE);
  if (at > 4 || !live_access::WithinTable(offset, at))
    return g_straddledWords.Store(p, value, !live_access::WithinTable(offset, at));
  auto* word = reinterpret_cast<uint64_t*>(p - at);
  const uint64_t mask = uint64_t(0xFFFFFFFFu) << (8 * at);
  uint64_t old = __atomic_load_n(word, __ATOMIC_RELAXED);
  while (!__atomic_compare_exchange_n(word, &old, (old & ~mask) | (uint64_t(value) << (8 * at)), true,
                                      __ATOMIC_RELEASE, __ATOMIC_RELAXED)) {
  }
}
// Reads for a table known to sit at kLiveTableLineOffset (address mod 8),
// where a word's place in its 64-bit word follows from its offset. Any
// thread; wait-free.
inline uint32_t LoadPlacedWord(const LivePatchTable* t, size_t offset) {
  return live_access::Load(reinterpret_cast<const uint8_t*>(t) + offset, offset, (kLiveTableLineOffset + offset) & 7);
}
// A word whose address is a multiple of 4 (a word array of a placed table).
inline uint32_t LoadAlignedWord(const LivePatchTable* t, size_t offset) {
  return __atomic_load_n(reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(t) + offset),
                         __ATOMIC_ACQUIRE);
}
#endif

// An element of a per-slot array, as wide as the array's elements. Any
// thread; wait-free.
inline uint32_t LoadSlotElement(const LivePatchTable* t, const LiveSlotField& field, size_t offset) {
  return field.width == 4 ? LoadWord(t, offset) : LoadByte(t, offset);
}
inline void StoreSlotElement(LivePatchTable* t, const LiveSlotField& field, size_t offset, uint32_t value) {
  if (field.width == 4)
    StoreWord(t, offset, value);
  else
    StoreByte(t, offset, uint8_t(value));
}
