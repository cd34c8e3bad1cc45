// SPDX-License-Identifier: GPL-3.0-or-later
// Building the filter editor's controls and laying them out from one table:
// the patch group along the top, the filter buttons along the left, the
// lists of the filter in two columns, the controller groups stacked at the
// right.
#include <array>
#include <utility>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "form_layout.h"

#include "edit_filter_controls.h"
#include "edit_filter_ids.h"

namespace {

// Static controls without a resource id: the table names them by these
// keys, and their object names say what they are.
constexpr int kPatchGroup = -1;
constexpr int kTransposeLabel = -2;
constexpr int kFilterGroup = -3;
constexpr std::array<std::pair<int, const char*>, 3> kUnnumbered{{
    {kPatchGroup, "patchGroup"},
    {kTransposeLabel, "transposeLabel"},
    {kFilterGroup, "filterGroup"},
}};

QString IdName(int id) {
  for (const auto& [key, name] : kUnnumbered) {
    if (key == id) return QString::fromLatin1(name);
  }
  return QStringLiteral("id%1").arg(id);
}

// The layouts of the form.
enum class Box {
  Page,          // the patch group above the body
  PatchRow,      // inside "&Patch"
  Body,          // the filter buttons left of the filter area
  FilterColumn,  // inside "Fi&lter"
  FilterArea,    // the switch above the columns
  SwitchRow,
  Columns,  // column A left of the rest
  ColumnA,  // the lists and note fields from In channel to Velo. max.
  Right,    // the voice, column B beside the stacked groups, the pairs
  VoiceRow,
  UpperRight,
  ColumnB,       // volume, panorama and the three pass switches
  Stacked,       // the three fixed controllers
  VolumeSlider,  // inside the groups of the same names
  ModWheel,
  SustainPedal,
  Pairs,  // inside "Controller 1 - 3"
  Count,
};

enum class Layout { Row, Column, Grid };

struct BoxShape {
  Box box;
  Layout layout;
  int holder;                 // the group box it fills, Ctl::kForm, or 0: it sits in another box
  int spacing = -1;           // between items (grids: between rows); -1 keeps the style's
  bool stretchAtEnd = false;  // a stretch after the last item (grids: a stretching last row)
};

constexpr std::array<BoxShape, int(Box::Count)> kBoxes{{
    {Box::Page, Layout::Column, Ctl::kForm},
    {Box::PatchRow, Layout::Row, kPatchGroup},
    {Box::Body, Layout::Row, 0},
    {Box::FilterColumn, Layout::Column, kFilterGroup, 2, true},
    {Box::FilterArea, Layout::Column, 0},
    {Box::SwitchRow, Layout::Row, 0, -1, true},
    {Box::Columns, Layout::Row, 0},
    {Box::ColumnA, Layout::Grid, 0, 6, true},
    {Box::Right, Layout::Column, 0},
    {Box::VoiceRow, Layout::Row, 0},
    {Box::UpperRight, Layout::Row, 0},
    {Box::ColumnB, Layout::Grid, 0, 6, true},
    {Box::Stacked, Layout::Column, 0, -1, true},
    {Box::VolumeSlider, Layout::Row, Ctl::kVolumeSliderGroup},
    {Box::ModWheel, Layout::Row, Ctl::kModWheelGroup},
    {Box::SustainPedal, Layout::Row, Ctl::kSustainPedalGroup},
    {Box::Pairs, Layout::Grid, Ctl::kControllerGroup},
}};
static_assert([] {
  for (int i = 0; i < int(Box::Count); ++i) {
    if (kBoxes[i].box != Box(i)) return false;
  }
  return true;
}());

// Where an item sits: its box and, in a grid, its cell. 'stretch' is the
// item's own in a row or column box, and its column's in a grid.
struct Place {
  Box box;
  int row = 0;
  int column = 0;
  int columnSpan = 1;
  int stretch = 0;
};
constexpr Place In(Box box, int stretch = 0) { return {box, 0, 0, 1, stretch}; }
constexpr Place At(Box box, int row, int column, int columnSpan = 1, int stretch = 0) {
  return {box, row, column, columnSpan, stretch};
}

enum class Make {
  Check,  // a check box (one of FieldControls())
  List,   // a drop-down list (of FieldControls(), else filled at run time)
  Note,   // a read-only note text
  Label,
  Group,  // a group box, filled by the box it holds (kBoxes)
  Button,
  Radio,      // a filter button
  Nested,     // the layout of another box
  Space,      // fixed space in a row or column box
  GapRow,     // an empty grid row of 'pixels' height
  GapColumn,  // an empty grid column of 'pixels' width
};

struct FormRow {
  Make make;
  int id = 0;                  // resource id or a key of kUnnumbered
  const char* text = nullptr;  // the control's text
  Place place;
  int chars = 0;           // lists: width in characters, so the layout keeps still when items change
  int buddy = 0;           // labels: the control the mnemonic leads to
  Box nested = Box::Page;  // Make::Nested
  int pixels = 0;          // spaces and gaps
};

constexpr FormRow Check(int id, const char* text, Place place) {
  return {.make = Make::Check, .id = id, .text = text, .place = place};
}
constexpr FormRow List(int id, int chars, Place place) {
  return {.make = Make::List, .id = id, .place = place, .chars = chars};
}
constexpr FormRow Note(int id, Place place) { return {.make = Make::Note, .id = id, .place = place}; }
constexpr FormRow Label(int id, const char* text, int buddy, Place place) {
  return {.make = Make::Label, .id = id, .text = text, .place = place, .buddy = buddy};
}
constexpr FormRow Group(int id, const char* text, Place place) {
  return {.make = Make::Group, .id = id, .text = text, .place = place};
}
constexpr FormRow Button(int id, const char* text, Place place) {
  return {.make = Make::Button, .id = id, .text = text, .place = place};
}
constexpr FormRow Radio(int n, const char* text) {
  return {
      .make = Make::Radio, .id = Ctl::kFirstFilterButton + n, .text = text, .place = In(Box::FilterColumn)};
}
constexpr FormRow Nested(Box box, Place place) {
  return {.make = Make::Nested, .place = place, .nested = box};
}
constexpr FormRow Space(Box box, int pixels) {
  return {.make = Make::Space, .place = In(box), .pixels = pixels};
}
constexpr FormRow GapRow(Box box, int row, int pixels) {
  return {.make = Make::GapRow, .place = At(box, row, 0), .pixels = pixels};
}
constexpr FormRow GapColumn(Box box, int column, int pixels) {
  return {.make = Make::GapColumn, .place = At(box, 0, column), .pixels = pixels};
}

// The form, in reading order. Items of a row or column box follow each
// other in the order of this table.
using B = Box;
// clang-format off
constexpr auto kForm = std::to_array<FormRow>({
    // The patch group along the top.
    Group(kPatchGroup, "&Patch", In(B::Page)),
    List(Ctl::kPatchList, 30, In(B::PatchRow, 1)),
    Button(Ctl::kPatchName, "Patch Name", In(B::PatchRow)),
    Space(B::PatchRow, 16),
    Label(kTransposeLabel, "&Transpose", Ctl::kTranspose, In(B::PatchRow)),
    List(Ctl::kTranspose, 3, In(B::PatchRow)),
    Space(B::PatchRow, 16),
    Button(Ctl::kEffectPG, "Effect P&G", In(B::PatchRow)),
    Nested(B::Body, In(B::Page, 1)),

    // The filter buttons along the left edge.
    Group(kFilterGroup, "Fi&lter", In(B::Body)),
    Radio(0, "1 "), Radio(1, "2"), Radio(2, "3"), Radio(3, "4"), Radio(4, "5"), Radio(5, "6"),
    Radio(6, "7"), Radio(7, "8"), Radio(8, "9"), Radio(9, "10"), Radio(10, "11"), Radio(11, "12"),
    Radio(12, "13"), Radio(13, "14"), Radio(14, "15"), Radio(15, "16"),
    Space(B::Body, 8),
    Nested(B::FilterArea, In(B::Body, 1)),

    // The filter area: the switch above the columns.
    Nested(B::SwitchRow, In(B::FilterArea)),
    Check(Ctl::kFilterSwitch, "Filter S&witch On/Off", In(B::SwitchRow)),
    Nested(B::Columns, In(B::FilterArea, 1)),
    Nested(B::ColumnA, In(B::Columns)),
    Space(B::Columns, 16),
    Nested(B::Right, In(B::Columns, 1)),

    Label(Ctl::kInChannelLabel, "&In channel", Ctl::kInChannel, At(B::ColumnA, 0, 0)),
    List(Ctl::kInChannel, 3, At(B::ColumnA, 0, 1)),
    Label(Ctl::kOutChannelLabel, "Out &channel", Ctl::kOutChannel, At(B::ColumnA, 1, 0)),
    List(Ctl::kOutChannel, 3, At(B::ColumnA, 1, 1)),
    Label(Ctl::kOutPortLabel, "O&ut port", Ctl::kOutPort, At(B::ColumnA, 2, 0)),
    List(Ctl::kOutPort, 3, At(B::ColumnA, 2, 1)),
    Label(Ctl::kLowNoteLabel, "&- Low note", Ctl::kLowNote, At(B::ColumnA, 3, 0)),
    Note(Ctl::kLowNote, At(B::ColumnA, 3, 1)),
    Button(Ctl::kLearnLowNote, "Learn", At(B::ColumnA, 3, 2)),
    Label(Ctl::kHighNoteLabel, "&+ High note", Ctl::kHighNote, At(B::ColumnA, 4, 0)),
    Note(Ctl::kHighNote, At(B::ColumnA, 4, 1)),
    Button(Ctl::kLearnHighNote, "Learn", At(B::ColumnA, 4, 2)),
    Label(Ctl::kNoteShiftLabel, "Shift n&ote", Ctl::kNoteShift, At(B::ColumnA, 5, 0)),
    List(Ctl::kNoteShift, 3, At(B::ColumnA, 5, 1)),
    Label(Ctl::kVelocityAddLabel, "Velo. a&dd", Ctl::kVelocityAdd, At(B::ColumnA, 6, 0)),
    List(Ctl::kVelocityAdd, 4, At(B::ColumnA, 6, 1)),
    Label(Ctl::kVelocityMinLabel, "Velo. mi&n", Ctl::kVelocityMin, At(B::ColumnA, 7, 0)),
    List(Ctl::kVelocityMin, 3, At(B::ColumnA, 7, 1)),
    Label(Ctl::kVelocityMaxLabel, "Velo. ma&x", Ctl::kVelocityMax, At(B::ColumnA, 8, 0)),
    List(Ctl::kVelocityMax, 3, At(B::ColumnA, 8, 1)),

    // Right of column A: the voice, column B beside the stacked groups, the pairs.
    Nested(B::VoiceRow, In(B::Right)),
    Label(Ctl::kVoiceLabel, "&Voice ", Ctl::kVoice, In(B::VoiceRow)),
    List(Ctl::kVoice, 22, In(B::VoiceRow, 1)),
    Nested(B::UpperRight, In(B::Right, 1)),
    Nested(B::ColumnB, In(B::UpperRight)),
    Space(B::UpperRight, 12),
    Nested(B::Stacked, In(B::UpperRight, 1)),

    Label(Ctl::kVolumeLabel, "&< Volume", Ctl::kVolume, At(B::ColumnB, 0, 0)),
    List(Ctl::kVolume, 3, At(B::ColumnB, 0, 1)),
    Label(Ctl::kPanLabel, "Pano&rama", Ctl::kPan, At(B::ColumnB, 1, 0)),
    List(Ctl::kPan, 3, At(B::ColumnB, 1, 1)),
    GapRow(B::ColumnB, 2, 8),
    Check(Ctl::kPitchBend, "Pitch &Bend", At(B::ColumnB, 3, 0, 2)),
    Check(Ctl::kChannelAftertouch, "Ch. &Aftertouch", At(B::ColumnB, 4, 0, 2)),
    Check(Ctl::kKeyAftertouch, "&Key. Aftertouch", At(B::ColumnB, 5, 0, 2)),

    Group(Ctl::kVolumeSliderGroup, "Volume slider", In(B::Stacked)),
    Check(Ctl::kVolumeSliderOn, "On / Off", In(B::VolumeSlider)),
    List(Ctl::kVolumeSliderCC, 19, In(B::VolumeSlider, 1)),
    Group(Ctl::kModWheelGroup, "Mod. wheel ", In(B::Stacked)),
    Check(Ctl::kModWheelOn, "On / Off", In(B::ModWheel)),
    List(Ctl::kModWheelCC, 19, In(B::ModWheel, 1)),
    Group(Ctl::kSustainPedalGroup, "Sustain pedal", In(B::Stacked)),
    Check(Ctl::kSustainPedalOn, "On / Off", In(B::SustainPedal)),
    List(Ctl::kSustainPedalCC, 19, In(B::SustainPedal, 1)),

    // Controller 1 - 3: In lists left, Out lists right.
    Group(Ctl::kControllerGroup, "Controller 1 - 3", In(B::Right)),
    Label(Ctl::kController1InLabel, "In 1", Ctl::kController1In, At(B::Pairs, 0, 0)),
    List(Ctl::kController1In, 19, At(B::Pairs, 0, 1, 1, 1)),
    Label(Ctl::kController1OutLabel, "Out 1", Ctl::kController1Out, At(B::Pairs, 0, 3)),
    List(Ctl::kController1Out, 19, At(B::Pairs, 0, 4, 1, 1)),
    Label(Ctl::kController2InLabel, "In 2", Ctl::kController2In, At(B::Pairs, 1, 0)),
    List(Ctl::kController2In, 19, At(B::Pairs, 1, 1, 1, 1)),
    Label(Ctl::kController2OutLabel, "Out 2", Ctl::kController2Out, At(B::Pairs, 1, 3)),
    List(Ctl::kController2Out, 19, At(B::Pairs, 1, 4, 1, 1)),
    Label(Ctl::kController3InLabel, "In 3", Ctl::kController3In, At(B::Pairs, 2, 0)),
    List(Ctl::kController3In, 19, At(B::Pairs, 2, 1, 1, 1)),
    Label(Ctl::kController3OutLabel, "Out 3", Ctl::kController3Out, At(B::Pairs, 2, 3)),
    List(Ctl::kController3Out, 19, At(B::Pairs, 2, 4, 1, 1)),
    GapColumn(B::Pairs, 2, 12),
});
// clang-format on
// Each control once: its id is its object name.
static_assert([] {
  for (size_t i = 0; i < kForm.size(); ++i) {
    for (size_t j = i + 1; j < kForm.size(); ++j) {
      if (kForm[i].id != 0 && kForm[i].id == kForm[j].id) return false;
    }
  }
  return true;
}());

// Tab order: the reading order of the form. Tab stops at the checked one
// of the filter buttons; the arrow keys move between them.
// clang-format off
constexpr auto kTabOrder = std::to_array<int>({
    Ctl::kPatchList, Ctl::kPatchName, Ctl::kTranspose, Ctl::kEffectPG,
    // The filter buttons, 1 to 16.
    Ctl::kFirstFilterButton, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216,
    Ctl::kLastFilterButton,
    Ctl::kFilterSwitch, Ctl::kVoice,
    // Column A.
    Ctl::kInChannel, Ctl::kOutChannel, Ctl::kOutPort, Ctl::kLowNote, Ctl::kLearnLowNote, Ctl::kHighNote,
    Ctl::kLearnHighNote, Ctl::kNoteShift,
    Ctl::kVelocityAdd, Ctl::kVelocityMin, Ctl::kVelocityMax,
    // Column B, the stacked groups and the pairs.
    Ctl::kVolume, Ctl::kPan, Ctl::kPitchBend, Ctl::kChannelAftertouch, Ctl::kKeyAftertouch,
    Ctl::kVolumeSliderOn, Ctl::kVolumeSliderCC, Ctl::kModWheelOn, Ctl::kModWheelCC, Ctl::kSustainPedalOn,
    Ctl::kSustainPedalCC, Ctl::kController1In, Ctl::kController1Out, Ctl::kController2In,
    Ctl::kController2Out, Ctl::kController3In, Ctl::kController3Out,
});
// clang-format on

// Every field of filter_fields.h has one row of its kind and one tab stop,
// and every list, check box and note field of the form is one of them (or
// the patch list).
constexpr Make MakeOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Check:
      return Make::Check;
    case ControlKind::Note:
      return Make::Note;
    default:
      return Make::List;
  }
}
struct FieldPlace {
  int id;
  Make make;
};
constexpr auto kFieldPlaces = std::to_array<FieldPlace>({
#define KORU_FIELD_PLACE(name, member, type, at, at16, initial, copy, live, action, id, control, ...) \
  {Ctl::k##name, MakeOf(ControlKind::control)},
    KORU_FILTER_FIELDS(KORU_FIELD_PLACE)
#undef KORU_FIELD_PLACE
});
static_assert([] {
  for (const FieldPlace& field : kFieldPlaces) {
    int rows = 0, stops = 0;
    for (const FormRow& row : kForm) rows += row.id == field.id && row.make == field.make;
    for (int id : kTabOrder) stops += id == field.id;
    if (rows != 1 || stops != 1) return false;
  }
  return true;
}());
static_assert([] {
  for (const FormRow& row : kForm) {
    if (row.make != Make::List && row.make != Make::Check && row.make != Make::Note) continue;
    bool known = row.id == Ctl::kPatchList;
    for (const FieldPlace& field : kFieldPlaces) known = known || field.id == row.id;
    if (!known) return false;
  }
  return true;
}());

QComboBox* MakeList(QWidget* parent, const FormRow& row) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(false);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(row.chars);
  combo->setMaxVisibleItems(24);
  // The voice and patch lists are filled at run time.
  const int field = FieldRow(row.id);
  if (field >= 0) combo->addItems(ListItems(FieldControls()[field].list));
  combo->setCurrentIndex(-1);
  return combo;
}

// A mnemonic whose character is also an accelerator of the menus ("-" and
// "+" go to the playlist steps) is drawn underlined but takes no key, since
// the accelerators have the first say.
QString InertMnemonic(const QString& text) {
  const qsizetype amp = text.indexOf(QLatin1Char('&'));
  if (amp < 0 || amp + 1 >= text.size()) return text.toHtmlEscaped();
  return text.left(amp).toHtmlEscaped() + QStringLiteral("<u>") + text.mid(amp + 1, 1).toHtmlEscaped() +
         QStringLiteral("</u>") + text.mid(amp + 2).toHtmlEscaped();
}

bool TakesNoKey(const QString& text) {
  return text.startsWith(QLatin1String("&-")) || text.startsWith(QLatin1String("&+"));
}

QLabel* MakeLabel(QWidget* parent, const QString& text) {
  auto* label = new QLabel(parent);
  if (TakesNoKey(text)) {
    label->setTextFormat(Qt::RichText);
    label->setText(InertMnemonic(text));
  } else {
    label->setText(text);
  }
  return label;
}

QLineEdit* MakeNote(QWidget* form) {
  auto* note = new QLineEdit(form);
  note->setReadOnly(true);
  note->setMaxLength(5);
  note->setFocusPolicy(Qt::StrongFocus);
  return note;
}

QRadioButton* MakeRadio(QWidget* parent, const QString& text) {
  auto* button = new QRadioButton(text, parent);
  button->setAutoExclusive(false);
  return button;
}

// The control of a row, named after its id; nothing for a row that only
// shapes the layout.
void MakeControl(QWidget* form, const FormRow& row) {
  const QString text = QString::fromLatin1(row.text);
  QWidget* widget = nullptr;
  switch (row.make) {
    case Make::Check:
      widget = new QCheckBox(text, form);
      break;
    case Make::List:
      widget = MakeList(form, row);
      break;
    case Make::Note:
      widget = MakeNote(form);
      break;
    case Make::Label:
      widget = MakeLabel(form, text);
      break;
    case Make::Group:
      widget = new QGroupBox(text, form);
      break;
    case Make::Button:
      widget = new QPushButton(text, form);
      break;
    case Make::Radio:
      widget = MakeRadio(form, text);
      break;
    case Make::Nested:
    case Make::Space:
    case Make::GapRow:
    case Make::GapColumn:
      return;
  }
  widget->setObjectName(IdName(row.id));
}

QWidget* Find(const QWidget* form, int id) { return form->findChild<QWidget*>(IdName(id)); }

void SetBuddies(const QWidget* form) {
  for (const FormRow& row : kForm) {
    auto* label = row.make == Make::Label ? form->findChild<QLabel*>(IdName(row.id)) : nullptr;
    if (label && !TakesNoKey(QString::fromLatin1(row.text))) label->setBuddy(Find(form, row.buddy));
  }
}

QWidget* Holder(QWidget* form, int holder) {
  if (holder == Ctl::kForm) return form;
  return holder ? Find(form, holder) : nullptr;
}

QLayout* MakeLayout(QWidget* form, const BoxShape& shape) {
  QWidget* holder = Holder(form, shape.holder);
  if (shape.layout == Layout::Grid) {
    auto* grid = new QGridLayout(holder);
    if (shape.spacing >= 0) grid->setVerticalSpacing(shape.spacing);
    return grid;
  }
  QBoxLayout* box = nullptr;
  if (shape.layout == Layout::Row) {
    box = new QHBoxLayout(holder);
  } else {
    box = new QVBoxLayout(holder);
  }
  if (shape.spacing >= 0) box->setSpacing(shape.spacing);
  return box;
}

void PlaceInGrid(QGridLayout* grid, const FormRow& row, QWidget* widget) {
  const Place& at = row.place;
  switch (row.make) {
    case Make::GapRow:
      grid->setRowMinimumHeight(at.row, row.pixels);
      return;
    case Make::GapColumn:
      grid->setColumnMinimumWidth(at.column, row.pixels);
      return;
    default:
      break;
  }
  grid->addWidget(widget, at.row, at.column, 1, at.columnSpan);
  if (at.stretch) grid->setColumnStretch(at.column, at.stretch);
}

void PlaceInBox(QBoxLayout* box, const FormRow& row, QWidget* widget, QLayout* nested) {
  switch (row.make) {
    case Make::Space:
      box->addSpacing(row.pixels);
      return;
    case Make::Nested:
      box->addLayout(nested, row.place.stretch);
      return;
    default:
      box->addWidget(widget, row.place.stretch);
      return;
  }
}

void EndBox(QLayout* layout, const BoxShape& shape) {
  if (!shape.stretchAtEnd) return;
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    grid->setRowStretch(grid->rowCount(), 1);
  } else {
    static_cast<QBoxLayout*>(layout)->addStretch(1);
  }
}

void LayOut(QWidget* form) {
  std::array<QLayout*, int(Box::Count)> layouts{};
  for (const BoxShape& shape : kBoxes) layouts[int(shape.box)] = MakeLayout(form, shape);
  for (const FormRow& row : kForm) {
    QLayout* layout = layouts[int(row.place.box)];
    QWidget* widget = row.id ? Find(form, row.id) : nullptr;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
      PlaceInGrid(grid, row, widget);
    } else {
      PlaceInBox(static_cast<QBoxLayout*>(layout), row, widget, layouts[int(row.nested)]);
    }
  }
  for (const BoxShape& shape : kBoxes) EndBox(layouts[int(shape.box)], shape);
}

void SetTabOrder(QWidget* form) {
  QWidget* previous = nullptr;
  for (int id : kTabOrder) {
    QWidget* next = Find(form, id);
    if (previous) QWidget::setTabOrder(previous, next);
    previous = next;
  }
}

}  // namespace

QWidget* FormControl(const QWidget* form, int id) { return Find(form, id); }

void BuildFilterForm(QWidget* form) {
  for (const FormRow& row : kForm) MakeControl(form, row);
  SetBuddies(form);
  LayOut(form);
  SetTabOrder(form);
}
