// SPDX-License-Identifier: GPL-3.0-or-later
// Remote control and live actions of the filter editor: what it shows of
// the notifications of the input callback (the live control acts on them)
// and of the document, and the quick commands used while playing (copy and
// paste a filter, reset the key range, solo, step through the filters and
// the playlist, refresh the patch).
#include "edit_filter.h"

#include "edit_filter_messages.h"
#include "editor_state.h"
#include "filter_copy.h"
#include "koru_doc.h"
#include "midi_engine.h"
#include "patchbank.h"

#include <QComboBox>
#include <QSignalBlocker>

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
  UpdateNoteTexts();
  WriteControls();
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
  UpdateNoteTexts();
  m_edits.SetKeyRange(*m_pCurrentPatch, f);
  WriteControls();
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
