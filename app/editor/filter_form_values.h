// SPDX-License-Identifier: GPL-3.0-or-later
// The filter editor's form values: what the controls show of one filter of
// the patch record, loaded from the record, exchanged with the controls in
// both directions and stored back into the record on an edit. Filling the
// controls blocks their signals, so it never counts as an edit. UI thread.
#pragma once

#include <array>

#include <QString>

#include "edit_filter_controls.h"

class QLineEdit;
class QWidget;
struct PatchRecord;

class CFilterFormValues {
 public:
  using Controls = std::array<QWidget*, kFieldControlCount>;

  // The start values: the lists of the transpose and the controllers show
  // nothing chosen, every other value is 0.
  CFilterFormValues();

  // The form's field controls (by row of FieldControls()) and note fields.
  void Attach(const Controls& controls, QLineEdit* lowNote, QLineEdit* highNote);
  QWidget* Control(int row) const { return m_controls[size_t(row)]; }

  void Read();   // from the controls
  void Write();  // to the controls
  // Every value from the filter of the record, the voice too.
  void Load(const PatchRecord& patch, int filter);
  // The note fields' texts from the filter's key range.
  void LoadNotes(const PatchRecord& patch, int filter);

  // The list index or check state of a row; -1 when nothing is chosen.
  int Field(int row) const { return m_field[size_t(row)]; }
  int VoiceIndex() const { return m_voiceIndex; }
  // Writes the row's value into the filter's field of the record; false
  // when nothing is chosen (nothing to store).
  bool Store(int row, PatchRecord& patch, int filter) const;
  // Writes the voice chosen at 'index' into the record.
  void StoreVoice(int index, PatchRecord& patch, int filter);

 private:
  Controls m_controls{};
  QLineEdit* m_lowNote = nullptr;
  QLineEdit* m_highNote = nullptr;
  std::array<int, kFieldControlCount> m_field{};  // list index or check state
  QString m_lowText;
  QString m_highText;
  int m_voiceIndex = -1;
};
