// SPDX-License-Identifier: GPL-3.0-or-later
#include "older_layouts.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

// One run of fields that both layouts hold in the same order: either bytes
// copied unchanged, or integers that change width.
struct Segment {
  size_t offset32;
  size_t offset16;
  size_t count;  // bytes, or integers
  bool integers;
};

// The length is measured in PatchRecord alone, so a byte run may only span members that have the
// same width in both records. An integer field inside it would shift everything after it in the
// narrow record, and Contiguous() would fail the build.
#define KORU_BYTES(first, last)                                                                       \
  Segment {                                                                                           \
    offsetof(PatchRecord, first), offsetof(PatchRecord16, first),                                     \
        offsetof(PatchRecord, last) + sizeof(PatchRecord::last) - offsetof(PatchRecord, first), false \
  }
#define KORU_INTS(field)                                                                               \
  Segment {                                                                                            \
    offsetof(PatchRecord, field), offsetof(PatchRecord16, field), sizeof(PatchRecord::field) / 4, true \
  }

// What filter_fields.h does not declare: the effects and the reserved ranges
// between the editor's fields, and the name.
constexpr Segment kOtherSegments[] = {
    KORU_BYTES(effectVoice, reserved769),
    KORU_INTS(reserved961),
    KORU_BYTES(name, name),
};
#undef KORU_BYTES
#undef KORU_INTS

// A stride of 0 marks a patch-wide field, which has one element instead of one per filter.
// Four-byte fields count integers, the rest bytes: KeyAftertouch gives 16 integers at 145 in both
// records, so the next field starts at 145 + 64 = 209 in the wide one and 145 + 32 = 177 in the
// narrow one.
constexpr Segment SegmentOf(const FilterFieldLayout& field) {
  const size_t elements = field.stride ? kFilters : 1;
  const bool integers = field.width == 4;
  return {field.at, field.at16, integers ? elements : elements * field.width, integers};
}

// Both lists merged in the order of the record.
constexpr auto PatchSegments() {
  std::array<Segment, kFilterFields.size() + std::size(kOtherSegments)> all{};
  size_t n = 0;
  for (const FilterFieldLayout& field : kFilterFields) all[n++] = SegmentOf(field);
  for (const Segment& other : kOtherSegments) all[n++] = other;
  // Insertion sort by the wide offset, evaluated at compile time. Contiguous() compares each run
  // with the end of the one before, so it needs this order; it also proves that the narrow offsets
  // rise in step.
  for (size_t i = 1; i < all.size(); ++i)
    for (size_t j = i; j > 0 && all[j].offset32 < all[j - 1].offset32; --j) std::swap(all[j], all[j - 1]);
  return all;
}
constexpr auto kPatchSegments = PatchSegments();

constexpr size_t Covered32() {
  size_t total = 0;
  for (const auto& s : kPatchSegments) total += s.integers ? 4 * s.count : s.count;
  return total;
}
constexpr size_t Covered16() {
  size_t total = 0;
  for (const auto& s : kPatchSegments) total += s.integers ? 2 * s.count : s.count;
  return total;
}
// The runs follow each other without a gap in both layouts.
constexpr bool Contiguous() {
  size_t end32 = 0, end16 = 0;
  for (const auto& s : kPatchSegments) {
    if (s.offset32 != end32 || s.offset16 != end16) return false;
    end32 += s.integers ? 4 * s.count : s.count;
    end16 += s.integers ? 2 * s.count : s.count;
  }
  return true;
}
// Every byte of both records is converted exactly once.
static_assert(Contiguous());
// Contiguity alone would miss bytes left over after the last run; the totals rule that out.
static_assert(Covered32() == kPatchRecordSize && Covered16() == kPatchRecord16Size);

// Integer fields start at odd offsets such as 145, so these helpers copy bytes rather than
// dereference a misaligned pointer.
int32_t Load32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
int16_t Load16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
void Store32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
void Store16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }

// Wraps rather than clamps: -1 stays -1, but 40000 becomes -25536.
int16_t Low16(int32_t v) { return int16_t(uint16_t(uint32_t(v) & 0xFFFF)); }

ControllerRoute16 NarrowRoute(const ControllerRoute& r) {
  return {Low16(int32_t(r.on)), r.inChannel, r.outChannel, uint16_t(r.outPort & 0xFFFF), r.controller};
}

// The switch is sign-extended and the port zero-extended. A port of 0xFFFFFFFF therefore comes
// back from a round trip as 65535, while a switch of 0xFFFFFFFF survives.
ControllerRoute WidenRoute(const ControllerRoute16& r) {
  return {uint32_t(int32_t(r.on)), r.inChannel, r.outChannel, uint32_t(r.outPort), r.controller};
}

}  // namespace

// The runs cover the whole target, so it needs no initialisation beforehand. The two records must
// not overlap, because the runs are copied with memcpy.
void NarrowPatch(const PatchRecord& from, PatchRecord16& to) {
  const auto* src = reinterpret_cast<const uint8_t*>(&from);
  auto* dst = reinterpret_cast<uint8_t*>(&to);
  for (const auto& s : kPatchSegments) {
    if (!s.integers) {
      std::memcpy(dst + s.offset16, src + s.offset32, s.count);
      continue;
    }
    for (size_t i = 0; i < s.count; ++i)
      Store16(dst + s.offset16 + 2 * i, Low16(Load32(src + s.offset32 + 4 * i)));
  }
}

void WidenPatch(const PatchRecord16& from, PatchRecord& to) {
  const auto* src = reinterpret_cast<const uint8_t*>(&from);
  auto* dst = reinterpret_cast<uint8_t*>(&to);
  for (const auto& s : kPatchSegments) {
    if (!s.integers) {
      std::memcpy(dst + s.offset32, src + s.offset16, s.count);
      continue;
    }
    // Load16 returns a signed value, so the upper half is filled with the sign: 0xFFFF is stored
    // as -1, not 65535.
    for (size_t i = 0; i < s.count; ++i) Store32(dst + s.offset32 + 4 * i, Load16(src + s.offset16 + 2 * i));
  }
}

// Goes member by member, without the segment table, so a member added to ConfigFile has to be
// added here and in WidenConfig by hand.
void NarrowConfig(const ConfigFile& from, ConfigFile16& to) {
  for (int i = 0; i < 256; ++i) {
    to.voiceSetIndex[i] = Low16(from.voiceSetIndex[i]);
    to.panicWithNotes[i] = Low16(from.panicWithNotes[i]);
  }
  for (int r = 0; r < 2; ++r) to.routes[r] = NarrowRoute(from.routes[r]);
}

void WidenConfig(const ConfigFile16& from, ConfigFile& to) {
  for (int i = 0; i < 256; ++i) {
    // Plain assignment keeps the stored value, sign included; upper bits lost in NarrowConfig do
    // not return.
    to.voiceSetIndex[i] = from.voiceSetIndex[i];
    to.panicWithNotes[i] = from.panicWithNotes[i];
  }
  for (int r = 0; r < 2; ++r) to.routes[r] = WidenRoute(from.routes[r]);
}
