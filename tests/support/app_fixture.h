// SPDX-License-Identifier: GPL-3.0-or-later
// The offscreen application: a whole KORU in the test process. Loopback MIDI
// with one keyboard input and two sound-module outputs named in a fresh
// profile, the engine, and the application started as the program starts it
// (without opening a start file), with the profile's temporary folder as the
// working directory for koru.cfg. Prompts are scripted. Run with
// QT_QPA_PLATFORM=offscreen (koru_offscreen_test in CMake).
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
#include <QStringList>

#include "app_prompts.h"
#include "captured_warnings.h"
#include "edit_filter.h"
#include "edit_filter_controls.h"
#include "koru_app.h"
#include "koru_doc.h"
#include "live_patch_table.h"
#include "loopback_fixture.h"
#include "main_frame.h"
#include "midi_engine.h"
#include "packed_message.h"
#include "patchbank.h"
#include "private_profile.h"
#include "temp_profile.h"
#include "window_messages.h"

inline constexpr const char* kTwoPortsProfile = "[Opend Ports]\nOut_0=Synth A\nOut_1=Synth B\nIn_0=Keys\n";

// Messages the user would have seen in boxes, and scripted answers.
struct CScriptedPrompts {
  static inline std::vector<QString> messages;
  static inline std::vector<QString> questions;
  static inline SaveAnswer answer = SaveAnswer::kNo;
  static inline QString savePath;
  // The MIDI Ports dialog's numbering question, and the answer it gets.
  static inline std::vector<QString> numberingQuestions;
  static inline NumberingAnswer numberingAnswer = NumberingAnswer::kMoveUp;
  // Offers of an action beside a warning; 'run' takes the action up.
  struct Offer {
    QString text;
    QString actionText;
    std::function<void()> run;
  };
  static inline std::vector<Offer> offers;
  static inline QStringList proposedSavePaths;  // what each Save As proposed
  // The setlist's open and save dialogs: what they answer, what was proposed.
  static inline QString setlistOpenPath;
  static inline QString setlistSavePath;
  static inline QStringList proposedSetlistPaths;
  static void Install();
};

class CAppFixture {
 public:
  struct Setup {
    const char* profile = kTwoPortsProfile;
    bool withDevices = true;
    bool openStartFile = false;
    QStringList arguments;
    std::vector<int32_t> playlist;  // --playlist
    bool profileIsPipe = false;  // KORU.INI is a pipe, not a file
    // Runs in the working folder before the start, to put files there.
    std::function<void(const QDir&)> prepareFolder;
    // The loopback devices, when withDevices holds.
    std::vector<std::string> inputs{"Keys"};
    std::vector<std::string> outputs{"Synth A", "Synth B"};
    // A session's places: its profile (written with 'profile' only when it
    // does not exist yet), koru.cfg and patchbank. Empty: the fixture's own.
    std::string profilePath;
    std::string configPath;
    QString sessionBank;
    QString sessionSetlist;
    // The start-up's messages shown right after the start-up; false: the
    // test shows them (ShowStartupMessages).
    bool showStartupMessages = true;
    // The engine's warnings kept in 'warnings'; false: in KORU's own box.
    bool captureWarnings = true;
  };

  CAppFixture() : CAppFixture(Setup{}) {}
  explicit CAppFixture(const Setup& setup);
  ~CAppFixture();
  CAppFixture(const CAppFixture&) = delete;
  CAppFixture& operator=(const CAppFixture&) = delete;

  CEditFilter& View() const { return *app->View(); }
  CMainFrame& Frame() const { return *app->MainFrame(); }
  CKoruDoc& Doc() const { return *app->Document(); }
  PatchRecord& Patch(int index = 0) const { return *g_patchbank[index]; }
  const LivePatchTable* Table() const { return engine->LiveTable(); }
  QString Path(const QString& name) const;

  QComboBox* List(int id) const { return qobject_cast<QComboBox*>(View().Control(id)); }
  QCheckBox* Check(int id) const { return qobject_cast<QCheckBox*>(View().Control(id)); }

  // A message played on the keyboard, and the posts it made handled.
  void Play(uint32_t message);
  // What reached the outputs since the last call: messages of one output
  // device, or of all when device is -1.
  std::vector<uint32_t> Sent(int device = -1) { return m_loopback.Sent(device); }
  // What reached the two outputs since the last call, one list per device.
  std::array<std::vector<uint32_t>, 2> SentPerDevice();
  // Switches filter n of the current patch on through its switch.
  void SwitchOn(int filter);
  uint8_t TableByte(size_t field, int slot) const { return LoadByte(Table(), SlotByte(field, slot)); }
  uint32_t TableWord(size_t field, int slot) const { return LoadWord(Table(), SlotWord(field, slot)); }

 private:
  CTempProfile m_profile;
  QString m_oldDir;
  CLoopbackFixture m_loopback;
  std::unique_ptr<CPrivateProfile> m_sessionProfile;

 public:
  // The profile the application runs on: the fixture's own, or the
  // session's.
  CPrivateProfile& Profile() { return m_sessionProfile ? *m_sessionProfile : m_profile.Profile(); }
  CLoopbackMidiSystem* midi = nullptr;
  QString iniPath;
  std::unique_ptr<CMidiEngine> engine;
  CCapturedWarnings warnings;
  std::unique_ptr<CKoruApp> app;
  bool started = false;
};

// A whole KORU in the test process on the MIDI system the environment
// chooses (the run's private JACK server for the tests koru_jack_test adds;
// the test's outside client stands beside it): the MIDI system started, a
// profile of the test's text, its folder the working directory, the prompts
// scripted, the engine's warnings kept, the application started as the
// program starts it but without a start file. Ended as main ends it: the
// application, the engine, then the MIDI system.
class CLiveAppFixture {
 public:
  // 'system' is the MIDI system the test needs ("jack").
  CLiveAppFixture(const char* system, const std::string& profile, CKoruApp::Options options = {});
  ~CLiveAppFixture();
  CLiveAppFixture(const CLiveAppFixture&) = delete;
  CLiveAppFixture& operator=(const CLiveAppFixture&) = delete;

  // The MIDI system is the one asked for and the start-up succeeded.
  bool Ok() const { return m_ok; }
  CKoruApp& App() { return *m_app; }
  CMidiEngine& Engine() { return *m_engine; }
  CTempProfile& Profile() { return m_profile; }
  CCapturedWarnings warnings;

 private:
  CTempProfile m_profile;
  QString m_oldDir;
  std::unique_ptr<CMidiEngine> m_engine;
  std::unique_ptr<CKoruApp> m_app;
  bool m_ok = false;
};
