// The controls of the filter editor that edit a field of the patch record,
// and the labels of the filter area: data only. One row per control, with
// its resource id, the list it shows, how it reads and writes its field and
// which live action follows an edit.
#pragma once

#include <array>
#include <span>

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
  const char* label;  // the control's own text (check boxes), else null
  ControlKind kind;
  ListKind list;      // for lists
  int (*get)(const PatchRecord& patch, int filter);
  void (*set)(PatchRecord& patch, int filter, int value);
  FieldAction action;
  bool filterArea;    // one of the controls the filter switch enables
};

inline constexpr int kFieldControlCount = 26;
std::span<const FieldControl, kFieldControlCount> FieldControls();
// Row of a control id in FieldControls(), or -1.
int FieldRow(int id);

// Labels and group boxes of the filter area (ids 294-315), each with the
// control its mnemonic leads to (0 for a group box).
struct AreaLabel {
  int id;
  const char* text;
  int buddy;
  bool group;
};
inline constexpr int kFilterAreaLabelCount = 22;
std::span<const AreaLabel, kFilterAreaLabelCount> FilterAreaLabels();

// Resource ids of the other controls.
namespace Ctl {
inline constexpr int kPatchList = 249;
inline constexpr int kPatchName = 253;
inline constexpr int kEffectPG = 267;
inline constexpr int kTranspose = 228;
inline constexpr int kFilterSwitch = 221;
inline constexpr int kVoice = 236;
inline constexpr int kLowNote = 255;
inline constexpr int kHighNote = 256;
inline constexpr int kFirstFilterButton = 202;  // to 217
inline constexpr int kInChannel = 218;
inline constexpr int kOutChannel = 219;
inline constexpr int kOutPort = 220;
inline constexpr int kVolume = 226;
inline constexpr int kFirstAreaLabel = 294;  // to 315
}  // namespace Ctl
