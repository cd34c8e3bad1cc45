// SPDX-License-Identifier: GPL-3.0-or-later
// The filter editor's form: its controls, the values they show and their
// exchange with the controls and the record.
#include "filter_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "config.h"
#include "edit_filter_ids.h"
#include "form_layout.h"
#include "form_lists.h"
#include "patch_list_find.h"
#include "patch_record.h"
#include "patch_text.h"
#include "short_message.h"

namespace {

// Keeps one filter's values in plain members beside the Qt controls and moves them between record,
// members and controls. Load fills the members from a PatchRecord and Write puts them into the
// controls; a user's change runs the other way, through Read and a signal, after which Store can
// put the row into a record. One row number indexes FieldControls(), m_controls and m_field alike.
// Lists are held as list indexes, so IndexFromStored and StoredFromIndex convert at the record's
// edge. The voice is apart: Read and Write skip it, and m_voiceIndex is set by Load and
// StoreVoice.
QString NoteName(int note) { return QString::fromStdString(FormatNoteName(uint32_t(note))); }

}  // namespace

CFilterForm::CFilterForm(QWidget* widget) : m_widget(widget) {
  for (int row = 0; row < kFieldControlCount; ++row) {
    const FieldControl& control = FieldControls()[row];
    const bool startsUnselected = control.id == Ctl::kTranspose || control.list == ListKind::Controller;
    // -1 is QComboBox's index for no selection, and Store refuses to write it.
    if (control.kind == ControlKind::List && startsUnselected) m_field[size_t(row)] = -1;
  }
  // The order matters: the controls must exist before they can be found by object name, and be
  // found before they are connected. Connecting last also means that filling the lists during the
  // build reports no edit.
  BuildFilterForm(widget);
  FindControls();
  ConnectControls();
}

QWidget* CFilterForm::Control(int id) const { return FormControl(m_widget, id); }

void CFilterForm::FindControls() {
  const auto fields = FieldControls();
  for (int row = 0; row < kFieldControlCount; ++row) {
    m_controls[size_t(row)] = Control(fields[row].id);
    const bool isCheck = qobject_cast<QCheckBox*>(m_controls[size_t(row)]) != nullptr;
    // Read, Write and ConnectControls pick their static_cast by the row's kind alone, so a control
    // of the wrong class would be undefined behaviour there.
    Q_ASSERT(isCheck == (fields[row].kind == ControlKind::Check));
  }
  // The ids must stay consecutive and in this order: i = 3 gives 294 + 3 = 297, the label of the
  // low note.
  for (int i = 0; i < kFilterAreaLabelCount; ++i) m_filterAreaLabels[i] = Control(Ctl::kFirstAreaLabel + i);
  // The filter buttons are one exclusive group, so the arrow keys move the
  // selection between them.
  auto* group = new QButtonGroup(m_widget);
  group->setExclusive(true);
  for (int n = 0; n < 16; ++n) {
    m_filterButtons[n] = static_cast<QRadioButton*>(Control(Ctl::kFirstFilterButton + n));
    group->addButton(m_filterButtons[n], n);
  }
  m_voiceList = static_cast<QComboBox*>(Control(Ctl::kVoice));
  m_patchList = static_cast<QComboBox*>(Control(Ctl::kPatchList));
  new CPatchListFind(m_patchList);
  m_lowNote = static_cast<QLineEdit*>(Control(Ctl::kLowNote));
  m_highNote = static_cast<QLineEdit*>(Control(Ctl::kHighNote));
  // The menus' accelerators come first.
  m_lowNote->installEventFilter(this);
  m_highNote->installEventFilter(this);
  m_learnLow = static_cast<QPushButton*>(Control(Ctl::kLearnLowNote));
  m_learnHigh = static_cast<QPushButton*>(Control(Ctl::kLearnHighNote));
}

void CFilterForm::ConnectControls() {
  const auto rows = FieldControls();
  for (int row = 0; row < kFieldControlCount; ++row) {
    // Read runs before the signal so that a receiver calling Store(row) gets the new value, not
    // the one from before the change.
    const auto edited = [this, row] {
      Read();
      emit FieldEdited(row);
    };
    if (rows[row].kind == ControlKind::Check)
      connect(static_cast<QCheckBox*>(m_controls[size_t(row)]), &QCheckBox::toggled, this, edited);
    else
      connect(static_cast<QComboBox*>(m_controls[size_t(row)]), &QComboBox::currentIndexChanged, this,
              edited);
  }
  // Read does not take the voice, so the chosen index travels in the signal, and m_voiceIndex
  // keeps the old voice until StoreVoice is called. An index of -1 is no choice and is not
  // reported.
  connect(m_voiceList, &QComboBox::currentIndexChanged, this, [this](int index) {
    Read();
    if (index >= 0) emit VoiceChosen(index);
  });
  connect(m_patchList, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    Read();
    emit PatchChosen(index);
  });
  // Qt emits clicked for a user's click but not for setChecked, so checking a button from code
  // does not come back as FilterClicked.
  for (int n = 0; n < 16; ++n)
    connect(m_filterButtons[n], &QRadioButton::clicked, this, [this, n] { emit FilterClicked(n); });
  connect(qobject_cast<QPushButton*>(Control(Ctl::kPatchName)), &QPushButton::clicked, this,
          &CFilterForm::PatchNameClicked);
  connect(qobject_cast<QPushButton*>(Control(Ctl::kEffectPG)), &QPushButton::clicked, this,
          &CFilterForm::EffectPGClicked);
}

// A text field accepts ShortcutOverride to claim a key for itself. Swallowing the event here
// prevents the claim, while key presses that no shortcut takes still reach the field.
bool CFilterForm::eventFilter(QObject* watched, QEvent* event) {
  const bool isNote = watched == m_lowNote || watched == m_highNote;
  // The menus' accelerators (Ctrl+C, Ctrl+Insert) come before the text
  // field's own copy.
  if (isNote && event->type() == QEvent::ShortcutOverride) return true;
  return QObject::eventFilter(watched, event);
}

// --- the values ------------------------------------------------------------

void CFilterForm::Read() {
  const auto rows = FieldControls();
  // All rows are read, not just the edited one, so the members match the whole form. A list with
  // nothing chosen yields -1.
  for (int row = 0; row < kFieldControlCount; ++row) {
    QWidget* widget = m_controls[size_t(row)];
    if (rows[row].kind == ControlKind::Check)
      m_field[size_t(row)] = static_cast<QCheckBox*>(widget)->isChecked() ? 1 : 0;
    else
      m_field[size_t(row)] = static_cast<QComboBox*>(widget)->currentIndex();
  }
  m_lowText = m_lowNote->text();
  m_highText = m_highNote->text();
}

void CFilterForm::Write() {
  const auto rows = FieldControls();
  for (int row = 0; row < kFieldControlCount; ++row) {
    QWidget* widget = m_controls[size_t(row)];
    // The blocker lives for one turn of the loop. Without it each changed control would call Read
    // in the middle of the loop, overwriting loaded values not yet written with the old ones on
    // screen.
    const QSignalBlocker blocker(widget);
    if (rows[row].kind == ControlKind::Check)
      static_cast<QCheckBox*>(widget)->setChecked(m_field[size_t(row)] != 0);
    else
      static_cast<QComboBox*>(widget)->setCurrentIndex(m_field[size_t(row)]);
  }
  m_lowNote->setText(m_lowText);
  m_highNote->setText(m_highText);
}

// Changes the members only; the controls follow with Write, and the voice list with
// RefreshVoiceList. A check box takes any nonzero stored value as 1, so a stored 5 is shown as
// checked.
void CFilterForm::Load(const PatchRecord& patch, int filter) {
  const auto rows = FieldControls();
  for (int row = 0; row < kFieldControlCount; ++row) {
    const FieldControl& control = rows[row];
    const int value = control.get(patch, filter);
    m_field[size_t(row)] =
        control.kind == ControlKind::Check ? (value != 0 ? 1 : 0) : IndexFromStored(control.list, value);
  }
  m_voiceIndex = IndexFromStored(ListKind::Voice, patch.voice[filter]);
  LoadNotes(patch, filter);
}

void CFilterForm::LoadNotes(const PatchRecord& patch, int filter) {
  m_lowText = NoteName(patch.lowNote[filter]);
  m_highText = NoteName(patch.highNote[filter]);
}

// Uses the value in m_field, so Read or Load must have run first. With -1 the record is left
// untouched; a check box is stored as 0 or 1.
bool CFilterForm::Store(int row, PatchRecord& patch, int filter) const {
  const FieldControl& control = FieldControls()[row];
  const int index = m_field[size_t(row)];
  if (index < 0) return false;
  control.set(patch, filter,
              control.kind == ControlKind::Check ? index : StoredFromIndex(control.list, index));
  return true;
}

// The index is converted without a check for -1; the connection in ConnectControls reports only
// indexes from 0 up. Keeping it in m_voiceIndex lets the next RefreshVoiceList select the same
// voice.
void CFilterForm::StoreVoice(int index, PatchRecord& patch, int filter) {
  m_voiceIndex = index;
  patch.voice[filter] = uint8_t(StoredFromIndex(ListKind::Voice, index));
}

// --- what the controls show ----------------------------------------------

void CFilterForm::ShowFilter(const PatchRecord& patch, int filter) {
  CheckFilterButton(filter);
  Load(patch, filter);
  // Must follow Load, because it takes the channel, the port and the voice from the loaded
  // members.
  RefreshVoiceList(true);
  Write();
}

void CFilterForm::CheckFilterButton(int filter) {
  // One exclusive group: checking the button unchecks the others. Tab
  // enters the group at the checked button only; the arrow keys walk it.
  {
    const QSignalBlocker blocker(m_filterButtons[filter]);
    m_filterButtons[filter]->setChecked(true);
  }
  for (int n = 0; n < 16; ++n) {
    const Qt::FocusPolicy policy = m_filterButtons[n]->focusPolicy();
    // Only the Tab bit changes, so focus by click stays as it was. StrongFocus is 11 and TabFocus
    // 1, so an unchecked button goes from 11 to 10 and gets the bit back when its filter is shown.
    m_filterButtons[n]->setFocusPolicy(n == filter ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                   : Qt::FocusPolicy(policy & ~Qt::TabFocus));
  }
}

bool CFilterForm::EnableFilterControls() {
  // Takes the switch from the members, not from the check box, so it needs a Read or Load
  // beforehand.
  const bool on = m_field[size_t(FieldRow(Ctl::kFilterSwitch))] != 0;
  const auto rows = FieldControls();
  for (int row = 0; row < kFieldControlCount; ++row) {
    if (rows[row].filterArea) m_controls[size_t(row)]->setEnabled(on);
  }
  // These five are not rows of FieldControls(), so the loop above misses them; another such
  // control has to be added here.
  const std::array<QWidget*, 5> others{m_voiceList, m_lowNote, m_highNote, m_learnLow, m_learnHigh};
  for (QWidget* widget : others) widget->setEnabled(on);
  for (QWidget* label : m_filterAreaLabels) label->setEnabled(on);
  return on;
}

void CFilterForm::RefreshVoiceList(bool onlyIfChanged) {
  const int channel = m_field[size_t(FieldRow(Ctl::kOutChannel))];
  const int port = m_field[size_t(FieldRow(Ctl::kOutPort))];
  // Clearing the list and adding the first item to an empty one both move the current index.
  // Unblocked, the second would be reported as the user choosing voice 0.
  const QSignalBlocker blocker(m_voiceList);
  if (!onlyIfChanged || channel != m_voiceListChannel || port != m_voiceListPort) {
    m_voiceList->clear();
    for (const std::string& name : FillVoiceCombo(channel, port)) {
      m_voiceList->addItem(QString::fromStdString(name));
    }
    m_voiceListChannel = channel;
    m_voiceListPort = port;
  }
  // Runs even when the list was not refilled, since two filters can share channel and port but
  // differ in voice.
  m_voiceList->setCurrentIndex(m_voiceIndex);
}

void CFilterForm::FillPatchList(int index) {
  const QSignalBlocker blocker(m_patchList);
  m_patchList->clear();
  // One item per patch in order, so a list index is also the patch index that PatchChosen reports.
  for (int patch = 0; patch < kPatches; ++patch) m_patchList->addItem(PatchNumberedText(patch));
  m_patchList->setCurrentIndex(index);
}

void CFilterForm::ShowPatchIndex(int index) {
  const QSignalBlocker blocker(m_patchList);
  m_patchList->setCurrentIndex(index);
}

void CFilterForm::RenamePatch(int index, int current) {
  const QSignalBlocker blocker(m_patchList);
  // Removing an item can shift the selection, hence the final setCurrentIndex. With index 2 and
  // current 5, the selection slides to 4, returns to 5 on the insert and is set to 5; with both at
  // 5 it moves to another item until that last call.
  m_patchList->removeItem(index);
  m_patchList->insertItem(index, PatchNumberedText(index));
  m_patchList->setCurrentIndex(current);
}
