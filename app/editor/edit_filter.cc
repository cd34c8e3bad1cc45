// SPDX-License-Identifier: GPL-3.0-or-later
// The filter editor: its controls and form values, showing a patch and a
// filter, the common pattern of an edit (write the field, the live edit, the
// modified flag), what it shows of the remote control, its quick commands
// and its undo and redo.
#include "edit_filter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "config.h"
#include "dialogs.h"
#include "edit_filter_form.h"
#include "edit_filter_history.h"
#include "edit_filter_messages.h"
#include "editor_state.h"
#include "filter_copy.h"
#include "form_mnemonics.h"
#include "koru_doc.h"
#include "live_patch.h"
#include "midi_engine.h"
#include "patch_list_find.h"
#include "patch_text.h"
#include "patchbank.h"
#include "zone_map.h"

CEditFilter::CEditFilter(CMidiEngine& engine, QWidget* parent)
    : QWidget(parent),
      m_engine(engine),
      m_live(engine, this),
      m_edits(engine),
      m_learning(engine),
      m_zones(engine, engine) {
  setObjectName(QStringLiteral("id%1").arg(Ctl::kForm));
  setAutoFillBackground(true);
  m_pCurrentPatch = g_patchbank[0];
  BuildForm();
  CreateZoneMap();
  ConnectControls();
  new CFormMnemonics(this);
  ShowFirstPatch();
}

// The map's last release comes from here (the zones' screen keys), not from
// the map going with its parent.
CEditFilter::~CEditFilter() { m_zones.Map()->disconnect(this); }

// --- the controls -----------------------------------------------------

QWidget* CEditFilter::Control(int id) const { return FormControl(this, id); }

void CEditFilter::BuildForm() {
  BuildFilterForm(this);
  FindControls();
}

void CEditFilter::FindControls() {
  const auto fields = FieldControls();
  CFilterFormValues::Controls controls{};
  for (int row = 0; row < kFieldControlCount; ++row) {
    controls[size_t(row)] = Control(fields[row].id);
    const bool isCheck = qobject_cast<QCheckBox*>(controls[size_t(row)]) != nullptr;
    Q_ASSERT(isCheck == (fields[row].kind == ControlKind::Check));
  }
  for (int i = 0; i < kFilterAreaLabelCount; ++i) m_filterAreaLabels[i] = Control(Ctl::kFirstAreaLabel + i);
  // The filter buttons are one exclusive group, so the arrow keys move the
  // selection between them.
  auto* group = new QButtonGroup(this);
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
  m_values.Attach(controls, m_lowNote, m_highNote);
  m_learnLow = static_cast<QPushButton*>(Control(Ctl::kLearnLowNote));
  m_learnHigh = static_cast<QPushButton*>(Control(Ctl::kLearnHighNote));
}

void CEditFilter::ConnectControls() {
  const auto rows = FieldControls();
  for (int row = 0; row < kFieldControlCount; ++row) {
    if (rows[row].kind == ControlKind::Check) {
      connect(static_cast<QCheckBox*>(m_values.Control(row)), &QCheckBox::toggled, this,
              [this, row] { OnFieldChanged(row); });
    } else {
      connect(static_cast<QComboBox*>(m_values.Control(row)), &QComboBox::currentIndexChanged, this,
              [this, row] { OnFieldChanged(row); });
    }
  }
  connect(m_voiceList, &QComboBox::currentIndexChanged, this, &CEditFilter::OnVoiceChanged);
  connect(m_patchList, &QComboBox::currentIndexChanged, this, &CEditFilter::OnPatchSelected);
  for (int n = 0; n < 16; ++n) {
    connect(m_filterButtons[n], &QRadioButton::clicked, this, [this, n] { OnFilterButton(n); });
  }
  connect(qobject_cast<QPushButton*>(Control(Ctl::kPatchName)), &QPushButton::clicked, this,
          &CEditFilter::OnPatchName);
  connect(qobject_cast<QPushButton*>(Control(Ctl::kEffectPG)), &QPushButton::clicked, this,
          &CEditFilter::OnEffectPG);
  m_learning.Attach(this, m_lowNote, m_highNote, m_learnLow, m_learnHigh);
  connect(&m_learning, &CNoteLearning::PromptChanged, this, &CEditFilter::LearnPromptChanged);
}

void CEditFilter::EnableFilterControls() {
  const bool on = m_values.Field(FieldRow(Ctl::kFilterSwitch)) != 0;
  const auto rows = FieldControls();
  for (int row = 0; row < kFieldControlCount; ++row) {
    if (rows[row].filterArea) m_values.Control(row)->setEnabled(on);
  }
  m_voiceList->setEnabled(on);
  m_lowNote->setEnabled(on);
  m_highNote->setEnabled(on);
  m_learnLow->setEnabled(on);
  m_learnHigh->setEnabled(on);
  if (!on) StopLearning();
  for (QWidget* label : m_filterAreaLabels) label->setEnabled(on);
}

bool CEditFilter::eventFilter(QObject* watched, QEvent* event) {
  const bool isNote = watched == m_lowNote || watched == m_highNote;
  // The menus' accelerators (Ctrl+C, Ctrl+Insert) come before the text
  // field's own copy.
  if (isNote && event->type() == QEvent::ShortcutOverride) return true;
  return QWidget::eventFilter(watched, event);
}

// --- showing a patch and a filter --------------------------------------

void CEditFilter::CheckFilterButton(int filter) {
  // One exclusive group: checking the button unchecks the others. Tab
  // enters the group at the checked button only; the arrow keys walk it.
  {
    const QSignalBlocker blocker(m_filterButtons[filter]);
    m_filterButtons[filter]->setChecked(true);
  }
  for (int n = 0; n < 16; ++n) {
    const Qt::FocusPolicy policy = m_filterButtons[n]->focusPolicy();
    m_filterButtons[n]->setFocusPolicy(n == filter ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                   : Qt::FocusPolicy(policy & ~Qt::TabFocus));
  }
}

void CEditFilter::SelectFilter(int filter) {
  StopLearning();  // the limit to learn was the other filter's
  m_currentFilter = filter;
  CheckFilterButton(filter);
  m_values.Load(*m_pCurrentPatch, m_currentFilter);
  RefreshVoiceList(true);
  m_edits.FollowSolo(*m_pCurrentPatch, filter);
  m_values.Write();
  EnableFilterControls();
  ShowZones();
  emit CommandStateChanged();
}

void CEditFilter::ShowFirstPatch() {
  StopLearning();
  m_currentFilter = 0;
  m_currentPatchIndex = 0;
  m_pCurrentPatch = g_patchbank[0];
  g_currentPatch = 0;
  m_values.Load(*m_pCurrentPatch, m_currentFilter);
  RefreshVoiceList(false);
  LoadPatchLive();
  CheckFilterButton(0);
}

void CEditFilter::InitialUpdate(CKoruDoc& doc, uint32_t mainWindow, CWarningBox& warning) {
  if (!m_portsOpened) {
    m_portsOpened = 1;
    m_pDoc = &doc;
    g_filterViewWnd = m_window;
    m_engine.OpenPortsAtStartup(mainWindow, warning);
    m_engine.SetNotifyWindow(m_window);
    m_edits.EndSolo();
  }
  m_live.TakeNotifications();
  emit FormSizeChanged();
  ShowFirstPatch();
  FillPatchList(m_currentPatchIndex);
  m_values.Write();
  EnableFilterControls();
  emit CommandStateChanged();
}

void CEditFilter::SelectCurrentPatch(int index) {
  m_currentPatchIndex = index;
  m_pCurrentPatch = g_patchbank[index];
  g_currentPatch = index;
}

void CEditFilter::FillPatchList(int index) {
  {
    const QSignalBlocker blocker(m_patchList);
    m_patchList->clear();
    for (int patch = 0; patch < kPatches; ++patch) m_patchList->addItem(PatchNumberedText(patch));
    m_patchList->setCurrentIndex(index);
  }
  SelectCurrentPatch(index);
}

void CEditFilter::RefreshVoiceList(bool onlyIfChanged) {
  const int channel = m_values.Field(FieldRow(Ctl::kOutChannel));
  const int port = m_values.Field(FieldRow(Ctl::kOutPort));
  const QSignalBlocker blocker(m_voiceList);
  if (!onlyIfChanged || channel != m_voiceListChannel || port != m_voiceListPort) {
    m_voiceList->clear();
    for (const std::string& name : FillVoiceCombo(channel, port)) {
      m_voiceList->addItem(QString::fromStdString(name));
    }
    m_voiceListChannel = channel;
    m_voiceListPort = port;
  }
  m_voiceList->setCurrentIndex(m_values.VoiceIndex());
}

// --- edits -------------------------------------------------------------

// Every edit comes here, so the zone map shows it too.
void CEditFilter::MarkModified() {
  if (m_pDoc) m_pDoc->SetModifiedFlag();
  ShowZones();
}

void CEditFilter::OnFieldChanged(int row) {
  const FieldControl& control = FieldControls()[row];
  m_values.Read();
  if (const Action pre = PreActionOf(ActionOf(control.field))) (this->*pre)();
  if (!m_values.Store(row, *m_pCurrentPatch, m_currentFilter)) return;  // nothing chosen
  ApplyLiveAction(control.field);
  MarkModified();
}

void CEditFilter::OnVoiceChanged(int index) {
  m_values.Read();
  if (index < 0) return;
  m_values.StoreVoice(index, *m_pCurrentPatch, m_currentFilter);
  ApplyLiveAction(FilterField::Voice);
  MarkModified();
}

void CEditFilter::OnPatchSelected(int index) {
  if (index < 0) return;
  m_values.Read();
  SelectCurrentPatch(index);
  SelectFilter(m_currentFilter);
  LoadPatchLive();
}

void CEditFilter::OnFilterButton(int filter) { SelectFilter(filter); }

void CEditFilter::OnPatchName() {
  // A program change may make another patch current while the dialog is
  // open: the name belongs to the patch it was opened on. Cancel changes
  // nothing.
  const int index = m_currentPatchIndex;
  PatchRecord* patch = m_pCurrentPatch;
  QString name = PatchNameText(index);
  if (!RunPatchNameDialog(this, &name)) return;
  const QByteArray bytes = name.toLatin1().left(kPatchNameMax);
  std::fill(std::begin(patch->name), std::end(patch->name), '\0');
  std::copy(bytes.begin(), bytes.end(), patch->name);
  {
    const QSignalBlocker blocker(m_patchList);
    m_patchList->removeItem(index);
    m_patchList->insertItem(index, PatchNumberedText(index));
    m_patchList->setCurrentIndex(m_currentPatchIndex);
  }
  MarkModified();
}

void CEditFilter::OnEffectPG() {
  if (m_pDoc) RunEffectPGDialog(window(), *m_pDoc, m_engine, m_pCurrentPatch, &m_hEffectDialog);
  m_hEffectDialog = 0;
}

// --- live actions of the fields ------------------------------------------

CEditFilter::Action CEditFilter::PreActionOf(FilterLiveAction action) {
  switch (action) {
    case FilterLiveAction::FilterSwitch:
      return &CEditFilter::EnableFilterControls;
    case FilterLiveAction::OutChannel:
    case FilterLiveAction::OutPort:
      return &CEditFilter::RefreshVoiceListIfChanged;
    default:
      return nullptr;
  }
}

void CEditFilter::ApplyLiveAction(FilterField field) {
  m_edits.ApplyField(*m_pCurrentPatch, m_currentFilter, field);
}

// --- the keyboard zone map ----------------------------------------------

void CEditFilter::CreateZoneMap() {
  m_zones.Create(this, qobject_cast<QComboBox*>(Control(Ctl::kOutPort)));
  CZoneMap* map = m_zones.Map();
  connect(map, &CZoneMap::FilterClicked, this, &CEditFilter::OnZoneClicked);
  connect(map, &CZoneMap::LimitDragged, this, &CEditFilter::OnZoneLimitDragged);
  connect(map, &CZoneMap::DragEnded, this, &CEditFilter::OnZoneDragEnded);
  connect(map, &CZoneMap::KeyPressed, this, &CEditFilter::OnZoneKeyPressed);
  connect(&m_zones, &CEditorZones::PortWarningChanged, this, &CEditFilter::PortWarningChanged);
}

void CEditFilter::ShowZones() { m_zones.Show(*m_pCurrentPatch, m_currentPatchIndex, m_currentFilter); }

QString CEditFilter::PortWarning() const {
  return m_zones.PortWarning(*m_pCurrentPatch, m_currentPatchIndex);
}

void CEditFilter::OnZoneClicked(int filter) {
  if (filter != m_currentFilter) SelectFilter(filter);
}

// As a learned note: the note field shows it, the live table has it at
// once and the patchbank is modified.
void CEditFilter::OnZoneLimitDragged(int filter, bool high, int key) {
  if (filter < 0 || filter >= kFilters || key < 0 || key > 127) return;
  if (filter != m_currentFilter) SelectFilter(filter);
  // One drag is one step of the edit history, however many keys it passes.
  if (m_pDoc) m_pDoc->BeginEditGroup();
  (high ? m_pCurrentPatch->highNote : m_pCurrentPatch->lowNote)[filter] = uint8_t(key);
  m_values.LoadNotes(*m_pCurrentPatch, m_currentFilter);
  m_values.Write();
  ApplyLiveAction(high ? FilterField::HighNote : FilterField::LowNote);
  MarkModified();
}

void CEditFilter::OnZoneDragEnded() {
  if (m_pDoc) m_pDoc->EndEditGroup();
}

// A key clicked plays as the keyboard would, on the input channel of the
// filter being edited (a keyboard that plays this filter sends there).
void CEditFilter::OnZoneKeyPressed(int key, int velocity) {
  m_zones.PressKey(key, velocity, m_pCurrentPatch->inChannel[m_currentFilter]);
}

// --- making the current patch live ---------------------------------------

void CEditFilter::LoadPatchLive() {
  m_edits.LoadPatch(*m_pCurrentPatch, m_currentPatchIndex);
  ShowZones();
  emit CommandStateChanged();
}

// --- remote control and the quick commands -------------------------------

void CEditFilter::OnViewMessage(uint32_t id, uintptr_t, intptr_t) {
  if (id == WM_PATCHLIST_CHANGED) FillPatchList(m_currentPatchIndex);
  if (id == WM_VOICENAMES_CHANGED) RefreshVoiceList(false);
}

// A program change or a playlist step: the form shows the patch with the
// same filter (soloed first while solo is on), an open Effect Program Change
// dialog hears of it, then the live control makes the patch live.
void CEditFilter::BeforePatchLive(int patch) {
  {
    const QSignalBlocker blocker(m_patchList);
    m_patchList->setCurrentIndex(patch);
  }
  SelectCurrentPatch(patch);
  SelectFilter(m_currentFilter);
  if (m_hEffectDialog != 0) {
    PostMessage(m_hEffectDialog, WM_EFFECT_PATCH_CHANGED, 0, reinterpret_cast<intptr_t>(m_pCurrentPatch));
  }
}

// Making a patch live ends solo mode.
void CEditFilter::AfterPatchLive() {
  m_edits.PatchMadeLive(g_currentPatch);
  emit CommandStateChanged();
}

// The stage view shows the new position also when the entry was empty.
void CEditFilter::AfterPlaylistStep() { emit CommandStateChanged(); }

void CEditFilter::OnLearnNote(int note) {
  const int f = m_currentFilter;
  if (m_learning.Target() == 1) {
    m_pCurrentPatch->lowNote[f] = uint8_t(note);
  } else if (m_learning.Target() == 2) {
    m_pCurrentPatch->highNote[f] = uint8_t(note);
  } else {
    return;
  }
  m_values.LoadNotes(*m_pCurrentPatch, m_currentFilter);
  m_values.Write();
  m_edits.SetKeyRange(*m_pCurrentPatch, f);
  MarkModified();
  StopLearning();  // one key; the keyboard plays again
}

void CEditFilter::OnPanic() { m_live.Panic(); }

void CEditFilter::OnPlaylistIncrement() { m_live.StepPlaylist(+1); }

void CEditFilter::OnPlaylistDecrement() { m_live.StepPlaylist(-1); }

void CEditFilter::OnCopyFilter() {
  m_pCopySourcePatch = g_patchbank[m_currentPatchIndex];
  m_copySourceFilter = m_currentFilter;
  emit CommandStateChanged();
}

void CEditFilter::OnPasteFilter() {
  if (m_copySourceFilter == -1 || m_pCopySourcePatch == nullptr) return;
  CopyFilterFields(*m_pCopySourcePatch, m_copySourceFilter, *m_pCurrentPatch, m_currentFilter);
  SelectFilter(m_currentFilter);
  m_edits.UpdateFilter(*m_pCurrentPatch, m_currentFilter);
  MarkModified();
}

void CEditFilter::OnResetNotes() {
  const int f = m_currentFilter;
  m_pCurrentPatch->lowNote[f] = 0;
  m_pCurrentPatch->highNote[f] = 127;
  m_values.LoadNotes(*m_pCurrentPatch, m_currentFilter);
  m_edits.SetKeyRange(*m_pCurrentPatch, f);
  m_values.Write();
  ShowZones();
  // Unlike the other edits, the reset leaves the modified flag alone; it can
  // be undone all the same.
  if (m_pDoc) m_pDoc->RecordEdit();
}

void CEditFilter::OnSolo() {
  m_edits.ToggleSolo(*m_pCurrentPatch, m_currentFilter);
  emit CommandStateChanged();
}

void CEditFilter::OnDecrementFilter() {
  if (m_currentFilter > 0) SelectFilter(m_currentFilter - 1);
}

void CEditFilter::OnIncrementFilter() {
  if (m_currentFilter < kFilters - 1) SelectFilter(m_currentFilter + 1);
}

void CEditFilter::OnRefreshPatch() { m_edits.Refresh(*m_pCurrentPatch); }

// --- undo and redo ---------------------------------------------------------

void CEditFilter::OnUndo() {
  if (m_pDoc) ShowHistoryStep(m_pDoc->Undo(), true);
}

void CEditFilter::OnRedo() {
  if (m_pDoc) ShowHistoryStep(m_pDoc->Redo(), false);
}

// The step is heard at once, as its edit was: on the live patch its change
// reaches the live table and the outputs field by field. A step on one other
// patch shows that patch, made live as when it is chosen in the patch list,
// so the user sees and hears what came back.
void CEditFilter::ShowHistoryStep(const CEditHistory::Step* step, bool undone) {
  if (!step || step->empty()) return;
  const CEditHistory::Change* onCurrent = nullptr;
  for (const CEditHistory::Change& change : *step)
    if (change.patch == m_currentPatchIndex) onCurrent = &change;
  const CEditHistory::Change& shown = onCurrent ? *onCurrent : step->front();
  const PatchRecord& was = undone ? shown.after : shown.before;
  const PatchRecord& now = undone ? shown.before : shown.after;
  const int filter = FirstChangedFilter(was, now);
  const bool otherPatch = !onCurrent && step->size() == 1;
  FillPatchList(otherPatch ? shown.patch : m_currentPatchIndex);  // the names too
  SelectFilter(filter >= 0 ? filter : m_currentFilter);
  if (otherPatch) {
    LoadPatchLive();
  } else if (onCurrent) {
    m_edits.ApplyChange(was, now, m_currentFilter);
  }
  ShowZones();
  emit CommandStateChanged();
}
