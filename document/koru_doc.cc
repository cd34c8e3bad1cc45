// SPDX-License-Identifier: GPL-3.0-or-later
#include "koru_doc.h"

#include <filesystem>

#include "config.h"
#include "editor_state.h"
#include "file_names.h"
#include "midi_engine.h"
#include "patch_list.h"
#include "patchbank.h"
#include "patchbank_file.h"
#include "playlist.h"
#include "window_messages.h"

namespace {

// The full path the framework keeps for a document, and the title it shows.
std::string FullPath(const std::string& path) {
  // The error_code overload reports a failure instead of throwing, and the path is then kept as
  // given. Normalising works on the text alone: "/a/b/../x.pbk" becomes "/a/x.pbk".
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

std::string FileTitle(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

std::string DefaultPatchbankPath() {
  const std::string found = FindFileIgnoringCase(kDefaultPatchbank);
  return found.empty() ? kDefaultPatchbank : found;
}

CKoruDoc::CKoruDoc(CMidiEngine& engine, const CPrivateProfile& profile, CDocShell* shell,
                   std::string configPath)
    : m_engine(engine), m_shell(shell), m_configPath(std::move(configPath)) {
  if (m_shell) m_shell->BeginWaitCursor();
  m_valid = AllocPatchbank();
  g_routes.fill(ControllerRoute{});
  InitAllPatches();
  ClearConfig();
  if (!ReadConfig(profile, m_configPath)) ShowMessage(kVoiceNamesNoMemoryText);
  // Routers count from 1 and g_routes from 0, so router 2 takes g_routes[1]. This runs after
  // ReadConfig, so that the engine gets the stored routes and not the zeroed ones.
  for (int router = 1; router <= 2; ++router) {
    const ControllerRoute& r = g_routes[router - 1];
    m_engine.SetControllerRouter(router, r.on, r.controller, r.inChannel, r.outChannel, r.outPort);
  }
  EmptyPlaylist();
  // Comes after InitAllPatches, so that the initialised records are the starting point and undo
  // cannot go behind them.
  m_history.Reset();
  if (m_shell) m_shell->EndWaitCursor();
}

CKoruDoc::~CKoruDoc() {
  FreePatchbank();
  FreeVoiceNames();
  if (!m_closed) SaveConfig();
}

bool CKoruDoc::Close() {
  m_closed = true;
  // Forgets an earlier failure, so that SaveConfig shows its message again if this last save fails
  // too.
  m_configFailureShown = false;
  return SaveConfig();
}

bool CKoruDoc::OnNewPatchbank() {
  if (!m_valid) return false;
  InitAllPatches();
  m_pathName.clear();
  m_title = kNewPatchbankTitle;
  SetModifiedFlag(false);
  // Clearing the flag has just committed the re-initialised records as a step; the reset drops it,
  // so New cannot be undone.
  ClearHistory();
  return true;
}

FileError CKoruDoc::OnOpenPatchbank(const std::string& path) {
  const FileError error = TransferRecords(path, Transfer::kLoad);
  if (error == FileError::kNone) {
    // TakePath commits the loaded records as a step through SetModifiedFlag, so the history is
    // cleared after it, not before. A failed load skips both and keeps path, flag and history.
    TakePath(path);
    ClearHistory();
  }
  return error;
}

FileError CKoruDoc::OnSavePatchbank(const std::string& path) {
  const FileError error = TransferRecords(path, Transfer::kStore);
  // Unlike Open, a save keeps the steps: undo can go back past it, and only the saved mark moves.
  if (error == FileError::kNone) TakePath(path);
  return error;
}

FileError CKoruDoc::TransferRecords(const std::string& path, Transfer direction) {
  if (direction == Transfer::kLoad)
    return m_valid ? ReadPatchbankFile(path, g_patchbank) : FileError::kOpenFailed;
  return m_valid ? WritePatchbankFile(path, g_patchbank) : FileError::kSaveFailed;
}

void CKoruDoc::TakePath(const std::string& path) {
  m_pathName = FullPath(path);
  m_title = FileTitle(m_pathName);
  SetModifiedFlag(false);
}

void CKoruDoc::SetModifiedFlag(bool modified) {
  // Commit must come before MarkSaved, which stores the number of done steps. With 3 steps done
  // and one edit pending, the commit makes it 4 and 4 is marked; the other way round, the saved
  // records would count as changed.
  m_history.Commit();
  if (!modified) m_history.MarkSaved();
  // Told before the early return below, because a second edit adds a step although the flag is
  // already set.
  if (m_shell) m_shell->HistoryChanged();
  if (m_modified == modified) return;
  m_modified = modified;
  if (m_shell) m_shell->ModifiedChanged(modified);
}

void CKoruDoc::RecordEdit() {
  m_history.Commit();
  if (m_shell) m_shell->HistoryChanged();
}

void CKoruDoc::ClearHistory() {
  m_history.Reset();
  if (m_shell) m_shell->HistoryChanged();
}

const CEditHistory::Step* CKoruDoc::Undo() {
  const CEditHistory::Step* step = m_history.Undo();
  // With the save at step 2 and 3 steps done, one undo returns to 2 and clears the flag; another
  // leads to 1 and sets it again.
  if (step) SetModifiedFlag(!m_history.AtSavedState());
  return step;
}

const CEditHistory::Step* CKoruDoc::Redo() {
  const CEditHistory::Step* step = m_history.Redo();
  if (step) SetModifiedFlag(!m_history.AtSavedState());
  return step;
}

std::string CKoruDoc::SaveQuestionText() const {
  return "Save changes to " + (m_pathName.empty() ? m_title : m_pathName) + "?";
}

std::string CKoruDoc::ProposedSaveName() const { return m_pathName.empty() ? kDefaultPatchbank : m_pathName; }

void CKoruDoc::OnCopyPatch() {
  int copied = 0;
  if (m_shell) m_shell->RunCopyPatchDialog(copied);
  if (copied == 0) return;
  // Also commits the copied patch to the history, so the copy can be undone.
  SetModifiedFlag();
  Post(WM_PATCHLIST_CHANGED);
}

void CKoruDoc::OnVoiceNames() {
  int changed = 0;
  if (m_shell) m_shell->RunVoiceNamesDialog(*this, changed);
  if (changed == 0) return;
  // These settings live in koru.cfg and not in the patchbank, so the modified flag stays as it is.
  // SaveConfig reports a failure itself.
  SaveConfig();
  Post(WM_VOICENAMES_CHANGED);
}

void CKoruDoc::OnPanic() { m_engine.PanicAll(g_panicWithNotes); }

void CKoruDoc::OnCreatePatchList() {
  if (!m_shell || !m_valid) return;
  const std::string path = m_shell->AskPatchListPath();
  if (path.empty()) return;
  if (WritePatchList(path, m_pathName, g_patchbank) != FileError::kNone) ShowMessage(kPatchListErrorText);
}

bool CKoruDoc::SaveConfig() {
  const bool saved = WriteConfig(m_configPath);
  // One message per run of failures: the user knows, and is not asked again
  // after every later change.
  if (!saved && !m_configFailureShown) ShowMessage(kConfigWriteFailedText);
  // A success arms the message again: for the results fail, fail, success, fail, it appears at the
  // first and the last.
  m_configFailureShown = !saved;
  return saved;
}

void CKoruDoc::Post(uint32_t message) const {
  // Without a view there is nobody to notify, and the message is dropped, not kept for later.
  if (g_filterViewWnd != 0) PostMessage(g_filterViewWnd, message, 0, 0);
}

void CKoruDoc::ShowMessage(const std::string& text) const {
  if (m_shell) m_shell->ShowMessage(text);
}
