// SPDX-License-Identifier: GPL-3.0-or-later
// The filter editor: the form that fills the main window. It shows one patch
// and one filter of it; every change in a control is written into the patch
// record at once, marks the patchbank modified and reaches the live patch
// table or the outputs at once. It holds the current patch (the live one)
// and the current filter, and it is the window to which the input callback
// and the document post their notifications. Its parts do one job each:
// the form (CFilterForm: its controls <-> the record), the live edits
// (CFilterLiveEdits), note learning (CNoteLearning), the zone map
// (CEditorZones) and the remote control (CLiveControl); it only passes
// between them. UI thread only.
#pragma once

#include <bitset>
#include <cstdint>

#include <QString>
#include <QWidget>

#include "edit_history.h"
#include "editor_zones.h"
#include "filter_form.h"
#include "filter_live_edits.h"
#include "live_control.h"
#include "note_learning.h"

class CKoruDoc;
class CMidiEngine;
class CWarningBox;
class CZoneMap;
struct PatchRecord;
enum class FilterLiveAction;

class CEditFilter : public QWidget, public CLiveView {
  Q_OBJECT

 public:
  // Builds the form; the members take their start values and patch 1 is
  // made live in the table (no port is open yet, so nothing is heard).
  CEditFilter(CMidiEngine& engine, QWidget* parent = nullptr);
  ~CEditFilter() override;

  // Run after the view is created and after every File New and File Open.
  // The first time it also opens the ports recorded in the profile.
  // 'mainWindow' and 'warning' serve the first time only: the window that
  // gets the callback's posts while the ports open, and the box that warns
  // when no port could be opened.
  void InitialUpdate(CKoruDoc& doc, uint32_t mainWindow, CWarningBox& warning);

  // Shows a filter of the current patch.
  void SelectFilter(int filter);
  // The patch list filled again, patch 'index' chosen and current.
  void FillPatchList(int index);

  // Makes the current patch live.
  void LoadPatchLive();

  // Commands of the editor (Edit and Midi menus).
  void OnCopyFilter();
  void OnPasteFilter();
  void OnResetNotes();
  void OnSolo();
  void OnDecrementFilter();
  void OnIncrementFilter();
  void OnPlaylistIncrement();
  void OnPlaylistDecrement();
  void OnRefreshPatch();
  void OnPanic();
  // Undo and redo of the patchbank's edits: the
  // records go back, the editor shows them and the live patch sounds as
  // the edit made it sound.
  void OnUndo();
  void OnRedo();

  // Enable rules and shown states of those commands.
  bool CanPasteFilter() const { return m_copySourceFilter != -1; }
  bool CanDecrementFilter() const { return m_currentFilter != 0; }
  bool CanIncrementFilter() const { return m_currentFilter != 15; }
  bool IsSoloOn() const { return m_edits.SoloOn(); }

  int CurrentPatchIndex() const { return m_currentPatchIndex; }
  // The patch that is live now: outputs that come back get its sends.
  const PatchRecord* CurrentPatch() const { return m_pCurrentPatch; }
  // The patch last made live (the editor may show another one).
  int LivePatchIndex() const { return m_edits.LivePatchIndex(); }
  int CurrentFilter() const { return m_currentFilter; }
  // Note learning: 1 the low limit, 2 the high limit, 0 none. It starts
  // only from a learn button or its shortcut (Ctrl+Shift+L low,
  // Ctrl+Shift+H high), takes the next key played and ends; Escape, the
  // button again, another filter or patch end it without a note.
  int LearnTarget() const { return m_learning.Target(); }
  void StartLearning(int target) { m_learning.Start(target); }
  void StopLearning() { m_learning.Stop(); }
  uint32_t WindowId() const { return m_window; }
  uint32_t EffectDialogWindow() const { return m_hEffectDialog; }

  // Window messages posted by the input callback, the document and the view;
  // the remote-control ones are the live control's.
  void OnWindowMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) {
    m_live.OnWindowMessage(id, wParam, lParam);
  }

  // The form's control with a given resource id, or null.
  QWidget* Control(int id) const { return m_form.Control(id); }
  // The keyboard zone map under the form.
  CZoneMap* ZoneMap() const { return m_zones.Map(); }
  // The keys played on the inputs light up on the zone map; when messages
  // were lost, none is known to be held.
  void ShowPlayedKeys(const std::bitset<128>& keys) { m_zones.ShowPlayedKeys(keys); }
  // The zone map and the "Out port" field mark the ports that are not open
  // again (after the ports or their connections changed).
  void RefreshPortStates() { ShowZones(); }
  // "Patch N sends to port P, which is not open" for the lowest such port
  // that the live patch sends to (its filters that are on, its effect
  // program changes); empty when every one is open. The "Out port" list
  // marks the ports that are not open for any filter being edited.
  QString PortWarning() const;

 signals:
  // The state that the enable rules and the solo indicator read changed.
  void CommandStateChanged();
  // The main frame should fit its client area to the form again.
  void FormSizeChanged();
  // Note learning started (what to play) or ended (empty).
  void LearnPromptChanged(const QString& prompt);
  // PortWarning() changed.
  void PortWarningChanged(const QString& warning);

 private:
  void ConnectParts();
  void ShowFirstPatch();
  void SelectCurrentPatch(int index);
  // The filter area as the switch says; learning stops with the filter off.
  void EnableFilterControls();
  void MarkModified();

  // The form's edits.
  void OnFieldEdited(int row);
  void OnVoiceChosen(int index);
  void OnPatchChosen(int index);
  void OnPatchName();
  void OnEffectPG();

  // Live action of a field of the current filter (filter_fields.h), and
  // what the form does before it.
  void ApplyLiveAction(FilterField field);
  void RefreshVoiceListIfChanged() { m_form.RefreshVoiceList(true); }
  using Action = void (CEditFilter::*)();
  static Action PreActionOf(FilterLiveAction action);

  // Remote control (CLiveView): what the editor shows of the live actions.
  void BeforePatchLive(int patch) override;
  void AfterPatchLive() override;
  void AfterPlaylistStep() override;
  void OnLearnNote(int note) override;
  void OnViewMessage(uint32_t id, uintptr_t wParam, intptr_t lParam) override;

  // Shows an undone or redone step and makes it heard.
  void ShowHistoryStep(const CEditHistory::Step* step, bool undone);

  // The keyboard zone map.
  void CreateZoneMap();
  void ShowZones();
  void OnZoneClicked(int filter);
  void OnZoneLimitDragged(int filter, bool high, int key);
  void OnZoneDragEnded();
  void OnZoneKeyPressed(int key, int velocity);

  CMidiEngine& m_engine;
  CKoruDoc* m_pDoc = nullptr;
  CLiveControl m_live;
  CFilterForm m_form;
  CFilterLiveEdits m_edits;
  CNoteLearning m_learning;
  uint32_t m_window = m_live.Window();

  int m_currentPatchIndex = 0;
  PatchRecord* m_pCurrentPatch = nullptr;
  int m_currentFilter = 0;
  PatchRecord* m_pCopySourcePatch = nullptr;
  int m_copySourceFilter = -1;
  int m_portsOpened = 0;
  uint32_t m_hEffectDialog = 0;
  CEditorZones m_zones;
};
