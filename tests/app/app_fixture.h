// A whole KORU in the test process: loopback MIDI with one keyboard input
// and two sound-module outputs named in a fresh profile, the engine, and the
// application started as the program starts it (without opening a start
// file), in a temporary working directory for koru.cfg.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app_prompts.h"
#include "edit_filter.h"
#include "edit_filter_controls.h"
#include "koru_app.h"
#include "koru_doc.h"
#include "live_patch_table.h"
#include "loopback_midi.h"
#include "main_frame.h"
#include "midi_engine.h"
#include "patchbank.h"
#include "private_profile.h"
#include "window_messages.h"

inline constexpr const char* kTwoPortsProfile =
    "[Opend Ports]\nOut_0=Synth A\nOut_1=Synth B\nIn_0=Keys\n";

// Packed short message: status, data 1, data 2.
constexpr uint32_t Msg(uint32_t status, uint32_t data1, uint32_t data2 = 0) {
  return status | (data1 << 8) | (data2 << 16);
}

class CCapturedWarnings : public CWarningBox {
 public:
  void ShowWarning(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

// Messages the user would have seen in boxes, and scripted answers.
struct CScriptedPrompts {
  static inline std::vector<QString> messages;
  static inline std::vector<QString> questions;
  static inline SaveAnswer answer = SaveAnswer::kNo;
  static inline QString savePath;
  static void Install() {
    messages.clear();
    questions.clear();
    answer = SaveAnswer::kNo;
    savePath.clear();
    SetAppPrompts({[](QWidget*, const QString& text) { messages.push_back(text); },
                   [](QWidget*, const QString& question) {
                     questions.push_back(question);
                     return answer;
                   },
                   [](QWidget*) { return QString(); }, [](QWidget*, const QString&) { return savePath; }});
  }
};

class CAppFixture {
 public:
  struct Setup {
    const char* profile = kTwoPortsProfile;
    bool withDevices = true;
    bool openStartFile = false;
    QStringList arguments;
    bool profileIsPipe = false;  // KORU.INI is a pipe, not a file
    // Runs in the working folder before the start, to put files there.
    std::function<void(const QDir&)> prepareFolder;
  };

  CAppFixture() : CAppFixture(Setup{}) {}
  explicit CAppFixture(const Setup& setup) {
    m_oldDir = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    CScriptedPrompts::Install();
    auto system = std::make_unique<CLoopbackMidiSystem>();
    midi = system.get();
    if (setup.withDevices) {
      midi->AddInput("Keys");
      midi->AddOutput("Synth A");
      midi->AddOutput("Synth B");
    }
    SetMidiSystem(std::move(system));
    iniPath = m_dir.filePath(QStringLiteral("KORU.INI"));
    if (setup.profileIsPipe) {
      ::mkfifo(iniPath.toLocal8Bit().constData(), 0644);
    } else {
      QFile ini(iniPath);
      ini.open(QIODevice::WriteOnly);
      ini.write(setup.profile);
      ini.close();
    }
    if (setup.prepareFolder) setup.prepareFolder(QDir(m_dir.path()));
    profile = std::make_unique<CPrivateProfile>(iniPath.toStdString());
    engine = std::make_unique<CMidiEngine>(*profile);
    app = std::make_unique<CKoruApp>(*engine, *profile);
    CKoruApp::Options options;
    options.arguments = setup.arguments;
    options.openStartFile = setup.openStartFile;
    options.warning = &warnings;
    started = app->StartUp(options);
    if (started) midi->TakeSent();
  }
  ~CAppFixture() {
    app.reset();
    engine.reset();
    SetMidiSystem(CreateLoopbackMidiSystem());
    SetAppPrompts(DefaultAppPrompts());
    QDir::setCurrent(m_oldDir);
  }

  CEditFilter& View() const { return *app->View(); }
  CMainFrame& Frame() const { return *app->MainFrame(); }
  CKoruDoc& Doc() const { return *app->Document(); }
  PatchRecord& Patch(int index = 0) const { return *g_patchbank[index]; }
  const LivePatchTable* Table() const { return engine->LiveTable(); }
  QString Path(const QString& name) const { return m_dir.filePath(name); }

  QComboBox* List(int id) const { return qobject_cast<QComboBox*>(View().Control(id)); }
  QCheckBox* Check(int id) const { return qobject_cast<QCheckBox*>(View().Control(id)); }

  // A message played on the keyboard, and the posts it made handled.
  void Play(uint32_t message) {
    midi->Inject(0, message);
    DispatchWindowMessages();
  }
  // What reached the outputs since the last call: messages of one output
  // device, or of all when device is -1.
  std::vector<uint32_t> Sent(int device = -1) {
    std::vector<uint32_t> messages;
    for (const auto& sent : midi->TakeSent()) {
      if (device < 0 || sent.device == device) messages.push_back(sent.message);
    }
    return messages;
  }
  // What reached the two outputs since the last call, one list per device.
  std::array<std::vector<uint32_t>, 2> SentPerDevice() {
    std::array<std::vector<uint32_t>, 2> messages;
    for (const auto& sent : midi->TakeSent()) {
      if (sent.device == 0 || sent.device == 1) messages[size_t(sent.device)].push_back(sent.message);
    }
    return messages;
  }
  // Switches filter n of the current patch on through its switch.
  void SwitchOn(int filter) {
    View().SelectFilter(filter);
    Check(Ctl::kFilterSwitch)->setChecked(true);
  }
  uint8_t TableByte(size_t field, int slot) const { return LoadByte(Table(), SlotByte(field, slot)); }
  uint32_t TableWord(size_t field, int slot) const { return LoadWord(Table(), SlotWord(field, slot)); }

  CLoopbackMidiSystem* midi = nullptr;
  QString iniPath;
  std::unique_ptr<CPrivateProfile> profile;
  std::unique_ptr<CMidiEngine> engine;
  CCapturedWarnings warnings;
  std::unique_ptr<CKoruApp> app;
  bool started = false;

 private:
  QTemporaryDir m_dir;
  QString m_oldDir;
};
