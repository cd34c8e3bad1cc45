// SPDX-License-Identifier: GPL-3.0-or-later
// The patchbank document: sets up and tears down the shared storage (the 128
// patch records, the koru.cfg tables and voice names, the playlist), loads and
// saves patchbank files, and carries the four document commands. There is one
// document for the whole run; New and Open reuse it and its records.
//
// Everything here runs on the user-interface thread. The Qt shell owns the
// framework part: the New/Open/Save/Save As commands, the save question, the
// file dialogs, message boxes and the recent-file list. It calls the
// operations below and shows FileErrorText of their result.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "edit_history.h"
#include "editor_state.h"
#include "file_error.h"
#include "patch_record.h"

class CMidiEngine;
class CPrivateProfile;
class CKoruDoc;

// Notifications posted to g_filterViewWnd (wParam 0, lParam 0).
inline constexpr uint32_t WM_PATCHLIST_CHANGED = 0x414;   // after Copy Patch
inline constexpr uint32_t WM_VOICENAMES_CHANGED = 0x417;  // after a voice-name change

// Window title, title of a new patchbank, file dialog filter, extension and
// the patchbank opened when the recent-file list names none.
inline constexpr const char* kMainTitle = "Koru  Master Keyboard Controller";
inline constexpr const char* kNewPatchbankTitle = "KORU";
inline constexpr const char* kFileFilterName = "Koru Files (*.pbk)";
inline constexpr const char* kPatchbankExtension = ".pbk";
inline constexpr const char* kDefaultPatchbank = "KORU.PBK";

// The patchbank the start-up opens when neither the command line nor the
// recent-file list names one: KORU.PBK in the current folder, whatever the
// case of its name (a bank saved as koru.pbk comes back). kDefaultPatchbank
// when there is none, so the message names the file looked for.
std::string DefaultPatchbankPath();

// Patch list export: save dialog settings and the export's failure message.
inline constexpr const char* kPatchListProposedName = "KORU";
inline constexpr const char* kPatchListDefaultExtension = "txt";
inline constexpr const char* kPatchListFilter = "Plane text (*.txt) | *.txt | All Files (*.*) | *.* ||";
inline constexpr const char* kPatchListErrorText = "Error:\n can not create Patch List File !";

// What the document needs of the windowed shell. The default of every
// operation does nothing, so tests override only what they look at.
class CDocShell {
 public:
  virtual ~CDocShell() = default;
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
  // A message box with an OK button.
  virtual void ShowMessage(const std::string& text) { (void)text; }
  // Runs the Copy Patch dialog modally on g_patchbank and g_currentPatch; it
  // sets 'copied' to 1 when it copied a patch.
  virtual void RunCopyPatchDialog(int& copied) { (void)copied; }
  // Runs the Voice Names / Panic dialog modally; it sets 'changed' to 1 when
  // it changed g_voiceSetIndex or g_panicWithNotes.
  virtual void RunVoiceNamesDialog(CKoruDoc& doc, int& changed) {
    (void)doc;
    (void)changed;
  }
  // The save-file dialog of the patch list export (proposed name
  // kPatchListProposedName, extension kPatchListDefaultExtension, filter
  // kPatchListFilter, no read-only box, asks before overwriting). Returns the
  // chosen path, or empty when cancelled.
  virtual std::string AskPatchListPath() { return {}; }
  // The modified flag was set or cleared (a session manager shows it).
  virtual void ModifiedChanged(bool modified) { (void)modified; }
  // What can be undone or redone may have changed (an edit, an undo, a load).
  virtual void HistoryChanged() {}
};

class CKoruDoc {
 public:
  // Construction as at start-up: wait cursor, allocate and initialise the 128
  // records, zero routes and tables, read koru.cfg and the voice-name sets
  // from 'profile', hand both routes to the engine, empty the playlist.
  // 'configPath' is koru.cfg in the current directory unless a test names
  // another. 'shell' may be null (no messages, no dialogs) and must outlive
  // the document.
  CKoruDoc(CMidiEngine& engine, const CPrivateProfile& profile, CDocShell* shell = nullptr,
           std::string configPath = "koru.cfg");
  // Frees the records and the voice names, then writes koru.cfg (unless
  // Close did).
  ~CKoruDoc();
  CKoruDoc(const CKoruDoc&) = delete;
  CKoruDoc& operator=(const CKoruDoc&) = delete;

  // False when the 128 records could not be allocated; the program cannot
  // work then and the shell ends it.
  bool IsValid() const { return m_valid; }

  // File New, after the shell's save question: every patch re-initialised,
  // no path, title "KORU", not modified. Configuration, playlist and ports
  // are not touched.
  bool OnNewPatchbank();
  // File Open, after the save question. On success the records hold the
  // file, path and title are the file's, not modified; the shell then adds
  // it to the recent-file list. On failure nothing changes.
  FileError OnOpenPatchbank(const std::string& path);
  // File Save and Save As (the shell asks for a path when GetPathName is
  // empty). Writes 174080 bytes atomically; on success path and title are
  // the file's and the flag is cleared; on failure the old file, the
  // records, the path and the flag are as they were.
  FileError OnSavePatchbank(const std::string& path);

  // The archive step of Open and Save: loads the 128 records from the file
  // or stores them into it, nothing else. A load refuses any length but
  // 174080 bytes and changes no record on failure; a store is atomic.
  enum class Transfer { kLoad, kStore };
  FileError TransferRecords(const std::string& path, Transfer direction);

  bool IsModified() const { return m_modified; }
  // Tells the shell when the flag changes. Setting it records what the edit
  // changed in the records as a step of the edit history; clearing it (a
  // save) marks the records as the saved ones.
  void SetModifiedFlag(bool modified = true);

  // The edit history: undo and redo of every edit of the records. New and
  // Open start it afresh; ClearHistory starts it afresh too (Save As). Undo
  // and Redo write the records back, set the flag by whether the records
  // are the saved ones again, and return the step for the editor to make
  // heard; null when there is nothing to undo or redo.
  bool CanUndo() const { return m_history.CanUndo(); }
  bool CanRedo() const { return m_history.CanRedo(); }
  const CEditHistory::Step* Undo();
  const CEditHistory::Step* Redo();
  void ClearHistory();
  // Records an edit that leaves the modified flag alone (Reset note low /
  // high) as a step of the history.
  void RecordEdit();
  // Edits between these are one step of the history.
  void BeginEditGroup() { m_history.BeginGroup(); }
  void EndEditGroup() { m_history.EndGroup(); }
  // Full path of the file last opened or saved; empty for a new patchbank.
  const std::string& GetPathName() const { return m_pathName; }
  // "KORU" for a new patchbank, else the file's name without its folder.
  const std::string& GetTitle() const { return m_title; }
  // "Save changes to %1?" for the current patchbank.
  std::string SaveQuestionText() const;
  // What Save As proposes: the current file, or for a new patchbank the
  // name the start-up looks for, KORU.PBK.
  std::string ProposedSaveName() const;

  // Commands.
  void OnCopyPatch();        // 32771
  void OnVoiceNames();       // 32783
  void OnPanic();            // 32785
  void OnCreatePatchList();  // 32788

  // Saves koru.cfg now; a failure shows kConfigWriteFailedText once, until a
  // later save succeeds. Used after Voice Names / Panic changes and at exit.
  bool SaveConfig();
  // The exit's save of koru.cfg: a failure is shown also after an earlier
  // one, and the destructor writes no more. False when it failed.
  bool Close();

 private:
  void TakePath(const std::string& path);
  void Post(uint32_t message) const;
  void ShowMessage(const std::string& text) const;

  CMidiEngine& m_engine;
  CDocShell* m_shell;
  std::string m_configPath;
  std::string m_pathName;
  std::string m_title = kNewPatchbankTitle;
  bool m_modified = false;
  bool m_valid = false;
  bool m_configFailureShown = false;
  bool m_closed = false;
  CEditHistory m_history;
};
