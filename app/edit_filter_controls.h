// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the filter editor that edit a field of the patch record:
// data only. One row per control, with its resource id, the list it shows,
// how it reads and writes its field and which live action follows an edit.
// Where each control sits and what it reads is the form's table
// (edit_filter_form.cc).
#pragma once

#include <array>
#include <span>

#include "edit_filter_ids.h"
#include "form_lists.h"

struct PatchRecord;

enum class ControlKind { List, Check };

// What follows the write of the field (the view carries it out).
enum class FieldAction {
  FilterSwitch,
  InChannel,
  OutChannel,
  OutPort,
  KeyRange,
  Transpose,
  Velocity,
  Volume,
  Pan,
  PitchBend,
  ChannelAftertouch,
  KeyAftertouch,
  ControllerRemaps,
};

struct FieldControl {
  int id;
  ControlKind kind;
  ListKind list;  // for lists
  int (*get)(const PatchRecord& patch, int filter);
  void (*set)(PatchRecord& patch, int filter, int value);
  FieldAction action;
  bool filterArea;  // one of the controls the filter switch enables
};

inline constexpr int kFieldControlCount = 26;
std::span<const FieldControl, kFieldControlCount> FieldControls();
// Row of a control id in FieldControls(), or -1.
int FieldRow(int id);

// Labels and group boxes of the filter area.
inline constexpr int kFilterAreaLabelCount = Ctl::kLastAreaLabel - Ctl::kFirstAreaLabel + 1;
