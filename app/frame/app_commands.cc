// SPDX-License-Identifier: GPL-3.0-or-later
// The menu commands: which handler each command id runs, and the enable
// rules and check marks of the commands.
#include <array>

#include <QAction>

#include "about_dlg.h"
#include "command_ids.h"
#include "device_watcher.h"
#include "dialogs.h"
#include "doc_framework.h"
#include "edit_filter.h"
#include "help_viewer.h"
#include "koru_app.h"
#include "koru_doc.h"
#include "main_frame.h"
#include "midi_engine.h"

namespace {

struct AppRoute {
  int id;
  void (CKoruApp::*handler)();
};

struct ViewRoute {
  int id;
  void (CEditFilter::*handler)();
};

}  // namespace

void CKoruApp::ConnectCommands() {
  static constexpr std::array<AppRoute, 19> kAppRoutes{{
      {Cmd::kFileNew, &CKoruApp::OnFileNew},
      {Cmd::kFileOpen, &CKoruApp::OnFileOpen},
      {Cmd::kFileSave, &CKoruApp::OnFileSave},
      {Cmd::kFileSaveAs, &CKoruApp::OnFileSaveAs},
      {Cmd::kCreatePatchList, &CKoruApp::OnCreatePatchList},
      {Cmd::kSetlistNew, &CKoruApp::OnSetlistNew},
      {Cmd::kSetlistOpen, &CKoruApp::OnSetlistOpen},
      {Cmd::kSetlistSave, &CKoruApp::OnSetlistSave},
      {Cmd::kSetlistSaveAs, &CKoruApp::OnSetlistSaveAs},
      {Cmd::kCopyPatch, &CKoruApp::OnCopyPatch},
      {Cmd::kPlaylist, &CKoruApp::OnPlaylist},
      {Cmd::kPanic, &CKoruApp::OnPanic},
      {Cmd::kCcRouter, &CKoruApp::OnCcRouter},
      {Cmd::kMidiPorts, &CKoruApp::OnMidiPorts},
      {Cmd::kMasterChannel, &CKoruApp::OnMasterChannel},
      {Cmd::kController, &CKoruApp::OnController},
      {Cmd::kVoiceNames, &CKoruApp::OnVoiceNames},
      {Cmd::kHelp, &CKoruApp::OnHelp},
      {Cmd::kAbout, &CKoruApp::OnAbout},
  }};
  static constexpr std::array<ViewRoute, 11> kViewRoutes{{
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
  for (const AppRoute& route : kAppRoutes) {
    connect(m_frame->Action(route.id), &QAction::triggered, this,
            [this, route] { (this->*route.handler)(); });
  }
  for (const ViewRoute& route : kViewRoutes) {
    connect(m_frame->Action(route.id), &QAction::triggered, m_view, [this, route] {
      (m_view->*route.handler)();
      UpdateCommandUI();
    });
  }
  for (int n = 0; n < Cmd::kRecentFileCount; ++n) {
    connect(m_frame->Action(Cmd::kRecentFile1 + n), &QAction::triggered, this,
            [this, n] { m_framework->OnOpenRecentFile(n); });
  }
  for (int n = 0; n < Cmd::kRecentSetlistCount; ++n) {
    connect(m_frame->Action(Cmd::kRecentSetlist1 + n), &QAction::triggered, this,
            [this, n] { m_setlistFramework->OnOpenRecent(n); });
  }
  connect(m_frame->Action(Cmd::kAppExit), &QAction::triggered, this, &CKoruApp::OnAppExit);
  connect(m_frame->Action(Cmd::kStageView), &QAction::triggered, m_frame.get(), &CMainFrame::SetStageView);
  connect(m_frame.get(), &CMainFrame::StageViewChanged, this, &CKoruApp::OnStageViewChanged);
  connect(m_frame->Action(Cmd::kReleaseWherePlayed), &QAction::triggered, this,
          [this](bool on) { m_engine.SetReleaseWherePlayed(on); });
}

void CKoruApp::UpdateCommandUI() {
  if (!m_frame || !m_view) return;
  UpdateDocumentState();
  m_frame->Action(Cmd::kPasteFilter)->setEnabled(m_view->CanPasteFilter());
  m_frame->Action(Cmd::kDecrementFilter)->setEnabled(m_view->CanDecrementFilter());
  m_frame->Action(Cmd::kIncrementFilter)->setEnabled(m_view->CanIncrementFilter());
  // In a session the patchbank keeps its one file.
  const bool ownFile = m_framework && m_framework->HasFixedPath();
  for (int id : {Cmd::kFileOpen, Cmd::kFileSaveAs}) m_frame->Action(id)->setEnabled(!ownFile);
  for (int n = 0; n < Cmd::kRecentFileCount; ++n)
    m_frame->Action(Cmd::kRecentFile1 + n)->setEnabled(!ownFile);
  // The session's setlist keeps its one file too.
  const bool ownSetlist = m_setlistFramework && m_setlistFramework->HasFixedPath();
  for (int id : {Cmd::kSetlistOpen, Cmd::kSetlistSaveAs}) m_frame->Action(id)->setEnabled(!ownSetlist);
  for (int n = 0; n < Cmd::kRecentSetlistCount; ++n)
    m_frame->Action(Cmd::kRecentSetlist1 + n)->setEnabled(!ownSetlist);
  QAction* solo = m_frame->Action(Cmd::kSolo);
  solo->setChecked(m_view->IsSoloOn());
  m_frame->Action(Cmd::kReleaseWherePlayed)->setChecked(m_engine.ReleaseWherePlayed());
  m_frame->SetSoloIndicator(m_view->IsSoloOn());
  RefreshStage();
}

// The title's modified mark (shown the desktop's way, "[*]") and what Undo
// and Redo can do; after every edit, undo, save and load.
void CKoruApp::UpdateDocumentState() {
  if (!m_frame || !m_doc) return;
  m_frame->setWindowModified(m_doc->IsModified());
  m_frame->Action(Cmd::kUndo)->setEnabled(m_doc->CanUndo());
  m_frame->Action(Cmd::kRedo)->setEnabled(m_doc->CanRedo());
}

void CKoruApp::OnFileNew() { m_framework->OnFileNew(); }
void CKoruApp::OnFileOpen() { m_framework->OnFileOpen(); }
void CKoruApp::OnFileSave() { m_framework->OnFileSave(); }
void CKoruApp::OnFileSaveAs() { m_framework->OnFileSaveAs(); }

// The dialog commands do not look at the outcome: each dialog commits its
// own changes before it closes.
// The outputs that OK opened or connected again get the live patch.
void CKoruApp::OnMidiPorts() {
  RunMidiPortsDialog(m_frame.get(), m_engine, m_devices.get());
  if (m_devices) m_devices->AfterPortsApplied();
}
void CKoruApp::OnMasterChannel() { RunMasterChannelDialog(m_frame.get(), m_engine, m_engine); }
void CKoruApp::OnController() { RunExtControllerDialog(m_frame.get(), m_engine, m_engine); }
void CKoruApp::OnCcRouter() { RunCcRouterDialog(m_frame.get(), m_engine); }
void CKoruApp::OnPlaylist() {
  RunPlaylistDialog(m_frame.get());
  SetlistChanged();  // the title's mark, the stage view's playlist line
}
void CKoruApp::OnSetlistNew() { m_setlistFramework->OnNew(); }
void CKoruApp::OnSetlistOpen() { m_setlistFramework->OnOpen(); }
void CKoruApp::OnSetlistSave() { m_setlistFramework->OnSave(); }
void CKoruApp::OnSetlistSaveAs() { m_setlistFramework->OnSaveAs(); }
void CKoruApp::OnAbout() { RunAboutDialog(m_frame.get()); }
void CKoruApp::OnHelp() { OpenHelp(m_frame.get()); }

void CKoruApp::OnCopyPatch() { m_doc->OnCopyPatch(); }
void CKoruApp::OnVoiceNames() { m_doc->OnVoiceNames(); }
void CKoruApp::OnPanic() { m_doc->OnPanic(); }
void CKoruApp::OnCreatePatchList() { m_doc->OnCreatePatchList(); }
