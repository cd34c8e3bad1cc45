// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "live_patch_table.h"
#include "live_table_alloc.h"

namespace {

// The layout is a wire format: every field's offset as the writer and the
// callback must both see it, including the 32-bit fields at odd offsets.
struct FieldCase {
  const char* name;
  size_t offset;
  // Bytes of the whole field, arrays included: 64 is sixteen 32-bit words, while 16 and 128 are
  // arrays of single bytes. The cache line test below relies on this to tell words from bytes.
  size_t size;
};

// clang-format off
const FieldCase kFields[] = {
    {"blockHandle", 0, 4},          {"notifyWindow", 4, 4},       {"learnMode", 8, 4},
    {"masterChannel", 12, 1},       {"panicController", 13, 1},   {"incrementController", 14, 1},
    {"decrementController", 15, 1}, {"router1.on", 16, 4},        {"router1.inChannel", 20, 1},
    {"router1.outChannel", 21, 1},  {"router1.outPort", 22, 4},   {"router1.controller", 26, 1},
    {"router2.on", 27, 4},          {"router2.inChannel", 31, 1}, {"router2.outChannel", 32, 1},
    {"router2.outPort", 33, 4},     {"router2.controller", 37, 1}, {"slotCount", 38, 4},
    {"inChannel", 42, 16},          {"outChannel", 58, 16},       {"outPort", 74, 64},
    {"lowNote", 138, 16},           {"highNote", 154, 16},        {"shift", 170, 16},
    {"velocityMin", 186, 16},       {"velocityMax", 202, 16},     {"velocityAdd", 218, 16},
    {"keyAftertouchOn", 234, 64},   {"channelAftertouchOn", 298, 64}, {"pitchBendOn", 362, 64},
    {"ccMapCount", 426, 64},        {"ccMapIn", 490, 128},        {"ccMapOut", 618, 128},
    {"outHandle", 746, 64},
};
// clang-format on

size_t OffsetOf(const LivePatchTable& t, const void* field) {
  // Both addresses are taken as byte pointers, so the difference is in bytes and no unaligned
  // field is read through a typed pointer. The field must lie inside t.
  return size_t(static_cast<const uint8_t*>(field) - reinterpret_cast<const uint8_t*>(&t));
}

TEST(LiveTableLayout, EveryFieldAtItsOffset) {
  LivePatchTable t{};
  // Paired with kFields by index, so both lists must keep the same order. The static_assert
  // catches only a differing count; two swapped entries show up as wrong offsets at run time.
  const void* addresses[] = {&t.blockHandle,
                             &t.notifyWindow,
                             &t.learnMode,
                             &t.masterChannel,
                             &t.panicController,
                             &t.incrementController,
                             &t.decrementController,
                             &t.router1.on,
                             &t.router1.inChannel,
                             &t.router1.outChannel,
                             &t.router1.outPort,
                             &t.router1.controller,
                             &t.router2.on,
                             &t.router2.inChannel,
                             &t.router2.outChannel,
                             &t.router2.outPort,
                             &t.router2.controller,
                             &t.slotCount,
                             t.inChannel,
                             t.outChannel,
                             t.outPort,
                             t.lowNote,
                             t.highNote,
                             t.shift,
                             t.velocityMin,
                             t.velocityMax,
                             t.velocityAdd,
                             t.keyAftertouchOn,
                             t.channelAftertouchOn,
                             t.pitchBendOn,
                             t.ccMapCount,
                             t.ccMapIn,
                             t.ccMapOut,
                             t.outHandle};
  static_assert(std::size(addresses) == std::size(kFields));
  size_t end = 0;
  for (size_t i = 0; i < std::size(kFields); ++i) {
    SCOPED_TRACE(kFields[i].name);
    EXPECT_EQ(OffsetOf(t, addresses[i]), kFields[i].offset);
    // Each field must start where the one before it ended, the first at 0. For example
    // router1.controller is one byte at 26, so end becomes 27, which is where router2.on must
    // start.
    EXPECT_EQ(kFields[i].offset, end) << "gap or overlap before the field";
    end = kFields[i].offset + kFields[i].size;
  }
  EXPECT_EQ(end, 810u);
  // The last field ends at 746 + 64 = 810, so an equal sizeof leaves no room for padding at the
  // tail. A route is 4 + 1 + 1 + 4 + 1 = 11 bytes, which puts router2 at 16 + 11 = 27.
  EXPECT_EQ(sizeof(LivePatchTable), 810u);
  EXPECT_EQ(sizeof(ControllerRoute), 11u);
}

TEST(LiveTableLayout, ControllerMapIsEntryMajor) {
  LivePatchTable t{};
  // The entry is the outer index and the slot the inner one, with 16 slots to an entry: 490 + 48 +
  // 5 = 543. With the indexes the other way round it would be 490 + 8 * 5 + 3 = 533.
  EXPECT_EQ(OffsetOf(t, &t.ccMapIn[3][5]), 490u + 16 * 3 + 5);
  // This is the last byte of the map, 745, right before outHandle at 746.
  EXPECT_EQ(CcMapByte(LiveOffset::ccMapOut, 7, 15), 618u + 16 * 7 + 15);
  EXPECT_EQ(SlotWord(LiveOffset::outHandle, 15), 806u);
}

TEST(LiveTableLayout, FieldsAreLittleEndianInPlace) {
  LivePatchTable* t = AllocLiveTable();
  ASSERT_NE(t, nullptr);
  // Four different byte values, so any other byte order would show. The port sits 6 bytes into a
  // route, hence 27 + 6 = 33 for the lowest byte.
  StoreWord(t, LiveOffset::router2 + LiveOffset::routeOutPort, 0x04030201u);
  const auto* bytes = reinterpret_cast<const uint8_t*>(t);
  EXPECT_EQ(bytes[33], 1);
  EXPECT_EQ(bytes[34], 2);
  EXPECT_EQ(bytes[35], 3);
  EXPECT_EQ(bytes[36], 4);
  EXPECT_EQ(uint32_t{t->router2.outPort}, 0x04030201u);  // a copy: the field is unaligned
  FreeLiveTable(t);
}

TEST(LiveTableAlloc, ZeroFilledWithHandleAndNoWordCrossingACacheLine) {
  LivePatchTable* t = AllocLiveTable();
  ASSERT_NE(t, nullptr);
  const auto* bytes = reinterpret_cast<const uint8_t*>(t);
  EXPECT_NE(LoadWord(t, LiveOffset::blockHandle), 0u);
  // Starts at 4 because the first four bytes hold the handle, which was just checked to be
  // nonzero.
  for (size_t i = 4; i < kLiveTableSize; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
  // Single-move atomicity of the unaligned words needs them inside a line.
  for (const FieldCase& f : kFields) {
    // A size of 64 means an array of words, checked one word at a time. Single bytes and byte
    // arrays are skipped, since one byte cannot cross a line.
    const size_t word = f.size == 64 ? 4 : f.size;
    if (word != 4) continue;
    for (size_t o = f.offset; o < f.offset + f.size; o += 4) {
      const auto address = reinterpret_cast<uintptr_t>(bytes + o);
      EXPECT_EQ(address / 64, (address + 3) / 64) << f.name << " at " << o;
    }
  }
  // Allocated while the first table is still held, so the two handles must differ.
  LivePatchTable* second = AllocLiveTable();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(LoadWord(second, LiveOffset::blockHandle), LoadWord(t, LiveOffset::blockHandle));
  FreeLiveTable(second);
  FreeLiveTable(t);
  FreeLiveTable(nullptr);
}

}  // namespace
