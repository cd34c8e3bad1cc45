// SPDX-License-Identifier: GPL-3.0-or-later
// The form values of the filter editor and their exchange with the controls
// and the record.
#include "filter_form_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "edit_filter_ids.h"
#include "form_lists.h"
#include "patch_record.h"
#include "short_message.h"

namespace {

// Holds the values of one filter between the patch record and the controls, without creating or
// connecting any control. Attach hands over the widgets first; then Load followed by Write shows a
// filter, and Read followed by Store takes an edit back to the record. Values are kept by row as
// list indexes or check states and converted only in Load, Store and StoreVoice.
QString NoteName(int note) { return QString::fromStdString(FormatNoteName(uint32_t(note))); }

}  // namespace

CFilterFormValues::CFilterFormValues() {
  for (int row = 0; row < kFieldControlCount; ++row) {
    const FieldControl& control = FieldControls()[row];
    const bool startsUnselected = control.id == Ctl::kTranspose || control.list == ListKind::Controller;
    if (control.kind == ControlKind::List && startsUnselected) m_field[size_t(row)] = -1;
  }
}

// Must run before Read or Write, which use the pointers without a null check. The widgets are not
// owned here, so they have to outlive those calls.
void CFilterFormValues::Attach(const Controls& controls, QLineEdit* lowNote, QLineEdit* highNote) {
  m_controls = controls;
  m_lowNote = lowNote;
  m_highNote = highNote;
}

void CFilterFormValues::Read() {
  const auto rows = FieldControls();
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

void CFilterFormValues::Write() {
  const auto rows = FieldControls();
  for (int row = 0; row < kFieldControlCount; ++row) {
    QWidget* widget = m_controls[size_t(row)];
    // Released at the end of each turn, so signals are held back only while this control is being
    // set.
    const QSignalBlocker blocker(widget);
    if (rows[row].kind == ControlKind::Check)
      static_cast<QCheckBox*>(widget)->setChecked(m_field[size_t(row)] != 0);
    else
      static_cast<QComboBox*>(widget)->setCurrentIndex(m_field[size_t(row)]);
  }
  m_lowNote->setText(m_lowText);
  m_highNote->setText(m_highText);
}

void CFilterFormValues::Load(const PatchRecord& patch, int filter) {
  const auto rows = FieldControls();
  for (int row = 0; row < kFieldControlCount; ++row) {
    const FieldControl& control = rows[row];
    const int value = control.get(patch, filter);
    // Any nonzero value becomes 1 for a check box; a list gets the index that stands for the
    // stored value.
    m_field[size_t(row)] =
        control.kind == ControlKind::Check ? (value != 0 ? 1 : 0) : IndexFromStored(control.list, value);
  }
  m_voiceIndex = IndexFromStored(ListKind::Voice, patch.voice[filter]);
  LoadNotes(patch, filter);
}

void CFilterFormValues::LoadNotes(const PatchRecord& patch, int filter) {
  m_lowText = NoteName(patch.lowNote[filter]);
  m_highText = NoteName(patch.highNote[filter]);
}

bool CFilterFormValues::Store(int row, PatchRecord& patch, int filter) const {
  const FieldControl& control = FieldControls()[row];
  const int index = m_field[size_t(row)];
  // Nothing chosen: the record keeps its old value.
  if (index < 0) return false;
  control.set(patch, filter,
              control.kind == ControlKind::Check ? index : StoredFromIndex(control.list, index));
  return true;
}

void CFilterFormValues::StoreVoice(int index, PatchRecord& patch, int filter) {
  // Read and Write do not handle the voice, so the index is kept here for VoiceIndex().
  m_voiceIndex = index;
  patch.voice[filter] = uint8_t(StoredFromIndex(ListKind::Voice, index));
}
