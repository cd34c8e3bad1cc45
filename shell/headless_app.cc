// SPDX-License-Identifier: GPL-3.0-or-later
#include "headless_app.h"

#include <filesystem>

#include <QCoreApplication>

#include "absence_report.h"
#include "command_line.h"
#include "device_watcher.h"
#include "editor_state.h"
#include "file_error.h"
#include "koru_doc.h"
#include "live_control.h"
#include "loss_report.h"
#include "midi_engine.h"
#include "midi_system.h"
#include "patchbank.h"
#include "playlist.h"
#include "private_profile.h"
#include "quit_signals.h"
#include "realtime_setup.h"
#include "session.h"
#include "window_message_bridge.h"

namespace {

constexpr const char* kNoMemoryText = "Not enough memory to start KORU.";

// The callback's posts while the ports open go to a window that drops them,
// as they go to the main frame in the windowed program: a program change
// played then does not select a patch after the start.
class CIgnoredWindow final : public CMessageTarget {
 public:
  CIgnoredWindow() : m_window(RegisterWindow(this)) {}
  ~CIgnoredWindow() override { UnregisterWindow(m_window); }
  uint32_t Window() const { return m_window; }
  void OnWindowMessage(uint32_t, uintptr_t, intptr_t) override {}

 private:
  uint32_t m_window;
};

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace

CHeadlessApp::CHeadlessApp(CMidiEngine& engine, CPrivateProfile& profile, CConsoleShell& console)
    : m_engine(engine), m_profile(profile), m_console(console) {}

CHeadlessApp::~CHeadlessApp() { Shutdown(); }

bool CHeadlessApp::StartUp(const Options& options) {
  // What the start writes to the profile is one rewrite of it.
  const CPrivateProfile::CBatch startUp(m_profile);
  // A settings file that cannot be read is left as it is; the user learns
  // why KORU runs with its default settings.
  if (const FileError error = m_profile.ReadError(); error != FileError::kNone)
    m_console.ShowMessage(FileErrorText(error, m_profile.Path()) + kProfileNotReadText);
  m_recent.Read(m_profile);
  m_recentSetlists.Read(m_profile);
  m_profile.SetSaveFailureListener([this](FileError error) {
    m_console.ShowMessage(FileErrorText(error, m_profile.Path()) + kProfileNotSavedText);
  });
  m_doc = std::make_unique<CKoruDoc>(m_engine, m_profile, &m_console, options.configPath);
  if (!m_doc->IsValid()) return false;
  m_doc->OnNewPatchbank();
  if (!options.playlist.empty()) SetPlaylist(options.playlist);
  m_live = std::make_unique<CLiveControl>(m_engine);
  m_messages = std::make_unique<CWindowMessageBridge>();
  WatchDevices();
  {
    const CIgnoredWindow opening;
    m_engine.OpenPortsAtStartup(opening.Window(), m_console);
    m_live->TakeNotifications();
  }
  m_live->SelectPatch(0);
  m_configPath = options.configPath;
  m_sessionBank = options.sessionBank;
  m_sessionSetlist = options.sessionSetlist;
  if (!m_sessionBank.empty()) {
    OpenSessionBank();
  } else {
    std::string path = options.bank;
    if (path.empty()) path = m_profile.GetString(kRecentFileSection, "File1", kDefaultPatchbank);
    OpenBank(path);
  }
  OpenStartSetlist(options);
  return true;
}

// The command line's setlist, the session's, or the most recent one, as
// the window does; a --playlist was taken already.
void CHeadlessApp::OpenStartSetlist(const Options& options) {
  if (!options.playlist.empty()) return;
  if (!m_sessionSetlist.empty()) {
    std::error_code error;
    if (std::filesystem::exists(m_sessionSetlist, error)) OpenSetlist(m_sessionSetlist);
  } else if (!options.setlist.empty()) {
    OpenSetlist(options.setlist);
  } else if (!m_recentSetlists.Paths().isEmpty()) {
    OpenSetlist(m_recentSetlists.Paths().first().toStdString());
  }
}

bool CHeadlessApp::OpenSetlist(const std::string& path) {
  const std::string full = AbsolutePath(path);
  const SetlistError error = m_setlist.Open(full);
  if (!error.Ok()) {
    m_console.ShowMessage(SetlistErrorText(error, full, false));
    return false;
  }
  m_recentSetlists.Add(QString::fromStdString(full));
  return true;
}

// As the window does: watching before the ports open, so no device that
// comes is missed; what the window shows goes to standard error.
void CHeadlessApp::WatchDevices() {
  m_devices = std::make_unique<CDeviceWatcher>(m_engine, m_engine, []() -> const PatchRecord* {
    return g_currentPatch >= 0 && g_currentPatch < kPatches ? g_patchbank[size_t(g_currentPatch)] : nullptr;
  });
  m_absence = std::make_unique<CAbsenceReport>(m_engine, m_console);
  connect(m_devices.get(), &CDeviceWatcher::ServerStopped, this,
          [this] { m_console.Write(kServerStoppedText); });
  connect(m_devices.get(), &CDeviceWatcher::ServerReturned, this,
          [this] { m_console.Write(kServerBackText); });
  connect(m_devices.get(), &CDeviceWatcher::DevicesChanged, m_absence.get(), &CAbsenceReport::Check);
}

// A session's patchbank is opened when it is there; a new session gets
// its files at once, so the session holds them from the start.
void CHeadlessApp::OpenSessionBank() {
  m_sessionBankExisted = std::filesystem::exists(m_sessionBank);
  if (m_sessionBankExisted) {
    m_sessionBankError = OpenBank(m_sessionBank) ? FileError::kNone : m_lastError;
    return;
  }
  std::string message;
  m_sessionBankError = m_doc->OnSavePatchbank(m_sessionBank);
  if (m_sessionBankError != FileError::kNone) {
    m_console.ShowMessage(FileErrorText(m_sessionBankError, m_sessionBank));
    return;
  }
  m_recent.Add(QString::fromStdString(m_sessionBank));
  if (!SaveSessionSettings(m_configPath, m_recent, m_profile, message)) m_console.ShowMessage(message);
}

bool CHeadlessApp::SaveAll(std::string& message) {
  const std::string path = m_doc->GetPathName().empty() ? m_sessionBank : m_doc->GetPathName();
  if (path.empty()) {
    message = "The patchbank has no file to be saved to.";
    return false;
  }
  if (const FileError error = m_doc->OnSavePatchbank(path); error != FileError::kNone) {
    message = FileErrorText(error, path);
    return false;
  }
  m_recent.Add(QString::fromStdString(path));
  if (!m_sessionSetlist.empty() && SessionKeepsSetlist(m_setlist, m_sessionSetlist)) {
    if (const SetlistError error = m_setlist.Save(m_sessionSetlist); !error.Ok()) {
      message = SetlistErrorText(error, m_sessionSetlist, true);
      return false;
    }
  }
  return SaveSessionSettings(m_configPath, m_recent, m_profile, message);
}

bool CHeadlessApp::OpenBank(const std::string& path) {
  const std::string full = AbsolutePath(path);
  const FileError error = m_doc->OnOpenPatchbank(full);
  m_lastError = error;
  if (error != FileError::kNone) {
    m_console.ShowMessage(FileErrorText(error, full));
    return false;
  }
  m_recent.Add(QString::fromStdString(full));
  m_live->SelectPatch(0);
  return true;
}

bool CHeadlessApp::Shutdown() {
  // The profile outlives the run; the end's failure is said by the recent
  // files' message.
  m_profile.SetSaveFailureListener(nullptr);
  if (!m_doc) return m_endSaved;
  m_absence.reset();
  m_devices.reset();
  m_messages.reset();
  m_live.reset();
  // The recent files before the document, as the windowed program does,
  // in one rewrite of the profile: the document's destructor writes koru.cfg.
  CPrivateProfile::CBatch endWrites(m_profile);
  bool saved = m_recent.Write(m_profile) && m_recentSetlists.Write(m_profile);
  saved = endWrites.Commit() && saved;
  if (!saved) m_console.ShowMessage(RecentFilesNotSavedText(m_profile.Path()));
  saved = m_doc->Close() && saved;
  m_doc.reset();
  m_endSaved = saved;
  return saved;
}

int RunHeadless(const char* program, CMidiEngine& engine, CPrivateProfile& profile,
                const CHeadlessApp::Options& options, CSession* session) {
  // Qt sees only the program name: the command line is KORU's.
  int argc = 1;
  char* argv[] = {const_cast<char*>(program), nullptr};
  QCoreApplication application(argc, argv);
  application.setApplicationName(QStringLiteral("KORU"));
  CConsoleShell console;
  if (!engine.IsValid()) {
    console.ShowMessage(kNoMemoryText);
    return 1;
  }
  CHeadlessApp koru(engine, profile, console);
  CQuitSignals quitSignals;
  QObject::connect(&quitSignals, &CQuitSignals::QuitRequested, &application, &QCoreApplication::quit);
  if (session) console.SetModifiedListener([session](bool modified) { session->SetDirty(modified); });
  if (!koru.StartUp(options)) {
    console.ShowMessage(kNoMemoryText);
    return 1;
  }
  if (session) {
    QObject::connect(session, &CSession::SaveRequested, &koru, [&koru, &console, session] {
      std::string message = "Saved";
      const bool saved = koru.SaveAll(message);
      session->ReplySaved(saved, message);
      if (!saved) console.ShowMessage(message);
    });
    session->ReplyOpened(koru.SessionBankError(), koru.SessionBankExisted(), options.sessionBank);
    session->SetDirty(koru.Document()->IsModified());
    session->Attach();
  }
  // After the open's answer: what the start-up told goes on to the session.
  if (session) {
    console.SetWarningListener([session](const std::string& text) { session->SendMessage(text); });
  } else {
    console.SetWarningListener(nullptr);
  }
  console.Write("KORU runs without a window as MIDI client " + MidiClientName() + " (" + MidiSystem().Name() +
                "); SIGTERM or Ctrl+C ends it.");
  for (const std::string& note : SetUpRealtime(profile)) console.Write(note);
  const CLossReport losses(console, kLossReportIntervalMs, engine.NoteFollow());
  int result = application.exec();
  if (!koru.Shutdown() && result == 0) result = kFailureStatus;
  if (session) session->Detach();
  return result;
}
