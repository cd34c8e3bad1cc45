// SPDX-License-Identifier: GPL-3.0-or-later
// koru: the MIDI master-keyboard controller. The command line is read
// first, then the MIDI system is chosen (under the client name the command
// line gives), then the engine is built (it lists the devices and allocates
// the live table), then the Qt application with the document and the
// windows, or the headless run. The engine goes last, closing every port
// after all windows are gone; the MIDI system's close is waited for only a
// bounded time, whatever its server does.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QStatusBar>

#include "app_doc_shell.h"
#include "app_prompts.h"
#include "app_session.h"
#include "app_style.h"
#include "command_line.h"
#include "headless_app.h"
#include "koru_app.h"
#include "main_frame.h"
#include "message_log.h"
#include "midi_engine.h"
#include "midi_system.h"
#include "private_profile.h"
#include "realtime_setup.h"
#include "screenshots.h"
#include "session.h"
#include "session_files.h"
#include "user_folders.h"

namespace {

constexpr const char* kNoMemoryText = "Not enough memory to start KORU.";

// Screenshots are made without a user to answer: no box is shown.
class CSilentWarningBox : public CWarningBox {
 public:
  void ShowWarning(const std::string&) override {}
};

int RunApplication(char* program, const CCommandLine& line, CMidiEngine& engine, CPrivateProfile& profile,
                   CSession& session) {
  // Qt sees only the program name: the command line is KORU's.
  int argc = 1;
  char* argv[] = {program, nullptr};
  QApplication application(argc, argv);
  application.setApplicationName(QStringLiteral("KORU"));
  application.setQuitOnLastWindowClosed(false);
  ApplyDialogColours(application);
  InstallMessageLogFromEnvironment();

  const bool screenshots = !line.screenshotFolder.empty();
  if (!engine.IsValid()) {
    AppPrompts().showMessage(nullptr, QString::fromLatin1(kNoMemoryText));
    return 1;
  }
  CSilentWarningBox silent;
  CKoruApp koru(engine, profile);
  CKoruApp::Options options;
  if (!line.bank.empty()) options.arguments << QString::fromLocal8Bit(line.bank.c_str());
  if (screenshots) {
    options.openStartFile = false;
    options.warning = &silent;
  }
  options.playlist = line.playlist;
  if (!line.setlist.empty()) options.setlist = QString::fromLocal8Bit(line.setlist.c_str());
  if (session.Active()) {
    options.sessionBank = QString::fromStdString(session.BankPath());
    options.sessionSetlist = QString::fromStdString(session.SetlistPath());
    options.configPath = session.ConfigPath();
    options.showWindow = WindowShownInSession(profile);
  }
  if (!koru.StartUp(options)) {
    AppPrompts().showMessage(nullptr, QString::fromLatin1(kNoMemoryText));
    return 1;
  }
  // The session's open is answered before anything is told.
  std::unique_ptr<CAppSession> sessionLink;
  if (session.Active()) sessionLink = std::make_unique<CAppSession>(koru, session, profile);
  if (!screenshots) koru.ShowStartupMessages();
  if (!screenshots) {
    // Said once; it stays until the next message.
    QStringList notes;
    for (const std::string& note : SetUpRealtime(profile)) notes << QString::fromStdString(note);
    if (!notes.isEmpty() && koru.MainFrame())
      koru.MainFrame()->statusBar()->showMessage(notes.join(QStringLiteral("  ")));
  }
  if (screenshots) {
    const bool ok = RenderScreenshots(koru, engine, QString::fromLocal8Bit(line.screenshotFolder.c_str()));
    koru.Shutdown();
    return ok ? 0 : 1;
  }
  int result = koru.QuitRequested() ? 0 : application.exec();
  if (!koru.Shutdown() && result == 0) result = kFailureStatus;
  sessionLink.reset();
  session.Detach();
  return result;
}

// --help, --version and a command line that cannot run answer without
// starting anything; otherwise -1.
int AnswerWithoutRunning(const CCommandLine& line) {
  switch (line.action) {
    case CCommandLine::Action::kHelp:
      std::fputs(HelpText().c_str(), stdout);
      return 0;
    case CCommandLine::Action::kVersion:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case CCommandLine::Action::kUsageError:
      std::fputs(UsageErrorText(line).c_str(), stderr);
      return kUsageErrorStatus;
    case CCommandLine::Action::kRun:
      break;
  }
  return -1;
}

// In a session the session's folder holds the files and its client id
// names the MIDI client; what the command line says of them is left aside.
void TellWhatTheSessionReplaces(const CCommandLine& line, const CSession& session) {
  if (!line.bank.empty())
    std::fprintf(stderr, "koru: in the session KORU opens %s, not %s\n", session.BankPath().c_str(),
                 line.bank.c_str());
  if (!line.setlist.empty())
    std::fprintf(stderr, "koru: in the session KORU keeps its setlist in %s, not %s\n",
                 session.SetlistPath().c_str(), line.setlist.c_str());
  if (!line.clientName.empty())
    std::fprintf(stderr, "koru: in the session the MIDI client is called %s, not %s\n",
                 session.ClientId().c_str(), line.clientName.c_str());
}

// --data-folder: the user's data folder becomes the working folder (made and
// given the example bank on the first start). A folder that cannot be had
// leaves KORU in the folder it started in, saying why: the music comes first.
void EnterUserDataFolder() {
  const std::string folder = UserDataFolder();
  const std::string install = InstallDataFolder();
  const std::string example = install.empty() ? "" : install + "/" + kDataFolderBank;
  std::string note = folder.empty() ? "neither XDG_DATA_HOME nor HOME names the user's data folder" : "";
  bool entered = !folder.empty() && PrepareDataFolder(folder, example, note);
  if (entered && chdir(folder.c_str()) != 0) {
    note = "cannot work in " + folder;
    entered = false;
  }
  if (!note.empty()) std::fprintf(stderr, "koru: %s\n", note.c_str());
  if (!entered) std::fputs("koru: KORU works in the folder it started in\n", stderr);
}

}  // namespace

int main(int argc, char** argv) {
  CCommandLine line =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), IsHeadlessProgramName(argv[0]));
  if (const int answered = AnswerWithoutRunning(line); answered >= 0) return answered;
  // KORU never writes into its installation: started there, it works in
  // the user's data folder as the menu entry starts it.
  std::error_code noCurrent;
  const bool inInstallation =
      IsInsideFolder(std::filesystem::current_path(noCurrent).string(), InstallDataFolder());
  if (inInstallation) std::fputs("koru: KORU does not work in its installation's folder\n", stderr);
  if (line.dataFolder || inInstallation) {
    // A patchbank named on the command line stays the one of the folder it was named in.
    if (!line.bank.empty()) line.bank = std::filesystem::absolute(line.bank, noCurrent).string();
    if (!line.setlist.empty()) line.setlist = std::filesystem::absolute(line.setlist, noCurrent).string();
    EnterUserDataFolder();
  }

  // A session manager is answered before anything registers with the MIDI
  // system, so the MIDI client can carry the session's name.
  CSession session;
  if (line.screenshotFolder.empty()) {
    std::string note;
    const CSession::Join joined = session.JoinSession(!line.headless, argv[0], note);
    if (!note.empty()) std::fprintf(stderr, "koru: %s\n", note.c_str());
    if (joined == CSession::Join::kFailed) return 1;
    if (session.Active()) TellWhatTheSessionReplaces(line, session);
  }
  if (session.Active()) session.TakeUserProfile(CPrivateProfile::DefaultPath());
  CPrivateProfile profile(session.Active() ? session.ProfilePath() : CPrivateProfile::DefaultPath());
  SetMidiClientName(session.Active() ? session.ClientId() : line.clientName);
  std::string fallback;
  StartMidiSystem(&fallback);
  if (!line.screenshotFolder.empty()) UseScreenshotDevices(profile);
  if (!fallback.empty()) std::fprintf(stderr, "koru: %s\n", fallback.c_str());
  int result = 0;
  {
    CMidiEngine engine(profile);
    if (line.headless) {
      CHeadlessApp::Options options;
      options.bank = line.bank;
      options.playlist = line.playlist;
      options.setlist = line.setlist;
      if (session.Active()) {
        options.sessionBank = session.BankPath();
        options.sessionSetlist = session.SetlistPath();
        options.configPath = session.ConfigPath();
      }
      result = RunHeadless(argv[0], engine, profile, options, session.Active() ? &session : nullptr);
    } else {
      result = RunApplication(argv[0], line, engine, profile, session);
    }
    // The files are written by now; the ports go with the client's close.
    MidiSystem().PrepareExit();
  }
  // A server that does not answer the close (frozen) is not waited for.
  if (!EndMidiSystemAtExit()) {
    std::fflush(nullptr);
    std::_Exit(result);
  }
  return result;
}
