// SPDX-License-Identifier: GPL-3.0-or-later
// Which filter an undone or redone step changed, found from the filters'
// arrays of the record without naming every field.
#include "edit_filter_history.h"

#include <array>
#include <cstring>

#include "filter_fields.h"
#include "patch_record.h"

namespace {

// The filters' arrays of the record (filter_fields.h without the
// patch-wide fields): where each starts and how wide its elements are, so a
// changed filter is found without naming every field.
struct FilterArray {
  size_t offset;
  size_t width;
};
constexpr auto kFilterArrays = [] {
  std::array<FilterArray, kFilterFields.size()> arrays{};
  size_t n = 0;
  for (const FilterFieldLayout& field : kFilterFields)
    if (field.stride) arrays[n++] = {field.at, field.width};
  return arrays;
}();
constexpr size_t kFilterArrayCount = [] {
  size_t n = 0;
  for (const FilterFieldLayout& field : kFilterFields) n += field.stride ? 1 : 0;
  return n;
}();

}  // namespace

// The first filter whose fields differ, or -1.
int FirstChangedFilter(const PatchRecord& a, const PatchRecord& b) {
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  for (int f = 0; f < kFilters; ++f) {
    for (size_t i = 0; i < kFilterArrayCount; ++i) {
      const FilterArray& array = kFilterArrays[i];
      const size_t at = array.offset + size_t(f) * array.width;
      if (std::memcmp(x + at, y + at, array.width) != 0) return f;
    }
  }
  return -1;
}
