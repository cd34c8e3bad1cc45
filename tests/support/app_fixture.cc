// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_fixture.h"

#include <QApplication>

#include "session_files.h"

namespace {

const std::vector<std::string> kNoDevices;

// As main runs it: only a quit ends KORU. Qt's own quit when the last window
// closes would stay posted after a test's message loop and end the next
// test's loops at once (a session's hidden window shows nothing that takes
// it away).
void QuitOnlyWhenAsked() { QApplication::setQuitOnLastWindowClosed(false); }

}  // namespace

// Clears what an earlier test recorded before the new prompts go in. The lambdas capture nothing
// and work on static members, so a test can change an answer or a path after this call and the
// next prompt uses it. They are passed by position, so their order must match the members of the
// prompts structure.
void CScriptedPrompts::Install() {
  messages.clear();
  questions.clear();
  answer = SaveAnswer::kNo;
  savePath.clear();
  numberingQuestions.clear();
  numberingAnswer = NumberingAnswer::kMoveUp;
  offers.clear();
  proposedSavePaths.clear();
  setlistOpenPath.clear();
  setlistSavePath.clear();
  proposedSetlistPaths.clear();
  SetAppPrompts({[](QWidget*, const QString& text) { messages.push_back(text); },
                 [](QWidget*, const QString& question) {
                   questions.push_back(question);
                   return answer;
                 },
                 [](QWidget*) { return QString(); },
                 [](QWidget*, const QString& proposed) {
                   proposedSavePaths << proposed;
                   return savePath;
                 },
                 [](QWidget*, const QString& text) { messages.push_back(text); },
                 [](QWidget*, const QString& question) {
                   numberingQuestions.push_back(question);
                   return numberingAnswer;
                 },
                 [](QWidget*, const QString& text, const QString& actionText, std::function<void()> action) {
                   // The action is stored and not run, so a test decides whether the offer is
                   // taken up.
                   offers.push_back({text, actionText, std::move(action)});
                 },
                 [](QWidget*) { return setlistOpenPath; },
                 [](QWidget*, const QString& proposed) {
                   proposedSetlistPaths << proposed;
                   return setlistSavePath;
                 }});
}

// The current folder is noted before the body changes it, for the destructor to restore. midi
// points into m_loopback, so it is valid no longer than the fixture.
CAppFixture::CAppFixture(const Setup& setup)
    : m_oldDir(QDir::currentPath()),
      m_loopback(setup.withDevices ? setup.inputs : kNoDevices,
                 setup.withDevices ? setup.outputs : kNoDevices),
      midi(&m_loopback.Midi()),
      iniPath(QString::fromStdString(m_profile.Path())) {
  // Relative file names used by a test now land in the temporary profile folder.
  QDir::setCurrent(QString::fromStdString(m_profile.Folder().Path()));
  QuitOnlyWhenAsked();
  CScriptedPrompts::Install();
  // A pipe is left unwritten, because opening it for writing would block until someone reads from
  // it.
  if (setup.profileIsPipe) {
    ::mkfifo(m_profile.Path().c_str(), 0644);
  } else {
    m_profile.Write(setup.profile);  // an empty profile is an empty file
  }
  if (!setup.profilePath.empty()) {
    // A file that exists is kept as it is, so a second fixture on the same path can start from
    // what the first one saved.
    if (!QFile::exists(QString::fromStdString(setup.profilePath))) {
      QFile file(QString::fromStdString(setup.profilePath));
      if (file.open(QIODevice::WriteOnly)) file.write(setup.profile);
    }
    m_sessionProfile = std::make_unique<CPrivateProfile>(setup.profilePath);
    iniPath = QString::fromStdString(setup.profilePath);
  }
  // Runs before the engine and the application are made, so files it puts into the folder are
  // there when they start.
  if (setup.prepareFolder) setup.prepareFolder(QDir(QString::fromStdString(m_profile.Folder().Path())));
  engine = std::make_unique<CMidiEngine>(Profile());
  // Takes the engine by reference, which is why the engine is made first and destroyed last.
  app = std::make_unique<CKoruApp>(*engine, Profile());
  CKoruApp::Options options;
  options.arguments = setup.arguments;
  options.playlist = setup.playlist;
  options.openStartFile = setup.openStartFile;
  if (setup.captureWarnings) options.warning = &warnings;
  if (!setup.configPath.empty()) options.configPath = setup.configPath;
  options.sessionBank = setup.sessionBank;
  options.sessionSetlist = setup.sessionSetlist;
  // As main starts it: in a session the window is shown as the session left it.
  if (!setup.sessionBank.isEmpty()) options.showWindow = WindowShownInSession(Profile());
  started = app->StartUp(options);
  if (started && setup.showStartupMessages) app->ShowStartupMessages();
  // Throws away what was sent while starting, so that a test sees just the messages it caused
  // itself.
  if (started) midi->TakeSent();
}

CAppFixture::~CAppFixture() {
  // The application goes before the engine it refers to. The scripted prompts stay in place until
  // both are gone, so a question asked while closing cannot open a real dialog and block the test.
  app.reset();
  engine.reset();
  SetAppPrompts(DefaultAppPrompts());
  QDir::setCurrent(m_oldDir);
}

QString CAppFixture::Path(const QString& name) const {
  return QDir(QString::fromStdString(m_profile.Folder().Path())).filePath(name);
}

void CAppFixture::Play(uint32_t message) {
  midi->Inject(0, message);
  // Handles the window messages that the input caused, so that their effects can be checked on
  // return.
  DispatchWindowMessages();
}

std::array<std::vector<uint32_t>, 2> CAppFixture::SentPerDevice() {
  std::array<std::vector<uint32_t>, 2> messages;
  // Taking empties the record, so a second call returns just newer messages. Order is kept within
  // a device but not between the two, and messages to other devices are dropped.
  for (const auto& sent : midi->TakeSent()) {
    if (sent.device == 0 || sent.device == 1) messages[size_t(sent.device)].push_back(sent.message);
  }
  return messages;
}

void CAppFixture::SwitchOn(int filter) {
  // The filter is selected first, since the switch is looked up without a filter number.
  View().SelectFilter(filter);
  Check(Ctl::kFilterSwitch)->setChecked(true);
}

CLiveAppFixture::CLiveAppFixture(const char* system, const std::string& profile, CKoruApp::Options options)
    : m_oldDir(QDir::currentPath()) {
  std::string note;
  // With another system than the one asked for, no engine or application is made. The destructor
  // still runs its full course, as resetting an empty pointer does nothing.
  if (std::string(StartMidiSystem(&note).Name()) != system) return;
  m_profile.Write(profile);
  QDir::setCurrent(QString::fromStdString(m_profile.Folder().Path()));
  QuitOnlyWhenAsked();
  CScriptedPrompts::Install();
  m_engine = std::make_unique<CMidiEngine>(m_profile.Profile());
  m_app = std::make_unique<CKoruApp>(*m_engine, m_profile.Profile());
  // Set on the fixture's own copy of the options, overriding what the caller chose for these two.
  options.openStartFile = false;
  options.warning = &warnings;
  m_ok = m_app->StartUp(options);
}

CLiveAppFixture::~CLiveAppFixture() {
  m_app.reset();
  m_engine.reset();
  // The MIDI system is stopped after the application and the engine are gone, so neither can still
  // be using it.
  StopMidiSystem();
  SetAppPrompts(DefaultAppPrompts());
  QDir::setCurrent(m_oldDir);
}
