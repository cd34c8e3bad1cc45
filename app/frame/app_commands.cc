// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_commands.h"

#include <array>

#include <QAction>

#include "about_dlg.h"
#include "command_ids.h"
#include "device_watcher.h"
#include "dialogs.h"
#include "doc_framework.h"
#include "edit_filter.h"
#include "help_viewer.h"
#include "koru_doc.h"
#include "main_frame.h"
#include "midi_engine.h"
#include "setlist_framework.h"

namespace {

// Connects the main window's menu and toolbar actions to the code that carries them out, and keeps
// their enabled and checked states in step with the program. The constructor walks two tables that
// pair a command id with a member function: one for handlers here, one for handlers of the filter
// view. Most handlers here only pass the call on to the bank, the setlist, the document or a
// dialog. UpdateRules reads the current state back from those parts and sets the actions, the solo
// indicator and the stage view from it.
struct CommandRoute {
  int id;
  void (CAppCommands::*handler)();
};

struct ViewRoute {
  int id;
  void (CEditFilter::*handler)();
};

// Kept apart from the other routes because these run on the view and are each followed by
// UpdateRules. The size is part of the type: a new route needs the 11 raised as well.
constexpr std::array<ViewRoute, 11> kViewRoutes{{
    {Cmd::kUndo, &CEditFilter::OnUndo},
    {Cmd::kRedo, &CEditFilter::OnRedo},
    {Cmd::kCopyFilter, &CEditFilter::OnCopyFilter},
    {Cmd::kPasteFilter, &CEditFilter::OnPasteFilter},
    {Cmd::kResetNotes, &CEditFilter::OnResetNotes},
    {Cmd::kSolo, &CEditFilter::OnSolo},
    {Cmd::kDecrementFilter, &CEditFilter::OnDecrementFilter},
    {Cmd::kIncrementFilter, &CEditFilter::OnIncrementFilter},
    {Cmd::kPlaylistIncrement, &CEditFilter::OnPlaylistIncrement},
    {Cmd::kPlaylistDecrement, &CEditFilter::OnPlaylistDecrement},
    {Cmd::kRefreshPatch, &CEditFilter::OnRefreshPatch},
}};

}  // namespace

CAppCommands::CAppCommands(const Parts& parts, Callbacks callbacks)
    : m_parts(parts), m_callbacks(std::move(callbacks)) {
  // Here, where the private handlers may be named.
  static constexpr std::array<CommandRoute, 19> kCommandRoutes{{
      {Cmd::kFileNew, &CAppCommands::OnFileNew},
      {Cmd::kFileOpen, &CAppCommands::OnFileOpen},
      {Cmd::kFileSave, &CAppCommands::OnFileSave},
      {Cmd::kFileSaveAs, &CAppCommands::OnFileSaveAs},
      {Cmd::kCreatePatchList, &CAppCommands::OnCreatePatchList},
      {Cmd::kSetlistNew, &CAppCommands::OnSetlistNew},
      {Cmd::kSetlistOpen, &CAppCommands::OnSetlistOpen},
      {Cmd::kSetlistSave, &CAppCommands::OnSetlistSave},
      {Cmd::kSetlistSaveAs, &CAppCommands::OnSetlistSaveAs},
      {Cmd::kCopyPatch, &CAppCommands::OnCopyPatch},
      {Cmd::kPlaylist, &CAppCommands::OnPlaylist},
      {Cmd::kPanic, &CAppCommands::OnPanic},
      {Cmd::kCcRouter, &CAppCommands::OnCcRouter},
      {Cmd::kMidiPorts, &CAppCommands::OnMidiPorts},
      {Cmd::kMasterChannel, &CAppCommands::OnMasterChannel},
      {Cmd::kController, &CAppCommands::OnController},
      {Cmd::kVoiceNames, &CAppCommands::OnVoiceNames},
      {Cmd::kHelp, &CAppCommands::OnHelp},
      {Cmd::kAbout, &CAppCommands::OnAbout},
  }};
  CMainFrame& frame = m_parts.frame;
  for (const CommandRoute& route : kCommandRoutes) {
    // The route is captured by value, so each connection keeps its own id and handler after the
    // loop variable is gone. With this object as context, Qt drops the connection when it is
    // destroyed.
    connect(frame.Action(route.id), &QAction::triggered, this, [this, route] { (this->*route.handler)(); });
  }
  for (const ViewRoute& route : kViewRoutes) {
    connect(frame.Action(route.id), &QAction::triggered, this, [this, route] {
      (m_parts.view.*route.handler)();
      // Runs after the handler, so that the actions show its result. A click on a checkable action
      // flips its mark at once; this sets the mark again from what the view really did.
      UpdateRules();
    });
  }
  // The ids of the recent entries must follow one another: entry n has the id kRecentFile1 + n, so
  // n = 2 is the third entry and opens recent file 2, counted from 0.
  for (int n = 0; n < Cmd::kRecentFileCount; ++n) {
    connect(frame.Action(Cmd::kRecentFile1 + n), &QAction::triggered, this,
            [this, n] { m_parts.bank.OnOpenRecentFile(n); });
  }
  for (int n = 0; n < Cmd::kRecentSetlistCount; ++n) {
    connect(frame.Action(Cmd::kRecentSetlist1 + n), &QAction::triggered, this,
            [this, n] { m_parts.setlist.OnOpenRecent(n); });
  }
  connect(frame.Action(Cmd::kAppExit), &QAction::triggered, this, [this] { m_callbacks.exit(); });
  connect(frame.Action(Cmd::kStageView), &QAction::triggered, &frame, &CMainFrame::SetStageView);
  connect(frame.Action(Cmd::kReleaseWherePlayed), &QAction::triggered, this,
          [this](bool on) { m_parts.engine.SetReleaseWherePlayed(on); });
}

// Only reads state and sets the user interface from it, so it can be called again at any time
// after a change. Document state goes first, through the part that can also run alone.
void CAppCommands::UpdateRules() {
  CMainFrame& frame = m_parts.frame;
  const CEditFilter& view = m_parts.view;
  UpdateDocumentRules();
  frame.Action(Cmd::kPasteFilter)->setEnabled(view.CanPasteFilter());
  frame.Action(Cmd::kDecrementFilter)->setEnabled(view.CanDecrementFilter());
  frame.Action(Cmd::kIncrementFilter)->setEnabled(view.CanIncrementFilter());
  // In a session the patchbank keeps its one file.
  const bool ownFile = m_parts.bank.HasFixedPath();
  // New and Save are left as they are: only the commands that would lead to another path are
  // switched off, here and in the recent files.
  for (int id : {Cmd::kFileOpen, Cmd::kFileSaveAs}) frame.Action(id)->setEnabled(!ownFile);
  for (int n = 0; n < Cmd::kRecentFileCount; ++n) frame.Action(Cmd::kRecentFile1 + n)->setEnabled(!ownFile);
  // The session's setlist keeps its one file too.
  const bool ownSetlist = m_parts.setlist.HasFixedPath();
  for (int id : {Cmd::kSetlistOpen, Cmd::kSetlistSaveAs}) frame.Action(id)->setEnabled(!ownSetlist);
  for (int n = 0; n < Cmd::kRecentSetlistCount; ++n)
    frame.Action(Cmd::kRecentSetlist1 + n)->setEnabled(!ownSetlist);
  // setChecked emits toggled but not triggered, and the commands are connected to triggered. So
  // setting the marks here does not run the commands again.
  frame.Action(Cmd::kSolo)->setChecked(view.IsSoloOn());
  frame.Action(Cmd::kReleaseWherePlayed)->setChecked(m_parts.engine.ReleaseWherePlayed());
  frame.SetSoloIndicator(view.IsSoloOn());
  m_callbacks.refreshStage();
}

// Shown the desktop's way ("[*]"); after every edit, undo, save and load.
void CAppCommands::UpdateDocumentRules() {
  // Split from UpdateRules so that a change to the document can refresh the title mark, undo and
  // redo without touching the filter, session and stage states.
  const CKoruDoc& doc = m_parts.doc;
  m_parts.frame.setWindowModified(doc.IsModified());
  m_parts.frame.Action(Cmd::kUndo)->setEnabled(doc.CanUndo());
  m_parts.frame.Action(Cmd::kRedo)->setEnabled(doc.CanRedo());
}

void CAppCommands::OnFileNew() { m_parts.bank.OnFileNew(); }
void CAppCommands::OnFileOpen() { m_parts.bank.OnFileOpen(); }
void CAppCommands::OnFileSave() { m_parts.bank.OnFileSave(); }
void CAppCommands::OnFileSaveAs() { m_parts.bank.OnFileSaveAs(); }

// The dialog commands do not look at the outcome: each dialog commits its
// own changes before it closes.
// The outputs that OK opened or connected again get the live patch.
void CAppCommands::OnMidiPorts() {
  // The dialog is modal, so the devices are told only after it has closed, when the port choice is
  // settled.
  RunMidiPortsDialog(&m_parts.frame, m_parts.engine, &m_parts.devices);
  m_parts.devices.AfterPortsApplied();
}
void CAppCommands::OnMasterChannel() {
  // The engine is passed twice because it fills two separate parameters of the dialog; the
  // controller dialog takes it the same way.
  RunMasterChannelDialog(&m_parts.frame, m_parts.engine, m_parts.engine);
}
void CAppCommands::OnController() { RunExtControllerDialog(&m_parts.frame, m_parts.engine, m_parts.engine); }
void CAppCommands::OnCcRouter() { RunCcRouterDialog(&m_parts.frame, m_parts.engine); }
void CAppCommands::OnPlaylist() {
  RunPlaylistDialog(&m_parts.frame);
  m_callbacks.setlistChanged();  // the title's mark, the stage view's playlist line
}
void CAppCommands::OnSetlistNew() { m_parts.setlist.OnNew(); }
void CAppCommands::OnSetlistOpen() { m_parts.setlist.OnOpen(); }
void CAppCommands::OnSetlistSave() { m_parts.setlist.OnSave(); }
void CAppCommands::OnSetlistSaveAs() { m_parts.setlist.OnSaveAs(); }
void CAppCommands::OnAbout() { RunAboutDialog(&m_parts.frame); }
void CAppCommands::OnHelp() { OpenHelp(&m_parts.frame); }

void CAppCommands::OnCopyPatch() { m_parts.doc.OnCopyPatch(); }
void CAppCommands::OnVoiceNames() { m_parts.doc.OnVoiceNames(); }
void CAppCommands::OnPanic() { m_parts.doc.OnPanic(); }
void CAppCommands::OnCreatePatchList() { m_parts.doc.OnCreatePatchList(); }
