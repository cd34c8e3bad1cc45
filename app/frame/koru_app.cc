// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of the application, in their fixed orders.
#include "koru_app.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QTimer>

#include "app_prompts.h"
#include "device_watcher.h"
#include "edit_filter.h"
#include "koru_doc.h"
#include "lost_messages_pane.h"
#include "main_frame.h"
#include "midi_engine.h"
#include "midi_monitor.h"
#include "midi_status.h"
#include "midi_traffic_hub.h"
#include "playlist.h"
#include "private_profile.h"
#include "user_folders.h"
#include "window_message_bridge.h"
#include "window_placement.h"

namespace {

// The main frame as a window for the callback's posts while the ports
// open; the editor takes them over right after, so these are dropped.
class CFrameWindowTarget : public CMessageTarget {
 public:
  void OnWindowMessage(uint32_t, uintptr_t, intptr_t) override {}
};
CFrameWindowTarget g_frameTarget;

}  // namespace

// Asking to quit works from the start, also while the start-up's boxes are
// shown.
CKoruApp::CKoruApp(CMidiEngine& engine, CPrivateProfile& profile) : m_engine(engine), m_profile(profile) {
  connect(&m_quitSignals, &CQuitSignals::QuitRequested, this, &CKoruApp::OnQuitSignal);
}

CKoruApp::~CKoruApp() { Shutdown(); }

bool CKoruApp::StartUp(const Options& options) {
  // What the start writes to the profile is one rewrite of it.
  const CPrivateProfile::CBatch startUp(m_profile);
  if (options.warning) m_warning = options.warning;
  // Nothing waits for an answer before the music plays.
  m_startup.SetWarningBox(m_warning);
  m_startup.Hold();
  m_docShell.SetStartupMessages(&m_startup);
  // Settings the profile could not save are said, not lost silently.
  m_profile.SetSaveFailureListener([this](FileError error) {
    m_startup.ShowWarning(FileErrorText(error, m_profile.Path()) + kProfileNotSavedText);
  });
  // A settings file that cannot be read is left as it is; the user learns
  // why KORU runs with its default settings.
  if (const FileError error = m_profile.ReadError(); error != FileError::kNone)
    m_startup.HoldMessage(FileErrorText(error, m_profile.Path()) + kProfileNotReadText);
  m_recent.Read(m_profile);
  m_recentSetlists.Read(m_profile);

  // File New: the document, the frame with the editor, the new-document
  // step, the editor's first initial update, then the frame is shown.
  m_configPath = options.configPath;
  m_session.SetPaths(options.sessionBank, options.sessionSetlist, m_configPath);
  m_doc = std::make_unique<CKoruDoc>(m_engine, m_profile, &m_docShell, m_configPath);
  if (!m_doc->IsValid()) return false;
  m_framework = std::make_unique<CDocFramework>(
      *m_doc, m_recent, [this] { InitialUpdate(); }, [this] { UpdateTitle(); });
  m_framework->SetFixedPath(m_session.Bank());
  m_framework->SetStartupMessages(&m_startup);
  m_framework->SetProtectedFolder(QString::fromStdString(InstallDataFolder()));
  m_setlistFramework =
      std::make_unique<CSetlistFramework>(m_setlist, m_recentSetlists, [this] { SetlistChanged(); });
  m_setlistFramework->SetFixedPath(m_session.Setlist());
  m_setlistFramework->SetStartupMessages(&m_startup);
  CreateFrame();
  m_doc->OnNewPatchbank();
  InitialUpdate();
  UpdateTitle();
  // The place the window had when KORU last ended; the start file's open
  // below keeps it rather than fitting the window to the form again.
  WindowPlacement placement;
  m_keepPlacement = ReadPlacement(m_profile, kMainWindowSection, placement);
  if (m_keepPlacement) ApplyPlacement(*m_frame, placement);
  if (options.showWindow) m_frame->show();
  // Written with the start's other settings; the session's link then finds
  // it written.
  if (m_session.InSession()) RememberWindowShown(m_profile, options.showWindow);

  if (options.openStartFile && !m_quitRequested) OpenStartFile(options);
  if (!m_quitRequested) OpenStartSetlist(options);
  m_keepPlacement = false;
  return true;
}

void CKoruApp::ShowStartupMessages() { m_startup.Release(m_frame.get()); }

// The command line's file, else the most recent one, else KORU.PBK; in a
// session its own patchbank.
void CKoruApp::OpenStartFile(const Options& options) {
  if (m_session.InSession()) return OpenSessionBank();
  QString path = options.arguments.isEmpty() ? QString() : options.arguments.first();
  // An empty File1 (nothing was open at the last exit) names no file.
  if (path.isEmpty()) path = QString::fromStdString(m_profile.GetString(kRecentFileSection, "File1", ""));
  if (path.isEmpty()) path = QString::fromStdString(DefaultPatchbankPath());
  m_framework->OpenDocumentFile(path);
}

// The document's constructor emptied the playlist; it is now the command
// line's, or the setlist of the command line, of the session, or the most
// recent one (reopened beside the most recent patchbank).
void CKoruApp::OpenStartSetlist(const Options& options) {
  if (!options.playlist.empty()) {
    SetPlaylist(options.playlist);
  } else if (!m_session.Setlist().isEmpty()) {
    if (QFileInfo::exists(m_session.Setlist())) m_setlistFramework->Open(m_session.Setlist());
  } else if (!options.setlist.isEmpty()) {
    m_setlistFramework->Open(options.setlist);
  } else if (options.openStartFile && !m_recentSetlists.Paths().isEmpty()) {
    m_setlistFramework->Open(m_recentSetlists.Paths().first());
  }
  SetlistChanged();
}

void CKoruApp::SetlistChanged() {
  if (m_frame && m_framework) UpdateTitle();
  RefreshStage();
  ReportModified();
}

void CKoruApp::OpenSessionBank() {
  std::string message;
  if (!m_session.OpenBank(*m_framework, message)) m_startup.ShowWarning(message);
}

bool CKoruApp::SaveAll(std::string& message) {
  // A save asked for while the shutdown's box waits: the windows and the
  // file commands are gone by then.
  if (!m_framework || !m_doc) {
    message = "KORU is ending and cannot save any more.";
    return false;
  }
  return m_session.SaveAll(*m_framework, *m_doc, *m_setlistFramework, m_setlist, message);
}

bool CKoruApp::IsModified() const { return (m_doc && m_doc->IsModified()) || m_setlist.IsModified(); }

void CKoruApp::ReportModified() {
  if (m_modifiedListener) m_modifiedListener(IsModified());
}

void CKoruApp::CreateFrame() {
  m_frame = std::make_unique<CMainFrame>();
  m_frameWindow = RegisterWindow(&g_frameTarget);
  m_view = new CEditFilter(m_engine, m_frame.get());
  m_frame->SetForm(m_view);
  m_frame->LostMessagesPane()->CountReleasesOf(m_engine.NoteFollow());
  m_docShell.SetParentWindow(m_frame.get());
  m_docShell.SetStateListener([this] { UpdateDocumentState(); });
  m_docShell.SetModifiedListener([this](bool) { ReportModified(); });
  m_warningBox.SetParentWindow(m_frame.get());
  m_warningBox.SetOpenPorts([this] {
    if (m_commands && !m_quitRequested) m_commands->OnMidiPorts();
  });
  m_framework->SetParentWindow(m_frame.get());
  m_setlistFramework->SetParentWindow(m_frame.get());
  m_messages = std::make_unique<CWindowMessageBridge>();
  // Watching before the ports open, so no device that comes is missed.
  m_devices = std::make_unique<CDeviceWatcher>(m_engine, m_engine, [this]() -> const PatchRecord* {
    return m_view ? m_view->CurrentPatch() : nullptr;
  });
  connect(m_devices.get(), &CDeviceWatcher::DevicesChanged, this, &CKoruApp::UpdateMidiStatus);
  connect(m_devices.get(), &CDeviceWatcher::ServerStopped, this, &CKoruApp::OnMidiServerStopped);
  CreateParts();
  connect(m_view, &CEditFilter::CommandStateChanged, this, &CKoruApp::UpdateCommandUI);
  connect(m_view, &CEditFilter::FormSizeChanged, this, [this] {
    if (!m_keepPlacement) m_frame->FitToView();
  });
  connect(m_view, &CEditFilter::LearnPromptChanged, m_frame.get(), &CMainFrame::SetLearnPrompt);
  connect(m_view, &CEditFilter::PortWarningChanged, m_frame.get(), &CMainFrame::SetPortWarning);
  connect(m_frame.get(), &CMainFrame::CloseRequested, this, &CKoruApp::OnWindowClose);
}

// The parts that act with the main window, each given what it acts on.
void CKoruApp::CreateParts() {
  m_monitor = std::make_unique<CAppMonitor>(m_engine, m_profile, *m_frame, *m_view);
  m_stage = std::make_unique<CAppStage>(*m_frame, *m_view, m_monitor->Traffic());
  m_commands = std::make_unique<CAppCommands>(
      CAppCommands::Parts{*m_frame, *m_view, m_engine, *m_doc, *m_framework, *m_setlistFramework, *m_devices},
      CAppCommands::Callbacks{[this] { OnAppExit(); }, [this] { SetlistChanged(); },
                              [this] { RefreshStage(); }});
  connect(m_frame.get(), &CMainFrame::StageViewChanged, this, [this](bool shown) {
    m_stage->SetShown(shown);
    UpdateCommandUI();
  });
}

void CKoruApp::UpdateCommandUI() {
  if (m_commands) m_commands->UpdateRules();
}

void CKoruApp::UpdateDocumentState() {
  if (m_commands) m_commands->UpdateDocumentRules();
}

void CKoruApp::RefreshStage() {
  if (m_stage) m_stage->Refresh();
}

void CKoruApp::InitialUpdate() {
  m_view->InitialUpdate(*m_doc, m_frameWindow, m_startup);
  UpdateCommandUI();
  UpdateMidiStatus();
}

void CKoruApp::UpdateMidiStatus() {
  if (!m_frame) return;
  const MidiStatusText status = DescribeMidiStatus(m_engine.ConnectionState());
  m_frame->SetMidiStatus(status.pane, status.toolTip);
  if (m_view) {
    m_view->RefreshPortStates();
    m_frame->SetPortWarning(m_view->PortWarning());
  }
}

// Told once, from the event loop rather than inside the message handler, so
// the box's own loop keeps handling messages and the retry keeps running.
void CKoruApp::OnMidiServerStopped() {
  UpdateMidiStatus();
  if (m_frame) m_frame->statusBar()->showMessage(QString::fromLatin1(kServerStoppedText));
  QTimer::singleShot(0, this, [this] {
    if (!m_quitRequested) m_startup.ShowWarning(kServerStoppedText);
  });
}

// A setlist in use stands beside the patchbank, "*" marking its changes.
void CKoruApp::UpdateTitle() {
  QString setlist;
  if (m_setlist.InUse() || m_setlist.IsModified())
    setlist = QStringLiteral(" - ") + QString::fromStdString(m_setlist.Title()) +
              (m_setlist.IsModified() ? QStringLiteral("*") : QString());
  m_frame->setWindowTitle(m_framework->WindowTitle(setlist));
  UpdateDocumentState();
  m_frame->SetRecentFiles(m_recent.Paths());
  m_frame->SetRecentSetlists(m_recentSetlists.Paths());
}

void CKoruApp::OnWindowClose() {
  if (m_closeHandler) {
    m_closeHandler();
  } else {
    OnAppExit();
  }
}

bool CKoruApp::OnAppExit() {
  if (m_quitRequested) return true;
  if (m_asking || !m_framework) return false;
  m_asking = true;
  const bool confirmed = SaveModifiedAtExit();
  m_asking = false;
  if (!confirmed) return false;
  QuitWithoutQuestion();
  return true;
}

// One question for both: Yes saves each that changed, No neither.
bool CKoruApp::SaveModifiedAtExit() {
  const bool bank = m_doc->IsModified();
  const bool setlist = m_setlist.IsModified();
  if (!setlist) return m_framework->SaveModified();
  if (!bank) return m_setlistFramework->SaveModified();
  const std::string setlistName = m_setlist.Path().empty() ? m_setlist.Title() : m_setlist.Path();
  std::string question = m_doc->SaveQuestionText();
  question.pop_back();  // its "?"
  question += " and to the setlist " + setlistName + "?";
  return AskToSave(m_frame.get(), QString::fromStdString(question),
                   [this] { return m_framework->OnFileSave() && m_setlistFramework->OnSave(); });
}

void CKoruApp::QuitWithoutQuestion() {
  m_quitRequested = true;
  // Qt's quit closes the windows; the main window now lets it.
  if (m_frame) m_frame->AllowClose();
  // A quit from outside (the session ends) may come while a dialog or a
  // start-up message is open; those close first, so the end is not held up.
  CloseOpenDialogs();
  QCoreApplication::quit();
}

void CKoruApp::OnQuitSignal() {
  if (m_shuttingDown) {
    CloseOpenDialogs();
    return;
  }
  // A session manager ends its clients with SIGTERM and wants no question:
  // it saved first when it wanted the changes.
  if (m_session.InSession()) {
    QuitWithoutQuestion();
    m_quitBySignal = true;
    return;
  }
  if (OnAppExit()) m_quitBySignal = true;
}

void CKoruApp::CloseOpenDialogs() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) dialog->reject();
  }
}

bool CKoruApp::Shutdown() {
  // The profile outlives the app; the end's failure is said by the recent
  // files' message.
  m_profile.SetSaveFailureListener(nullptr);
  if (!m_doc) return m_endSaved;
  m_shuttingDown = true;
  // Nothing is held any more: what the end has to say is said now.
  // A start-up without memory for the records ended before the file
  // commands were made.
  m_docShell.SetStartupMessages(nullptr);
  if (m_framework) m_framework->SetStartupMessages(nullptr);
  if (m_setlistFramework) m_setlistFramework->SetStartupMessages(nullptr);
  // Windows first, the parts that act on them before them. The boxes that
  // follow have no parent: the main window is gone. After a quit signal
  // nobody may be there to answer them, so their texts go to standard
  // error. The device watcher goes with the windows: no device change is
  // followed any more.
  m_commands.reset();
  m_stage.reset();
  m_devices.reset();
  m_messages.reset();
  m_docShell.SetParentWindow(nullptr);
  m_docShell.SetStateListener(nullptr);
  m_docShell.SetMessagesToStandardError(m_quitBySignal);
  m_warningBox.SetParentWindow(nullptr);
  // The editor may still report a focus change while the frame goes down.
  if (m_view) m_view->disconnect(m_frame.get());
  // What the end writes to the profile (the windows' places, the recent
  // files) is one rewrite of it, made before koru.cfg: a box about koru.cfg
  // that is left unanswered must not cost them.
  CPrivateProfile::CBatch endWrites(m_profile);
  if (m_monitor) m_monitor->SavePlace();
  m_monitor.reset();
  if (m_frame) WritePlacement(m_profile, kMainWindowSection, m_frame->Placement());
  m_view = nullptr;
  m_frame.reset();
  UnregisterWindow(m_frameWindow);
  m_frameWindow = 0;
  m_framework.reset();
  m_setlistFramework.reset();
  bool saved = m_recent.Write(m_profile);
  saved = m_recentSetlists.Write(m_profile) && saved;
  saved = endWrites.Commit() && saved;
  if (!saved) m_docShell.ShowMessage(RecentFilesNotSavedText(m_profile.Path()));
  // koru.cfg; the ports stay open until the engine goes at the very end.
  saved = m_doc->Close() && saved;
  m_doc.reset();
  m_endSaved = saved;
  return saved;
}
