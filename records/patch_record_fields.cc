// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch_record_fields.h"

#include <cstring>

namespace {

// Finds one filter's element in a record as the field's offset plus filter times stride. Reading,
// writing and copying all go through it, and the row's width then decides how many bytes move. The
// filter is not range-checked, so callers must pass a valid one.
size_t ElementAt(const FilterFieldLayout& layout, int filter) {
  return layout.at + size_t(filter) * layout.stride;
}

}  // namespace

int32_t ReadFilterField(const PatchRecord& patch, FilterField field, int filter) {
  const FilterFieldLayout& layout = LayoutOf(field);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&patch) + ElementAt(layout, filter);
  if (layout.width == 4) {
    int32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
  }
  // The byte 0xFF reads as -1 in a signed field and as 255 in an unsigned one.
  return layout.isSigned ? int32_t(int8_t(*bytes)) : int32_t(*bytes);
}

void WriteFilterField(PatchRecord& patch, FilterField field, int filter, int32_t value) {
  const FilterFieldLayout& layout = LayoutOf(field);
  auto* bytes = reinterpret_cast<uint8_t*>(&patch) + ElementAt(layout, filter);
  if (layout.width == 4)
    std::memcpy(bytes, &value, 4);
  else
    *bytes = uint8_t(value);
}

void CopyFilterField(const PatchRecord& from, int fromFilter, PatchRecord& to, int toFilter,
                     FilterField field) {
  // One row describes both sides, so the widths match.
  const FilterFieldLayout& layout = LayoutOf(field);
  std::memcpy(reinterpret_cast<uint8_t*>(&to) + ElementAt(layout, toFilter),
              reinterpret_cast<const uint8_t*>(&from) + ElementAt(layout, fromFilter), layout.width);
}
