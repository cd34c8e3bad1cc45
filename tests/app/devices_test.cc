// SPDX-License-Identifier: GPL-3.0-or-later
// KORU following its MIDI devices, on loopback devices that come and go and
// a loopback server that stops: the status bar tells the connection, a
// synthesizer that comes back gets the live patch for its port, a stopped
// server is told once in a box and retried until it is back.
#include <QStatusBar>
#include <QtTest>

#include "app_fixture.h"
#include "device_watcher.h"
#include "midi_status.h"

// Puts a fixture's loopback outputs, inputs and server through removal, return and stop, then
// compares the status bar, the warning boxes and the messages each device received. After a change
// the tests call Settle, so that posted window messages and queued Qt events have run before
// anything is compared. Reading the sent messages also empties their log, so a bare Sent() call
// discards what came before and a later read shows new traffic alone. The last test has no
// devices: it feeds rows of states straight to DescribeMidiStatus.
class DevicesTest : public QObject {
  Q_OBJECT

 private slots:
  void StatusBarShowsTheConnectionAndNamesAbsentPorts();
  void ASynthThatComesBackGetsTheLivePatchForItsPortOnly();
  void AStoppedServerIsToldOnceAndRetriedUntilItIsBack();
  void StatusTextsSayWhatKoruWaitsFor_data();
  void StatusTextsSayWhatKoruWaitsFor();
};

namespace {

// The patch of the fixture: filter 1 on Synth A, filter 2 on Synth B with
// its voice, volume and pan, and an effect entry on Synth B.
void LoadTwoSynthPatch(CAppFixture& f) {
  // The fields are written straight into the record, so nothing is live until LoadPatchLive runs.
  // The Sent() after it drops the messages of that load, and the tests then see only what a
  // reconnect sends.
  PatchRecord& p = f.Patch();
  p.filterOn[0] = p.filterOn[1] = 1;
  p.outPort[0] = 0;
  p.voice[0] = 11;
  p.outPort[1] = 1;
  p.outChannel[1] = 1;
  p.voice[1] = 22;
  p.volume[1] = 99;
  p.pan[1] = 12;
  p.effectPort[2] = 1;
  p.effectChannel[2] = 6;
  p.effectVoice[2] = 33;
  f.View().LoadPatchLive();
  f.Sent();
}

// The devices' announcements handled, and the boxes they open.
void Settle() {
  DispatchWindowMessages();
  QCoreApplication::processEvents();
}

}  // namespace

void DevicesTest::StatusBarShowsTheConnectionAndNamesAbsentPorts() {
  CAppFixture f;
  QCOMPARE(f.Frame().MidiStatusText(), QStringLiteral("Loopback: 2 out, 1 in"));
  QCOMPARE(f.Frame().MidiStatusToolTip(), QStringLiteral("Every saved port is connected."));
  QVERIFY(f.midi->RemoveOutput("Synth B"));
  Settle();
  QCOMPARE(f.Frame().MidiStatusText(), QStringLiteral("Loopback: 1 out, 1 in, 1 absent"));
  QCOMPARE(f.Frame().MidiStatusToolTip(), QStringLiteral("Not connected: Synth B"));
  // The absent figure adds inputs to outputs: with Synth B and Keys both gone it reads 2, and the
  // tool tip names the output first.
  QVERIFY(f.midi->RemoveInput("Keys"));
  Settle();
  QCOMPARE(f.Frame().MidiStatusText(), QStringLiteral("Loopback: 1 out, 0 in, 2 absent"));
  QCOMPARE(f.Frame().MidiStatusToolTip(), QStringLiteral("Not connected: Synth B\nNot connected: Keys"));
  f.midi->AddOutput("Synth B");
  f.midi->AddInput("Keys");
  Settle();
  QCOMPARE(f.Frame().MidiStatusText(), QStringLiteral("Loopback: 2 out, 1 in"));
  QVERIFY2(f.warnings.texts.empty(), "devices that come and go open no box");
}

void DevicesTest::ASynthThatComesBackGetsTheLivePatchForItsPortOnly() {
  CAppFixture f;
  LoadTwoSynthPatch(f);
  QVERIFY(f.midi->RemoveOutput("Synth B"));
  Settle();
  f.Play(Msg(0x90, 60, 100));
  QCOMPARE(f.SentPerDevice()[0], (std::vector<uint32_t>{Msg(0x90, 60, 100)}));
  f.midi->AddOutput("Synth B");
  Settle();
  const auto sent = f.SentPerDevice();
  // The effect entry comes first as program 33 on channel 7 (0xC6), then filter 2 on channel 2
  // (0xC1): voice 22, volume 99 as controller 7, pan 12 as controller 10.
  QCOMPARE(sent[1],
           (std::vector<uint32_t>{Msg(0xC6, 33), Msg(0xC1, 22), Msg(0xB1, 7, 99), Msg(0xB1, 10, 12)}));
  QVERIFY(sent[0].empty());
  Settle();
  QVERIFY2(f.Sent().empty(), "once");
  // Port and channel of filter 2 work again without reloading the patch: the note played on
  // channel 1 leaves Synth B as 0x91, since outChannel is 1.
  f.Play(Msg(0x90, 61, 100));
  QCOMPARE(f.SentPerDevice()[1], (std::vector<uint32_t>{Msg(0x91, 61, 100)}));
}

void DevicesTest::AStoppedServerIsToldOnceAndRetriedUntilItIsBack() {
  CAppFixture f;
  LoadTwoSynthPatch(f);
  CDeviceWatcher& devices = *f.app->Devices();
  QVERIFY(!devices.IsRetrying());
  f.midi->StopServer();
  Settle();
  QCOMPARE(f.warnings.texts, std::vector<std::string>{kServerStoppedText});
  QCOMPARE(f.Frame().MidiStatusText(), QStringLiteral("Loopback: server stopped"));
  QVERIFY(f.Frame().MidiStatusToolTip().startsWith(QString::fromLatin1(kServerStoppedText)));
  QCOMPARE(f.Frame().statusBar()->currentMessage(), QString::fromLatin1(kServerStoppedText));
  QVERIFY(devices.IsRetrying());
  QCOMPARE(CDeviceWatcher::kRetryMs, 1000);
  // Calling the handler directly spares the test the waiting. Both attempts fail while the server
  // is down, and neither may add a second box or end the retrying.
  devices.OnRetry();  // what the timer does once a second
  devices.OnRetry();
  Settle();
  QCOMPARE(int(f.warnings.texts.size()), 1);
  QVERIFY(devices.IsRetrying());
  // The document and the live table are kept meanwhile.
  QCOMPARE(f.Patch().voice[1], uint8_t(22));
  // Both filters that are on keep their slots, so the patch can be sent again after the restart
  // without being chosen anew.
  QCOMPARE(f.engine->SlotCount(), 2);

  f.midi->StartServer();
  devices.OnRetry();
  Settle();
  QVERIFY(!devices.IsRetrying());
  QCOMPARE(f.Frame().MidiStatusText(), QStringLiteral("Loopback: 2 out, 1 in"));
  const auto sent = f.SentPerDevice();
  // Unlike the return of a single port, a restart sends the patch to both synthesizers.
  // LoadTwoSynthPatch gives filter 1 a voice but no pan; the 63 is what the fixture's record
  // already held.
  QCOMPARE(sent[0], (std::vector<uint32_t>{Msg(0xC0, 11), Msg(0xB0, 10, 63)}));
  QCOMPARE(sent[1],
           (std::vector<uint32_t>{Msg(0xC6, 33), Msg(0xC1, 22), Msg(0xB1, 7, 99), Msg(0xB1, 10, 12)}));
  f.Play(Msg(0x90, 62, 100));
  QCOMPARE(f.SentPerDevice()[1], (std::vector<uint32_t>{Msg(0x91, 62, 100)}));

  // Another stop is told again.
  f.midi->StopServer();
  // Telling once holds per stop: the successful reconnect in between makes the next stop raise a
  // second box.
  Settle();
  QCOMPARE(int(f.warnings.texts.size()), 2);
}

void DevicesTest::StatusTextsSayWhatKoruWaitsFor_data() {
  // The values streamed into a row must follow the order and types of these columns.
  QTest::addColumn<QString>("system");
  QTest::addColumn<bool>("running");
  QTest::addColumn<int>("outputs");
  QTest::addColumn<QStringList>("absent");
  QTest::addColumn<QString>("pane");
  QTest::addColumn<QString>("toolTip");
  // Without a MIDI system neither text mentions the absent port, although the row has one.
  QTest::newRow("no MIDI system") << QString() << true << 0 << QStringList{"Synth"} << "No MIDI system"
                                  << QString::fromLatin1(kNoMidiSystemNote);
  QTest::newRow("JACK, all there") << "jack" << true << 3 << QStringList{} << "JACK: 3 out, 1 in"
                                   << "Every saved port is connected.";
  QTest::newRow("ALSA, two absent") << "alsa" << true << 1 << QStringList{"X", "Y"}
                                    << "ALSA: 1 out, 1 in, 2 absent"
                                    << "Not connected: X\nNot connected: Y";
  // A stopped server replaces the counts in the pane, while the tool tip still lists the absent
  // port below the server text.
  QTest::newRow("JACK stopped") << "jack" << false << 0 << QStringList{"X"} << "JACK: server stopped"
                                << QString::fromLatin1(kServerStoppedText) + "\nNot connected: X";
}

void DevicesTest::StatusTextsSayWhatKoruWaitsFor() {
  QFETCH(QString, system);
  QFETCH(bool, running);
  QFETCH(int, outputs);
  QFETCH(QStringList, absent);
  QFETCH(QString, pane);
  QFETCH(QString, toolTip);
  MidiConnectionState state;
  state.system = system.toStdString();
  state.serverRunning = running;
  state.outputs = outputs;
  // The input count is fixed, hence "1 in" in the rows that show counts; absent names are passed
  // as outputs.
  state.inputs = 1;
  for (const QString& name : absent) state.absentOutputs.push_back(name.toStdString());
  const MidiStatusText text = DescribeMidiStatus(state);
  QCOMPARE(text.pane, pane);
  QCOMPARE(text.toolTip, toolTip);
}

QTEST_MAIN(DevicesTest)
#include "devices_test.moc"
