// SPDX-License-Identifier: GPL-3.0-or-later
// The table's accessors themselves: at every placement of a table relative
// to an aligned 64-bit word (which decides how each word is read and
// written: one access, the aligned word that holds it, or the two it
// straddles), every field is written on one thread while another reads it.
// Each field takes turns between a value and its complement, so every byte
// differs between the two: a read that mixes them is neither, and counted.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "live_patch_table.h"

namespace {

namespace O = LiveOffset;

struct Field {
  size_t offset;
  size_t width;  // 1 or 4
};

// Every field of the table, its words and its bytes.
std::vector<Field> AllFields() {
  std::vector<Field> fields = {{O::blockHandle, 4},         {O::notifyWindow, 4},
                               {O::learnMode, 4},           {O::masterChannel, 1},
                               {O::panicController, 1},     {O::incrementController, 1},
                               {O::decrementController, 1}, {O::slotCount, 4}};
  for (int router = 1; router <= 2; ++router) {
    fields.push_back({RouteField(router, O::routeOn), 4});
    fields.push_back({RouteField(router, O::routeInChannel), 1});
    fields.push_back({RouteField(router, O::routeOutChannel), 1});
    fields.push_back({RouteField(router, O::routeOutPort), 4});
    fields.push_back({RouteField(router, O::routeController), 1});
  }
  for (const LiveSlotField& field : kLiveSlotFields)
    for (int e = 0; e < field.entries; ++e)
      for (int s = 0; s < kSlots; ++s) fields.push_back({SlotElement(field, e, s), field.width});
  for (int port = 0; port < kPorts; ++port) fields.push_back({SlotWord(O::outHandle, port), 4});
  return fields;
}

// The first of a field's two values: four different bytes, none equal to
// its complement's.
uint32_t First(size_t offset) { return 0x9E3779B9u * uint32_t(offset + 1); }
uint32_t ValueOf(const Field& field, int turn) {
  const uint32_t value = (turn & 1) ? ~First(field.offset) : First(field.offset);
  return field.width == 4 ? value : (value & 0xFF);
}

void Store(LivePatchTable* t, const Field& field, uint32_t value) {
  if (field.width == 4)
    StoreWord(t, field.offset, value);
  else
    StoreByte(t, field.offset, uint8_t(value));
}
uint32_t Load(const LivePatchTable* t, const Field& field) {
  return field.width == 4 ? LoadWord(t, field.offset) : LoadByte(t, field.offset);
}

// A block of whole cache lines with the table 'placement' bytes into it.
struct CPlacedTable {
  explicit CPlacedTable(size_t placement)
      : block(static_cast<uint8_t*>(std::aligned_alloc(64, 64 * 14))),
        table(reinterpret_cast<LivePatchTable*>(block + placement)) {
    std::memset(block, 0, 64 * 14);
  }
  ~CPlacedTable() { std::free(block); }
  CPlacedTable(const CPlacedTable&) = delete;
  CPlacedTable& operator=(const CPlacedTable&) = delete;
  uint8_t* block;
  LivePatchTable* table;
};

// 0..7: every place relative to an aligned 64-bit word; 58..63: the same
// again with the last words across a cache line.
const std::vector<size_t> kPlacements = {0, 1, 2, 3, 4, 5, 6, 7, 58, 59, 60, 61, 62, 63};

TEST(LiveTableAccess, AWordStoreChangesOnlyItsOwnBytes) {
  const std::vector<Field> fields = AllFields();
  for (size_t placement : kPlacements) {
    SCOPED_TRACE("table at " + std::to_string(placement) + " past a cache line");
    CPlacedTable placed(placement);
    auto* bytes = reinterpret_cast<uint8_t*>(placed.table);
    for (size_t i = 0; i < kLiveTableSize; ++i) bytes[i] = uint8_t(0xA5 ^ i);
    std::array<uint8_t, kLiveTableSize> expected;
    std::memcpy(expected.data(), bytes, kLiveTableSize);
    for (const Field& field : fields) {
      const uint32_t value = ValueOf(field, 1);
      Store(placed.table, field, value);
      for (size_t b = 0; b < field.width; ++b) expected[field.offset + b] = uint8_t(value >> (8 * b));
      ASSERT_EQ(Load(placed.table, field), value) << "offset " << field.offset;
      ASSERT_EQ(std::memcmp(expected.data(), bytes, kLiveTableSize), 0) << "offset " << field.offset;
    }
    if ((reinterpret_cast<uintptr_t>(placed.table) & 7) != kLiveTableLineOffset) continue;
    for (const Field& field : fields) {
      if (field.width == 4) {
        ASSERT_EQ(LoadPlacedWord(placed.table, field.offset), ValueOf(field, 1));
      }
    }
  }
}

// Two writers (the words, the bytes: a word's store must not undo a byte
// beside it in the same aligned word) against one reader, until the reader
// has read every field often while they wrote.
TEST(LiveTableAccess, FieldsWrittenOnOneThreadAreNeverTornOnAnother) {
  const std::vector<Field> fields = AllFields();
  std::vector<Field> words, bytes;
  for (const Field& field : fields) (field.width == 4 ? words : bytes).push_back(field);
  constexpr int kReaderRounds = 1000;
  for (size_t placement : kPlacements) {
    SCOPED_TRACE("table at " + std::to_string(placement) + " past a cache line");
    CPlacedTable placed(placement);
    LivePatchTable* t = placed.table;
    for (const Field& field : fields) Store(t, field, ValueOf(field, 0));
    const bool atItsPlace = (reinterpret_cast<uintptr_t>(t) & 7) == kLiveTableLineOffset;

    std::atomic<bool> done{false};
    std::atomic<int> writersTurns{0};
    auto writer = [&](const std::vector<Field>& mine) {
      int last = 0;
      for (int turn = 1; !done.load(std::memory_order_acquire); ++turn) {
        for (const Field& field : mine) Store(t, field, ValueOf(field, turn));
        writersTurns.fetch_add(1, std::memory_order_relaxed);
        last = turn;
      }
      // The last turn leaves the first values, so a lost store shows below.
      if (last & 1) {
        for (const Field& field : mine) Store(t, field, ValueOf(field, 0));
      }
    };
    std::thread wordWriter(writer, std::cref(words));
    std::thread byteWriter(writer, std::cref(bytes));
    uint64_t torn = 0, seenSecond = 0;
    for (int round = 0; round < kReaderRounds || writersTurns.load() < 4; ++round) {
      for (const Field& field : fields) {
        const uint32_t value = Load(t, field);
        if (value == ValueOf(field, 1))
          ++seenSecond;
        else if (value != ValueOf(field, 0))
          ++torn;
        if (atItsPlace && field.width == 4) {
          const uint32_t placedValue = LoadPlacedWord(t, field.offset);
          if (placedValue != ValueOf(field, 0) && placedValue != ValueOf(field, 1)) ++torn;
        }
      }
    }
    done.store(true, std::memory_order_release);
    wordWriter.join();
    byteWriter.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_GT(seenSecond, 0u) << "the reader never saw a write";
    for (const Field& field : fields)
      EXPECT_EQ(Load(t, field), ValueOf(field, 0)) << "offset " << field.offset;
  }
}

}  // namespace
