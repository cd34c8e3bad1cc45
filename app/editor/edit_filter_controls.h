// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the filter editor that edit a field of the patch record:
// data only, made from the editor's columns of filter_fields.h. One row per
// list or check box, with its resource id, the list it shows, how it reads
// and writes its field and the field, whose live action follows an edit. Where each
// control sits and what it reads is the form's table (form_layout.cc).
#pragma once

#include <array>
#include <span>

#include "edit_filter_ids.h"
#include "filter_fields.h"
#include "form_lists.h"

struct PatchRecord;

// The control column of filter_fields.h: FieldControls() holds the lists and
// check boxes; the note fields and the voice list are the editor's own.
enum class ControlKind { List, Check, Note, Voice };

struct FieldControl {
  int id;
  ControlKind kind;
  ListKind list;  // for lists
  int (*get)(const PatchRecord& patch, int filter);
  void (*set)(PatchRecord& patch, int filter, int value);
  bool filterArea;    // one of the controls the filter switch enables
  FilterField field;  // its live action is ActionOf(field)
};

inline constexpr int kFieldControlCount = [] {
  int count = 0;
#define KORU_COUNT_CONTROL(name, member, type, at, at16, initial, copy, live, action, id, control, ...) \
  count += ControlKind::control == ControlKind::List || ControlKind::control == ControlKind::Check;
  KORU_FILTER_FIELDS(KORU_COUNT_CONTROL)
#undef KORU_COUNT_CONTROL
  return count;
}();
std::span<const FieldControl, kFieldControlCount> FieldControls();
// Row of a control id in FieldControls(), or -1.
int FieldRow(int id);

// Labels and group boxes of the filter area.
inline constexpr int kFilterAreaLabelCount = Ctl::kLastAreaLabel - Ctl::kFirstAreaLabel + 1;
