// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown of the application, in their fixed orders.
#include "koru_app.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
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

  // File New: the document, the frame with the editor, the new-document
  // step, the editor's first initial update, then the frame is shown.
  m_configPath = options.configPath;
  m_sessionBank = options.sessionBank;
  m_doc = std::make_unique<CKoruDoc>(m_engine, m_profile, &m_docShell, m_configPath);
  if (!m_doc->IsValid()) return false;
  m_framework = std::make_unique<CDocFramework>(
      *m_doc, m_recent, [this] { InitialUpdate(); }, [this] { UpdateTitle(); });
  m_framework->SetFixedPath(m_sessionBank);
  m_framework->SetStartupMessages(&m_startup);
  m_framework->SetProtectedFolder(QString::fromStdString(InstallDataFolder()));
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

  if (options.openStartFile && !m_quitRequested) OpenStartFile(options);
  m_keepPlacement = false;
  return true;
}

void CKoruApp::ShowStartupMessages() { m_startup.Release(m_frame.get()); }

// The command line's file, else the most recent one, else KORU.PBK; in a
// session its own patchbank.
void CKoruApp::OpenStartFile(const Options& options) {
  if (!m_sessionBank.isEmpty()) return OpenSessionBank();
  QString path = options.arguments.isEmpty() ? QString() : options.arguments.first();
  // An empty File1 (nothing was open at the last exit) names no file.
  if (path.isEmpty()) path = QString::fromStdString(m_profile.GetString(kRecentFileSection, "File1", ""));
  if (path.isEmpty()) path = QString::fromStdString(DefaultPatchbankPath());
  m_framework->OpenDocumentFile(path);
}

void CKoruApp::CreateFrame() {
  m_frame = std::make_unique<CMainFrame>();
  m_frameWindow = RegisterWindow(&g_frameTarget);
  m_view = new CEditFilter(m_engine, m_frame.get());
  m_frame->SetForm(m_view);
  m_frame->LostMessagesPane()->CountReleasesOf(m_engine.NoteFollow());
  m_docShell.SetParentWindow(m_frame.get());
  m_docShell.SetStateListener([this] { UpdateDocumentState(); });
  m_warningBox.SetParentWindow(m_frame.get());
  m_warningBox.SetOpenPorts([this] {
    if (m_frame && !m_quitRequested) OnMidiPorts();
  });
  m_framework->SetParentWindow(m_frame.get());
  m_messages = std::make_unique<CWindowMessageBridge>();
  // Watching before the ports open, so no device that comes is missed.
  m_devices = std::make_unique<CDeviceWatcher>(
      m_engine, [this]() -> const PatchRecord* { return m_view ? m_view->CurrentPatch() : nullptr; });
  connect(m_devices.get(), &CDeviceWatcher::DevicesChanged, this, &CKoruApp::UpdateMidiStatus);
  connect(m_devices.get(), &CDeviceWatcher::ServerStopped, this, &CKoruApp::OnMidiServerStopped);
  ConnectCommands();
  ConnectTraffic();
  connect(m_view, &CEditFilter::CommandStateChanged, this, &CKoruApp::UpdateCommandUI);
  connect(m_view, &CEditFilter::FormSizeChanged, this, [this] {
    if (!m_keepPlacement) m_frame->FitToView();
  });
  connect(m_view, &CEditFilter::LearnPromptChanged, m_frame.get(), &CMainFrame::SetLearnPrompt);
  connect(m_view, &CEditFilter::PortWarningChanged, m_frame.get(), &CMainFrame::SetPortWarning);
  connect(m_frame.get(), &CMainFrame::CloseRequested, this, &CKoruApp::OnWindowClose);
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

void CKoruApp::UpdateTitle() {
  m_frame->setWindowTitle(m_framework->WindowTitle());
  UpdateDocumentState();
  m_frame->SetRecentFiles(m_recent.Paths());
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
  const bool confirmed = m_framework->SaveModified();
  m_asking = false;
  if (!confirmed) return false;
  QuitWithoutQuestion();
  return true;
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
  if (!m_sessionBank.isEmpty()) {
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
  m_docShell.SetStartupMessages(nullptr);
  m_framework->SetStartupMessages(nullptr);
  // Windows first. The boxes that follow have no parent: the main window
  // is gone. After a quit signal nobody may be there to answer them, so
  // their texts go to standard error. The device watcher goes with the
  // windows: no device change is followed any more.
  m_devices.reset();
  m_messages.reset();
  m_docShell.SetParentWindow(nullptr);
  m_docShell.SetStateListener(nullptr);
  m_docShell.SetMessagesToStandardError(m_quitBySignal);
  m_warningBox.SetParentWindow(nullptr);
  // The editor may still report a focus change while the frame goes down.
  if (m_view) m_view->disconnect(m_frame.get());
  CloseMonitor();
  if (m_frame) WritePlacement(m_profile, kMainWindowSection, m_frame->Placement());
  m_view = nullptr;
  m_frame.reset();
  UnregisterWindow(m_frameWindow);
  m_frameWindow = 0;
  m_framework.reset();
  // The recent files before the document: a box about koru.cfg that is
  // left unanswered must not cost the list.
  bool saved = m_recent.Write(m_profile);
  if (!saved) m_docShell.ShowMessage(RecentFilesNotSavedText(m_profile.Path()));
  // koru.cfg; the ports stay open until the engine goes at the very end.
  saved = m_doc->Close() && saved;
  m_doc.reset();
  m_endSaved = saved;
  return saved;
}
