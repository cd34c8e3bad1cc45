// Remote control and live actions of the filter editor: the notifications
// of the input callback and of the document, and the quick commands used
// while playing (copy and paste a filter, reset the key range, solo, step
// through the filters and the playlist, refresh the patch).
#include "edit_filter.h"

#include "config.h"
#include "filter_copy.h"
#include "edit_filter_messages.h"
#include "koru_doc.h"
#include "live_patch.h"
#include "midi_engine.h"
#include "midi_input_handler.h"
#include "patchbank.h"
#include "playlist.h"

#include <QComboBox>
#include <QSignalBlocker>

void CEditFilter::OnWindowMessage(uint32_t id, uintptr_t wParam, intptr_t) {
  switch (id) {
    case UM_PROGRAM_CHANGE:
      OnSelectPatch(int(wParam));
      break;
    case UM_LEARN_NOTE:
      OnLearnNote(int(wParam));
      break;
    case UM_PANIC:
      OnPanic();
      break;
    case UM_INCREMENT:
      OnPlaylistIncrement();
      break;
    case UM_DECREMENT:
      OnPlaylistDecrement();
      break;
    case WM_PATCHLIST_CHANGED:
      FillPatchList(m_currentPatchIndex);
      break;
    case WM_VOICENAMES_CHANGED:
      RefreshVoiceList(false);
      break;
    default:
      break;
  }
}

void CEditFilter::OnSelectPatch(int patch) {
  // The callback posts only data bytes and the playlist only patch indexes;
  // anything else is not a patch.
  if (patch < 0 || patch >= kPatches) return;
  {
    const QSignalBlocker blocker(m_patchList);
    m_patchList->setCurrentIndex(patch);
  }
  SelectCurrentPatch(patch);
  SelectFilter(m_currentFilter);
  if (m_hEffectDialog != 0) {
    PostMessage(m_hEffectDialog, WM_EFFECT_PATCH_CHANGED, 0, reinterpret_cast<intptr_t>(m_pCurrentPatch));
  }
  LoadPatchLive();
}

void CEditFilter::OnLearnNote(int note) {
  const int f = m_currentFilter;
  if (m_learnTarget == 1) {
    m_pCurrentPatch->lowNote[f] = uint8_t(note);
  } else if (m_learnTarget == 2) {
    m_pCurrentPatch->highNote[f] = uint8_t(note);
  } else {
    return;
  }
  UpdateNoteTexts();
  WriteControls();
  m_engine.SetKeyRange(f, m_pCurrentPatch->lowNote[f], m_pCurrentPatch->highNote[f],
                       m_pCurrentPatch->noteShift[f]);
  MarkModified();
}

void CEditFilter::OnPanic() { m_engine.PanicAll(g_panicWithNotes); }

void CEditFilter::StepPlaylist(int direction) {
  if (g_playlistCount < 1) return;
  // The count can exceed the stored entries after the playlist dialog; keep
  // the position inside the table all the same.
  const int count = std::min<int>(g_playlistCount, kPlaylistSize);
  if (direction > 0) {
    g_playlistPos = g_playlistPos < count - 1 ? g_playlistPos + 1 : 0;
  } else {
    g_playlistPos = g_playlistPos > 0 ? g_playlistPos - 1 : count - 1;
  }
  const int entry = g_playlist[g_playlistPos];
  if (entry >= 0) PostMessage(m_window, UM_PROGRAM_CHANGE, uintptr_t(entry), 0);
}

void CEditFilter::OnPlaylistIncrement() { StepPlaylist(+1); }

void CEditFilter::OnPlaylistDecrement() { StepPlaylist(-1); }

void CEditFilter::OnCopyFilter() {
  m_pCopySourcePatch = g_patchbank[m_currentPatchIndex];
  m_copySourceFilter = m_currentFilter;
  emit CommandStateChanged();
}

void CEditFilter::OnPasteFilter() {
  if (m_copySourceFilter == -1 || m_pCopySourcePatch == nullptr) return;
  CopyFilterFields(*m_pCopySourcePatch, m_copySourceFilter, *m_pCurrentPatch, m_currentFilter);
  SelectFilter(m_currentFilter);
  UpdateFilterLive(m_currentFilter);
  MarkModified();
}

void CEditFilter::OnResetNotes() {
  const int f = m_currentFilter;
  m_pCurrentPatch->lowNote[f] = 0;
  m_pCurrentPatch->highNote[f] = 127;
  UpdateNoteTexts();
  m_engine.SetKeyRange(f, 0, 127, m_pCurrentPatch->noteShift[f]);
  WriteControls();
  // Unlike the other edits, the reset leaves the modified flag alone.
}

void CEditFilter::OnSolo() {
  if (m_soloOn) {
    m_soloOn = 0;
    ReloadAllFilters();
  } else {
    m_soloOn = 1;
    SoloCurrentFilter();
  }
  emit CommandStateChanged();
}

void CEditFilter::SoloCurrentFilter() {
  for (int f = 0; f < kFilters; ++f) {
    if (f != m_currentFilter && m_pCurrentPatch->filterOn[f]) m_engine.FreeSlot(f);
  }
  SetFilterLiveFields(m_currentFilter);
  RebuildControllerRemaps(m_currentFilter);
}

void CEditFilter::ReloadAllFilters() {
  for (int f = 0; f < kFilters; ++f) {
    SetFilterLiveFields(f);
    RebuildControllerRemaps(f);
  }
}

void CEditFilter::OnDecrementFilter() {
  if (m_currentFilter > 0) SelectFilter(m_currentFilter - 1);
}

void CEditFilter::OnIncrementFilter() {
  if (m_currentFilter < kFilters - 1) SelectFilter(m_currentFilter + 1);
}

void CEditFilter::OnRefreshPatch() { SendRefreshPatch(m_engine, *m_pCurrentPatch); }
