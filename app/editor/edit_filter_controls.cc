// SPDX-License-Identifier: GPL-3.0-or-later
#include "edit_filter_controls.h"

#include "patch_record_fields.h"

namespace {

// The field is a template argument, so each instantiation is a plain function whose address fits
// FieldControl::get, which has no field parameter.
template <FilterField Field>
int Get(const PatchRecord& patch, int filter) {
  return ReadFilterField(patch, Field, filter);
}
template <FilterField Field>
void Set(PatchRecord& patch, int filter, int value) {
  WriteFilterField(patch, Field, filter, value);
}

// Every field of filter_fields.h, then the lists and check boxes of them.
constexpr auto kAllControls = std::to_array<FieldControl>({
#define KORU_FIELD_CONTROL(name, member, type, at, at16, initial, copy, live, action, id, control, list, \
                           area)                                                                         \
  {Ctl::k##name, ControlKind::control, ListKind::list, Get<FilterField::name>, Set<FilterField::name>,   \
   area,         FilterField::name},
    KORU_FILTER_FIELDS(KORU_FIELD_CONTROL)
#undef KORU_FIELD_CONTROL
});

// Must accept the same kinds that kFieldControlCount counts in the header, since that count sizes
// kControls.
constexpr bool IsFormControl(const FieldControl& control) {
  return control.kind == ControlKind::List || control.kind == ControlKind::Check;
}

// Filtered at compile time, in field table order. One match too many would index past the array
// and fail to compile; one too few would leave a last row with null get and set.
constexpr auto kControls = [] {
  std::array<FieldControl, kFieldControlCount> rows{};
  size_t n = 0;
  for (const FieldControl& control : kAllControls)
    if (IsFormControl(control)) rows[n++] = control;
  return rows;
}();

}  // namespace

std::span<const FieldControl, kFieldControlCount> FieldControls() { return kControls; }

// Note and Voice controls have no row here, so check for -1 before indexing.
int FieldRow(int id) {
  for (int row = 0; row < kFieldControlCount; ++row) {
    if (kControls[row].id == id) return row;
  }
  return -1;
}
