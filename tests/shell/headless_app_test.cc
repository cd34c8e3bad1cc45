// SPDX-License-Identifier: GPL-3.0-or-later
// The headless run in the test process, on loopback devices and a Qt Core
// application only: its start-up opens the profile's ports and the
// patchbank, the keyboard's remote control arrives through the event loop,
// what would be boxes goes to the console with the same texts, and the end
// writes koru.cfg and the recent-file list.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QtTest>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>

#include "absence_report.h"
#include "config.h"
#include "device_watcher.h"
#include "editor_state.h"
#include "headless_app.h"
#include "koru_doc.h"
#include "live_control.h"
#include "loopback_fixture.h"
#include "midi_engine.h"
#include "packed_message.h"
#include "patchbank.h"
#include "patchbank_file.h"
#include "playlist.h"
#include "private_profile.h"
#include "recent_files.h"
#include "setlist_file.h"
#include "temp_profile.h"

namespace {

// Patch 1 plays on channel 2 with voice 5; patch 8 on channel 4 with voice 40.
void WriteBank(const QString& path) {
  std::array<PatchRecord, kPatches> records{};
  PatchPointers pointers{};
  for (int i = 0; i < kPatches; ++i) {
    InitPatch(records[size_t(i)], i);
    pointers[size_t(i)] = &records[size_t(i)];
  }
  records[0].filterOn[0] = 1;
  records[0].outChannel[0] = 1;
  records[0].voice[0] = 5;
  records[7].filterOn[0] = 1;
  records[7].outChannel[0] = 3;
  records[7].voice[0] = 40;
  QCOMPARE(WritePatchbankFile(path.toStdString(), pointers), FileError::kNone);
}

// Loopback keyboard and module, the profile, the engine, and the console
// writing into a file the test reads back.
class CHeadlessFixture {
 public:
  explicit CHeadlessFixture(bool withPorts = true)
      : m_profile(withPorts ? "[Opend Ports]\nIn_0=Keys\nOut_0=Synth A\n" : "") {
    engine = std::make_unique<CMidiEngine>(*profile);
    m_stream = std::fopen(Path("stderr.txt").toLocal8Bit().constData(), "w+");
    console = std::make_unique<CConsoleShell>(m_stream);
    app = std::make_unique<CHeadlessApp>(*engine, *profile, *console);
  }
  ~CHeadlessFixture() {
    app.reset();
    engine.reset();
    std::fclose(m_stream);
  }

  QString Path(const QString& name) const {
    return QString::fromStdString(m_profile.Folder().File(name.toStdString()));
  }
  CHeadlessApp::Options Options() const {
    CHeadlessApp::Options options;
    options.configPath = Path("koru.cfg").toStdString();
    return options;
  }
  QString Console() const {
    std::fflush(m_stream);
    QFile file(Path("stderr.txt"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
  }
  std::vector<uint32_t> Sent() { return m_loopback.Sent(); }
  // Runs the event loop, as the running program does, until 'count'
  // messages reached the outputs, and returns them (the timeout is only a
  // safety net).
  std::vector<uint32_t> WaitForSent(size_t count) {
    std::vector<uint32_t> messages;
    (void)QTest::qWaitFor(
        [&] {
          for (uint32_t message : Sent()) messages.push_back(message);
          return messages.size() >= count;
        },
        10000);
    return messages;
  }
  // Runs the event loop until 'done' holds; false on the safety timeout.
  static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

 private:
  CLoopbackFixture m_loopback{{"Keys"}, {"Synth A"}};
  CTempProfile m_profile;
  std::FILE* m_stream = nullptr;

 public:
  CLoopbackMidiSystem* midi = &m_loopback.Midi();
  CPrivateProfile* profile = &m_profile.Profile();
  std::unique_ptr<CMidiEngine> engine;
  std::unique_ptr<CConsoleShell> console;
  std::unique_ptr<CHeadlessApp> app;
};

}  // namespace

class HeadlessAppTest : public QObject {
  Q_OBJECT

 private slots:
  void StartOpensThePortsAndThePatchbankAndMakesPatchOneLive();
  void BoxesBecomeLinesOnTheConsoleWithTheSameTexts();
  void AnUnreadableProfileIsNamedOnTheConsoleAndKept();
  void StartWithoutABankOpensTheMostRecentOne();
  void ProgramChangesAndPlaylistStepsArriveThroughTheEventLoop();
  void ShutdownWritesKoruCfgAndTheRecentFiles();
  void FailedSavesAtTheEndAreSaidAndReported_data();
  void FailedSavesAtTheEndAreSaidAndReported();
  void ADeviceThatAppearsAfterTheStartIsOpenedAtItsPort();
  void AWaitIsSaidOnceAndItsEndToo();
};

void HeadlessAppTest::StartOpensThePortsAndThePatchbankAndMakesPatchOneLive() {
  CHeadlessFixture f;
  WriteBank(f.Path("live.pbk"));
  CHeadlessApp::Options options = f.Options();
  options.bank = f.Path("live.pbk").toStdString();
  QVERIFY(f.app->StartUp(options));
  QCOMPARE(f.Console(), QString());
  QCOMPARE(f.app->Document()->GetPathName(), options.bank);
  QCOMPARE(g_currentPatch, 0);
  // The new patchbank's patch 1 went live first (nothing on), then the
  // opened one's: voice and pan of its filter on channel 2.
  QCOMPARE(f.Sent(), (std::vector<uint32_t>{Msg(0xC1, 5), Msg(0xB1, 10, 63)}));
  f.midi->Inject(0, Msg(0x90, 60, 100));
  QCOMPARE(f.Sent(), std::vector<uint32_t>{Msg(0x91, 60, 100)});
  QCOMPARE(f.app->RecentFiles().Paths(), QStringList{f.Path("live.pbk")});
}

void HeadlessAppTest::BoxesBecomeLinesOnTheConsoleWithTheSameTexts() {
  CHeadlessFixture f(false);
  CHeadlessApp::Options options = f.Options();
  options.bank = f.Path("missing.pbk").toStdString();
  QVERIFY(f.app->StartUp(options));
  const QString expected = QString::fromLatin1(kNoPortsWarning) + "\n" +
                           QString::fromStdString(FileErrorText(FileError::kNotFound, options.bank)) + "\n";
  QCOMPARE(f.Console(), expected);
  QCOMPARE(f.app->Document()->GetTitle(), std::string("KORU"));
}

void HeadlessAppTest::AnUnreadableProfileIsNamedOnTheConsoleAndKept() {
  CHeadlessFixture f(false);
  QCOMPARE(::mkfifo(f.profile->Path().c_str(), 0644), 0);
  CHeadlessApp::Options options = f.Options();
  options.bank = f.Path("missing.pbk").toStdString();
  QVERIFY(f.app->StartUp(options));
  const QString told = QString::fromStdString(FileErrorText(FileError::kNotRegularFile, f.profile->Path()) +
                                              kProfileNotReadText + "\n");
  QVERIFY2(f.Console().startsWith(told), qPrintable(f.Console()));
  f.app->Shutdown();  // writes the recent files: not into the pipe
  struct stat st {};
  QCOMPARE(::stat(f.profile->Path().c_str(), &st), 0);
  QVERIFY(S_ISFIFO(st.st_mode));
}

void HeadlessAppTest::StartWithoutABankOpensTheMostRecentOne() {
  CHeadlessFixture f;
  WriteBank(f.Path("recent.pbk"));
  f.profile->WriteString("Recent File List", "File1", f.Path("recent.pbk").toStdString());
  QVERIFY(f.app->StartUp(f.Options()));
  QCOMPARE(f.app->Document()->GetPathName(), f.Path("recent.pbk").toStdString());
  QCOMPARE(f.Console(), QString());
}

void HeadlessAppTest::ProgramChangesAndPlaylistStepsArriveThroughTheEventLoop() {
  CHeadlessFixture f;
  WriteBank(f.Path("live.pbk"));
  CHeadlessApp::Options options = f.Options();
  options.bank = f.Path("live.pbk").toStdString();
  options.playlist = {7, 0};
  QVERIFY(f.app->StartUp(options));
  QCOMPARE(g_playlistCount, 2);
  f.Sent();
  // The posts of the callback are handled in the event loop, one by one.
  f.midi->Inject(0, Msg(0xC0, 7));
  QCOMPARE(f.WaitForSent(2), (std::vector<uint32_t>{Msg(0xC3, 40), Msg(0xB3, 10, 63)}));
  QCOMPARE(g_currentPatch, 7);
  // Increment goes to the first entry (patch 8 again), then to patch 1;
  // decrement back to patch 8. A step is handled when its selection is.
  struct Step {
    uint32_t controller;
    int position;
    int patch;
  };
  for (const Step& step : {Step{96, 0, 7}, Step{96, 1, 0}, Step{97, 0, 7}}) {
    f.midi->Inject(0, Msg(0xB0, step.controller, 127));
    QVERIFY(f.WaitFor([&] { return g_playlistPos == step.position; }));
    QCOMPARE(g_currentPatch, step.patch);
  }
  // Panic: the controller passes, then reset and all notes off on the 16
  // channels of the open port.
  f.Sent();
  f.midi->Inject(0, Msg(0xB0, 123, 127));
  const std::vector<uint32_t> panic = f.WaitForSent(33);
  QCOMPARE(panic.size(), size_t(33));
  QCOMPARE(panic[1], Msg(0xB0, 121, 0));
  QCOMPARE(panic[32], Msg(0xBF, 123, 0));
}

// Both recent lists change: the end rewrites the profile once.
void HeadlessAppTest::ShutdownWritesKoruCfgAndTheRecentFiles() {
  CHeadlessFixture f;
  WriteBank(f.Path("live.pbk"));
  Setlist setlist;
  setlist.songs.resize(1);
  QVERIFY(WriteSetlist(f.Path("live.setlist").toStdString(), setlist).Ok());
  CHeadlessApp::Options options = f.Options();
  options.bank = f.Path("live.pbk").toStdString();
  options.setlist = f.Path("live.setlist").toStdString();
  QVERIFY(f.app->StartUp(options));
  QVERIFY(!QFile::exists(f.Path("koru.cfg")));
  const uint64_t rewrites = f.profile->Rewrites();
  QVERIFY(f.app->Shutdown());
  QCOMPARE(f.profile->Rewrites(), rewrites + 1);
  QCOMPARE(QFileInfo(f.Path("koru.cfg")).size(), qint64(2070));
  QCOMPARE(f.profile->GetString("Recent File List", "File1"), options.bank);
  QCOMPARE(f.profile->GetString("Recent File List", "Setlist1"), options.setlist);
  QVERIFY(f.app->Document() == nullptr);
  // The ports stay open until the engine goes: a note still plays through
  // the last live patch.
  f.Sent();
  f.midi->Inject(0, Msg(0x90, 61, 90));
  QCOMPARE(f.Sent(), std::vector<uint32_t>{Msg(0x91, 61, 90)});
}

// koru.cfg cannot be written (a folder stands in its place) and the profile
// cannot be saved (its path runs through a file): each is said on the
// console, and the end reports the failure, so the program's status says it.
void HeadlessAppTest::FailedSavesAtTheEndAreSaidAndReported_data() {
  QTest::addColumn<bool>("configFails");
  QTest::addColumn<bool>("profileFails");
  QTest::newRow("koru.cfg") << true << false;
  QTest::newRow("recent files") << false << true;
  QTest::newRow("both") << true << true;
}
void HeadlessAppTest::FailedSavesAtTheEndAreSaidAndReported() {
  QFETCH(bool, configFails);
  QFETCH(bool, profileFails);
  CHeadlessFixture f;
  QFile blocker(f.Path("not-a-folder"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  CPrivateProfile unwritable(f.Path("not-a-folder/KORU.INI").toStdString());
  if (profileFails) f.app = std::make_unique<CHeadlessApp>(*f.engine, unwritable, *f.console);
  QVERIFY(f.app->StartUp(f.Options()));
  if (configFails) QVERIFY(QDir().mkdir(f.Path("koru.cfg")));
  const QString before = f.Console();
  QVERIFY(!f.app->Shutdown());
  const QString said = f.Console().mid(before.size());
  QCOMPARE(said.contains(QString::fromLatin1(kConfigWriteFailedText)), configFails);
  QCOMPARE(said.contains(QString::fromStdString(RecentFilesNotSavedText(unwritable.Path()))), profileFails);
}

// The headless run follows devices with the window's watcher: a saved
// output whose device is absent at the start is opened at its port index
// once the device appears, without any call of the test's.
void HeadlessAppTest::ADeviceThatAppearsAfterTheStartIsOpenedAtItsPort() {
  CHeadlessFixture f;
  f.profile->WriteString(kPortsSection, "Out_1", "Synth B");
  QVERIFY(f.app->StartUp(f.Options()));
  QVERIFY(f.app->Devices());
  QCOMPARE(f.engine->ConnectionState().absentOutputs, std::vector<std::string>{"Synth B"});
  f.midi->AddOutput("Synth B");
  QVERIFY(f.WaitFor([&] { return f.engine->ConnectionState().absentOutputs.empty(); }));
  QCOMPARE(f.engine->ConnectionState().outputs, 2);
  QVERIFY(f.engine->OutHandle(1) != 0);
}

// What the run waits for is said once (here at once: no delay), not at
// every look, again when it changes, and its end once.
void HeadlessAppTest::AWaitIsSaidOnceAndItsEndToo() {
  CHeadlessFixture f;
  f.profile->WriteString(kPortsSection, "Out_1", "Synth B");
  f.profile->WriteString(kPortsSection, "Out_2", "Synth C");
  QVERIFY(f.app->StartUp(f.Options()));
  const qint64 start = f.Console().size();
  CAbsenceReport report(*f.engine, *f.console, 0);
  report.Check();
  report.Check();
  QString said = f.Console().mid(start);
  QCOMPARE(said,
           QString::fromLatin1(kWaitingPrefix) + "0 s:\nNot connected: Synth B\nNot connected: Synth C\n");
  f.midi->AddOutput("Synth B");
  QVERIFY(f.WaitFor([&] { return f.engine->ConnectionState().absentOutputs.size() == 1; }));
  report.Check();
  report.Check();
  said = f.Console().mid(start);
  QCOMPARE(said.count(QString::fromLatin1(kWaitingPrefix)), 2);
  QVERIFY2(said.endsWith(QString::fromLatin1(kWaitingPrefix) + "0 s:\nNot connected: Synth C\n"),
           qPrintable(said));
  f.midi->AddOutput("Synth C");
  QVERIFY(f.WaitFor([&] { return f.engine->ConnectionState().absentOutputs.empty(); }));
  report.Check();
  report.Check();
  said = f.Console().mid(start);
  QCOMPARE(said.count(QString::fromLatin1(kNothingMissingText)), 1);
  QVERIFY(said.endsWith(QString::fromLatin1(kNothingMissingText) + "\n"));
}

QTEST_GUILESS_MAIN(HeadlessAppTest)
#include "headless_app_test.moc"
