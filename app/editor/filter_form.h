// SPDX-License-Identifier: GPL-3.0-or-later
// The filter editor's form (resource 102): its controls, made on the
// editor's widget from the form's table (form_layout.h), and the values they
// show of one filter of the patch record, loaded from the record, exchanged
// with the controls in both directions and stored back into the record on an
// edit. Filling the controls blocks their signals, so it never counts as an
// edit; what the user does in them is reported by the signals below. It
// knows neither the live patch nor the document. UI thread.
#pragma once

#include <array>

#include <QObject>
#include <QString>

#include "edit_filter_controls.h"

class QComboBox;
class QEvent;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
struct PatchRecord;

class CFilterForm : public QObject {
  Q_OBJECT

 public:
  // The note fields and their "Learn" buttons, for note learning.
  struct NoteControls {
    QLineEdit* low;
    QLineEdit* high;
    QPushButton* learnLow;
    QPushButton* learnHigh;
  };

  // Makes every control on 'widget', laid out and in tab order. The start
  // values: the lists of the transpose and the controllers show nothing
  // chosen, every other value is 0.
  explicit CFilterForm(QWidget* widget);

  // The control with a given resource id, or null.
  QWidget* Control(int id) const;
  NoteControls Notes() const { return {m_lowNote, m_highNote, m_learnLow, m_learnHigh}; }

  // --- the values: controls <-> record ---------------------------------

  void Read();   // from the controls
  void Write();  // to the controls
  // Every value from the filter of the record, the voice too.
  void Load(const PatchRecord& patch, int filter);
  // The note fields' texts from the filter's key range.
  void LoadNotes(const PatchRecord& patch, int filter);
  // Writes the row's value (of FieldControls()) into the filter's field of
  // the record; false when nothing is chosen (nothing to store).
  bool Store(int row, PatchRecord& patch, int filter) const;
  // Writes the voice chosen at 'index' into the record.
  void StoreVoice(int index, PatchRecord& patch, int filter);

  // --- what the controls show ------------------------------------------

  // The filter of the record shown: its button checked, its values loaded
  // and written to the controls, the voice list for its out channel and port.
  void ShowFilter(const PatchRecord& patch, int filter);
  // Checks the filter's button; Tab enters the group there.
  void CheckFilterButton(int filter);
  // The filter area enabled as the filter switch's value says; returns it.
  bool EnableFilterControls();
  // The voice list of the value's out channel and port (filled again only
  // when they changed, with 'onlyIfChanged'), showing the value's voice.
  void RefreshVoiceList(bool onlyIfChanged);
  // The patch list filled with the numbered names, 'index' chosen.
  void FillPatchList(int index);
  // The patch list shows 'index' chosen.
  void ShowPatchIndex(int index);
  // The name of patch 'index' again in the list; 'current' stays chosen.
  void RenamePatch(int index, int current);

 signals:
  // The user changed a list or check box (row of FieldControls()), chose a
  // voice, a patch or a filter button, or clicked a button; the values are
  // read from the controls first.
  void FieldEdited(int row);
  void VoiceChosen(int index);
  void PatchChosen(int index);
  void FilterClicked(int filter);
  void PatchNameClicked();
  void EffectPGClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FindControls();
  void ConnectControls();

  QWidget* m_widget;
  std::array<QWidget*, kFieldControlCount> m_controls{};
  QComboBox* m_patchList = nullptr;
  QComboBox* m_voiceList = nullptr;
  QLineEdit* m_lowNote = nullptr;
  QLineEdit* m_highNote = nullptr;
  QPushButton* m_learnLow = nullptr;
  QPushButton* m_learnHigh = nullptr;
  std::array<QRadioButton*, 16> m_filterButtons{};
  std::array<QWidget*, kFilterAreaLabelCount> m_filterAreaLabels{};

  std::array<int, kFieldControlCount> m_field{};  // list index or check state
  QString m_lowText;
  QString m_highText;
  int m_voiceIndex = -1;
  int m_voiceListChannel = -1;  // what the voice list was filled for
  int m_voiceListPort = -1;
};
