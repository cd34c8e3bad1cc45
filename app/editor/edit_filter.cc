// SPDX-License-Identifier: GPL-3.0-or-later
// The filter editor: showing a patch and a filter through the form, the
// common pattern of an edit (the form writes the field, the live edit, the
// modified flag), what it shows of the remote control, its quick commands
// and its undo and redo.
#include "edit_filter.h"

#include <QByteArray>
#include <QComboBox>

#include "dialogs.h"
#include "edit_filter_history.h"
#include "edit_filter_messages.h"
#include "editor_state.h"
#include "filter_copy.h"
#include "form_mnemonics.h"
#include "koru_doc.h"
#include "live_patch.h"
#include "midi_engine.h"
#include "patch_text.h"
#include "patchbank.h"
#include "zone_map.h"

CEditFilter::CEditFilter(CMidiEngine& engine, QWidget* parent)
    : QWidget(parent),
      m_engine(engine),
      m_live(engine, this),
      m_form(this),
      m_edits(engine),
      m_learning(engine),
      m_zones(engine, engine) {
  setObjectName(QStringLiteral("id%1").arg(Ctl::kForm));
  setAutoFillBackground(true);
  m_pCurrentPatch = g_patchbank[0];
  CreateZoneMap();
  ConnectParts();
  new CFormMnemonics(this);
  ShowFirstPatch();
}

// The map's last release comes from here (the zones' screen keys), not from
// the map going with its parent.
CEditFilter::~CEditFilter() { m_zones.Map()->disconnect(this); }

void CEditFilter::ConnectParts() {
  connect(&m_form, &CFilterForm::FieldEdited, this, &CEditFilter::OnFieldEdited);
  connect(&m_form, &CFilterForm::VoiceChosen, this, &CEditFilter::OnVoiceChosen);
  connect(&m_form, &CFilterForm::PatchChosen, this, &CEditFilter::OnPatchChosen);
  connect(&m_form, &CFilterForm::FilterClicked, this, &CEditFilter::SelectFilter);
  connect(&m_form, &CFilterForm::PatchNameClicked, this, &CEditFilter::OnPatchName);
  connect(&m_form, &CFilterForm::EffectPGClicked, this, &CEditFilter::OnEffectPG);
  const CFilterForm::NoteControls notes = m_form.Notes();
  m_learning.Attach(this, notes.low, notes.high, notes.learnLow, notes.learnHigh);
  connect(&m_learning, &CNoteLearning::PromptChanged, this, &CEditFilter::LearnPromptChanged);
}

void CEditFilter::EnableFilterControls() {
  if (!m_form.EnableFilterControls()) StopLearning();
}

// --- showing a patch and a filter --------------------------------------

void CEditFilter::SelectFilter(int filter) {
  StopLearning();  // the limit to learn was the other filter's
  m_currentFilter = filter;
  m_form.ShowFilter(*m_pCurrentPatch, filter);
  m_edits.FollowSolo(*m_pCurrentPatch, filter);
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
  m_form.Load(*m_pCurrentPatch, m_currentFilter);
  m_form.RefreshVoiceList(false);
  LoadPatchLive();
  m_form.CheckFilterButton(0);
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
  m_form.Write();
  EnableFilterControls();
  emit CommandStateChanged();
}

void CEditFilter::SelectCurrentPatch(int index) {
  m_currentPatchIndex = index;
  m_pCurrentPatch = g_patchbank[index];
  g_currentPatch = index;
}

void CEditFilter::FillPatchList(int index) {
  m_form.FillPatchList(index);
  SelectCurrentPatch(index);
}

// --- edits -------------------------------------------------------------

// Every edit comes here, so the zone map shows it too.
void CEditFilter::MarkModified() {
  if (m_pDoc) m_pDoc->SetModifiedFlag();
  ShowZones();
}

// The form has read its controls.
void CEditFilter::OnFieldEdited(int row) {
  const FieldControl& control = FieldControls()[row];
  if (const Action pre = PreActionOf(ActionOf(control.field))) (this->*pre)();
  if (!m_form.Store(row, *m_pCurrentPatch, m_currentFilter)) return;  // nothing chosen
  ApplyLiveAction(control.field);
  MarkModified();
}

void CEditFilter::OnVoiceChosen(int index) {
  m_form.StoreVoice(index, *m_pCurrentPatch, m_currentFilter);
  ApplyLiveAction(FilterField::Voice);
  MarkModified();
}

void CEditFilter::OnPatchChosen(int index) {
  SelectCurrentPatch(index);
  SelectFilter(m_currentFilter);
  LoadPatchLive();
}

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
  m_form.RenamePatch(index, m_currentPatchIndex);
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
  m_form.LoadNotes(*m_pCurrentPatch, m_currentFilter);
  m_form.Write();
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
  if (id == WM_VOICENAMES_CHANGED) m_form.RefreshVoiceList(false);
}

// A program change or a playlist step: the form shows the patch with the
// same filter (soloed first while solo is on), an open Effect Program Change
// dialog hears of it, then the live control makes the patch live.
void CEditFilter::BeforePatchLive(int patch) {
  m_form.ShowPatchIndex(patch);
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
  m_form.LoadNotes(*m_pCurrentPatch, m_currentFilter);
  m_form.Write();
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
  m_form.LoadNotes(*m_pCurrentPatch, m_currentFilter);
  m_edits.SetKeyRange(*m_pCurrentPatch, f);
  m_form.Write();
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
