// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI monitor: the View menu opens it; it lists, decoded, the messages
// the traffic ring carried (in and out, with the port's saved name), pauses,
// clears and filters by kind, counts and shows what the full ring dropped,
// and a flood costs it no more than the rows it keeps.
#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

#include "app_fixture.h"
#include "command_ids.h"
#include "midi_monitor.h"
#include "midi_traffic.h"
#include "midi_traffic_hub.h"
#include "monitor_decode.h"
#include "zone_map.h"

// Puts messages into the traffic ring, either directly as the callback would or by playing through
// a started program, and reads back the rows the monitor shows. Rows appear only after Drain() on
// the traffic hub has moved the ring's records on, so the cases call it before they look. Two
// cases need no program: the table of decoded messages and the time format.
class MidiMonitorTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test does not run a slot ending in _data as a case; it calls it to fill the table for the
  // slot of the same name.
  void MessagesDecodeAsTheMonitorShowsThem_data();
  void MessagesDecodeAsTheMonitorShowsThem();
  void TheViewMenuOpensItWhereItWasLast();
  void ListsARecordedMessageAndItsSends();
  void ShowsWhatIsPlayedAndWhatKoruSendsForIt();
  void APortThatIsNotOpenIsShownAsSuchEverywhere();
  void CountsAndShowsWhatTheFullRingDropped();
  void PauseKeepsTheListAndClearEmptiesIt();
  void KindsCanBeHidden();
  void AFloodKeepsOnlyTheNewestRows();
  void TimesCountFromTheStart();
};

namespace {

// Opens the monitor the way a user does. Monitor() is null until that has happened, so the
// reference can be taken only after the trigger.
CMidiMonitor& OpenMonitor(CAppFixture& f) {
  f.Frame().Action(Cmd::kMidiMonitor)->trigger();
  return *f.app->Monitor();
}

// A message as the callback records it: from an input, with what it sent.
void Record(uint32_t inHandle, uint32_t message,
            std::initializer_list<std::pair<uint32_t, uint32_t>> sends = {}) {
  // The batch lives only for this call, so it is complete and destroyed before the caller drains
  // the ring.
  CTrafficBatch batch(inHandle, message);
  for (const auto& [handle, sent] : sends) batch.Out(handle, sent);
}

// A shown row's cells but its time.
std::vector<QString> RowCells(const CMidiMonitor& monitor, int row) {
  // The order of these cells is the order of the columns in the expected tables below. The time is
  // left out because it differs from run to run.
  return {monitor.Cell(row, CMonitorModel::kDirection), monitor.Cell(row, CMonitorModel::kPort),
          monitor.Cell(row, CMonitorModel::kChannel), monitor.Cell(row, CMonitorModel::kType),
          monitor.Cell(row, CMonitorModel::kValues)};
}

}  // namespace

void MidiMonitorTest::MessagesDecodeAsTheMonitorShowsThem_data() {
  // A row gives the packed message and what its decoding must show. Channels count from 1, and 0
  // means the message has none. Note names take note 60 as C4: the octave is the note divided by
  // 12, less 1, so note 127 gives 10 - 1 = 9 with remainder 7, which is G9.
  QTest::addColumn<uint32_t>("message");
  QTest::addColumn<QString>("type");
  QTest::addColumn<int>("channel");
  QTest::addColumn<QString>("values");
  QTest::addColumn<int>("kind");
  QTest::newRow("note on") << Msg(0x90, 60, 100) << "Note On" << 1 << "C4  velocity 100"
                           << int(MonitorKind::Note);
  // A Note On with velocity 0 acts as a Note Off in MIDI. The type stays as it was sent and the
  // values add "(off)". The low nibble F is channel 16, and note 0 is C-1.
  QTest::newRow("note on, velocity 0")
      << Msg(0x9F, 0, 0) << "Note On" << 16 << "C-1  velocity 0 (off)" << int(MonitorKind::Note);
  QTest::newRow("note off") << Msg(0x83, 127, 64) << "Note Off" << 4 << "G9  velocity 64"
                            << int(MonitorKind::Note);
  QTest::newRow("key pressure") << Msg(0xA1, 61, 30) << "Key Pressure" << 2 << "C#4  pressure 30"
                                << int(MonitorKind::KeyPressure);
  QTest::newRow("controller") << Msg(0xB0, 7, 100) << "Control Change" << 1 << "7 Volume = 100"
                              << int(MonitorKind::Controller);
  // The message counts programs from 0, many synthesizers from 1, so both numbers are shown: 4 is
  // program 5.
  QTest::newRow("program") << Msg(0xC2, 4) << "Program Change" << 3 << "4 (program 5)"
                           << int(MonitorKind::Program);
  QTest::newRow("channel pressure") << Msg(0xD0, 90) << "Channel Pressure" << 1 << "pressure 90"
                                    << int(MonitorKind::ChannelPressure);
  // The bend is the first data byte plus 128 times the second, less 8192. Here 0 + 64 * 128 - 8192
  // = 0; the two rows below are the ends of the range, with 127 + 127 * 128 - 8192 = 8191 at the
  // top.
  QTest::newRow("pitch bend centre") << Msg(0xE0, 0, 64) << "Pitch Bend" << 1 << "0"
                                     << int(MonitorKind::PitchBend);
  QTest::newRow("pitch bend down") << Msg(0xE0, 0, 0) << "Pitch Bend" << 1 << "-8192"
                                   << int(MonitorKind::PitchBend);
  QTest::newRow("pitch bend up") << Msg(0xE0, 127, 127) << "Pitch Bend" << 1 << "8191"
                                 << int(MonitorKind::PitchBend);
  QTest::newRow("clock") << Msg(0xF8, 0) << "Clock" << 0 << "" << int(MonitorKind::System);
  QTest::newRow("active sensing") << Msg(0xFE, 0) << "Active Sensing" << 0 << "" << int(MonitorKind::System);
  // The same pairing of two 7-bit bytes, without an offset: 1 + 1 * 128 = 129.
  QTest::newRow("song position") << Msg(0xF2, 1, 1) << "Song Position" << 0 << "129 beats"
                                 << int(MonitorKind::System);
  // 0x45 is below 0x80 and so no status byte; it is shown as the plain number 69.
  QTest::newRow("no status") << Msg(0x45, 0) << "Data without status" << 0 << "69"
                             << int(MonitorKind::System);
}

void MidiMonitorTest::MessagesDecodeAsTheMonitorShowsThem() {
  // QFETCH looks a column up by name and type, so both must match the addColumn calls.
  QFETCH(uint32_t, message);
  QFETCH(QString, type);
  QFETCH(int, channel);
  QFETCH(QString, values);
  QFETCH(int, kind);
  const DecodedMessage decoded = DecodeMessage(message);
  QCOMPARE(decoded.type, type);
  QCOMPARE(decoded.channel, channel);
  QCOMPARE(decoded.values, values);
  QCOMPARE(int(decoded.kind), kind);
}

// Runs the program twice: the first run moves the monitor and shuts down, the second starts with
// the profile the first one wrote and must open the monitor at the same place and size.
void MidiMonitorTest::TheViewMenuOpensItWhereItWasLast() {
  QByteArray saved;
  {
    CAppFixture f;
    QVERIFY(!f.app->Monitor());
    CMidiMonitor& monitor = OpenMonitor(f);
    QVERIFY(monitor.isVisible());
    QCOMPARE(f.Frame().Action(Cmd::kMidiMonitor)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    // The main window's keys reach their commands from the monitor too.
    QVERIFY(monitor.actions().contains(f.Frame().Action(Cmd::kPanic)));
    monitor.setGeometry(QRect(60, 70, 1000, 360));
    // The window's place is read from the profile only after Shutdown has written it.
    f.app->Shutdown();
    CPrivateProfile profile(f.iniPath.toStdString());
    QCOMPARE(profile.GetInt(kMonitorWindowSection, "Left", -1), 60);
    QCOMPARE(profile.GetInt(kMonitorWindowSection, "Width", -1), 1000);
    QFile file(f.iniPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes are copied out while the first fixture still exists, and saved is declared outside
    // the block so that they outlive it.
    saved = file.readAll();
  }
  CAppFixture::Setup setup;
  setup.profile = saved.constData();
  CAppFixture f(setup);
  QCOMPARE(OpenMonitor(f).geometry(), QRect(60, 70, 1000, 360));
}

void MidiMonitorTest::ListsARecordedMessageAndItsSends() {
  CAppFixture f;
  CMidiMonitor& monitor = OpenMonitor(f);
  const uint32_t keys = f.engine->InHandle(0), synthA = f.engine->OutHandle(0),
                 synthB = f.engine->OutHandle(1);
  // A handle of 0 means the port is not open; the names expected below need real ones.
  QVERIFY(keys && synthA && synthB);
  Record(keys, Msg(0x90, 60, 100), {{synthA, Msg(0x90, 60, 100)}, {synthB, Msg(0x92, 72, 80)}});
  {
    // A batch without an incoming message, so it adds an "out" row and no "in" row. The braces end
    // it before the drain.
    CTrafficBatch own;
    own.Out(synthB, Msg(0xC5, 12));
  }  // a send of KORU's own
  f.app->Traffic()->Drain();
  // One message in, its two sends and the single send of its own make four rows, in the order they
  // were recorded.
  QCOMPARE(monitor.ShownRows(), 4);
  const std::vector<std::vector<QString>> expected{
      {"in", "Keys", "1", "Note On", "C4  velocity 100"},
      {"out", "Synth A", "1", "Note On", "C4  velocity 100"},
      {"out", "Synth B", "3", "Note On", "C5  velocity 80"},
      {"out", "Synth B", "6", "Program Change", "12 (program 13)"},
  };
  for (int row = 0; row < 4; ++row) QCOMPARE(RowCells(monitor, row), expected[size_t(row)]);
  QCOMPARE(monitor.OverflowText(), QString("Nothing lost"));
}

void MidiMonitorTest::ShowsWhatIsPlayedAndWhatKoruSendsForIt() {
  CAppFixture f;
  f.SwitchOn(0);  // filter 1: channel 1 to Synth A
  CMidiMonitor& monitor = OpenMonitor(f);
  // Moves what was recorded before this point into the list, and the clear then removes it.
  // Without both steps the sends of the start and of the filter's switching on would count among
  // the four rows.
  f.app->Traffic()->Drain();
  monitor.ClearButton()->click();
  f.Play(Msg(0x90, 60, 100));
  f.Play(Msg(0xF8, 0));  // the clock: nothing is sent for it
  // Picks the volume by its text, so the test does not depend on where 90 stands in the list.
  f.List(Ctl::kVolume)->setCurrentIndex(f.List(Ctl::kVolume)->findText("90"));  // a send of KORU's own
  f.app->Traffic()->Drain();
  QCOMPARE(monitor.ShownRows(), 4);
  const std::vector<std::vector<QString>> expected{
      {"in", "Keys", "1", "Note On", "C4  velocity 100"},
      {"out", "Synth A", "1", "Note On", "C4  velocity 100"},
      {"in", "Keys", "", "Clock", ""},
      {"out", "Synth A", "1", "Control Change", "7 Volume = 90"},
  };
  for (int row = 0; row < 4; ++row) QCOMPARE(RowCells(monitor, row), expected[size_t(row)]);
  // Times only go forward.
  QVERIFY(monitor.Cell(0, CMonitorModel::kTime) <= monitor.Cell(3, CMonitorModel::kTime));
}

// Sends to a port that is not open go nowhere: the monitor, the status
// bar, the "Out port" field and the zone map say so.
void MidiMonitorTest::APortThatIsNotOpenIsShownAsSuchEverywhere() {
  CAppFixture f;
  f.SwitchOn(0);
  QCOMPARE(f.Frame().PortWarningText(), QString());
  QComboBox* outPort = f.List(Ctl::kOutPort);
  QVERIFY(outPort->itemIcon(0).isNull() && outPort->itemIcon(1).isNull());
  // The default setup opens two outputs, so index 2, port 3, is the first to carry the mark of a
  // port that is not open.
  QVERIFY(!outPort->itemIcon(2).isNull());
  outPort->setCurrentIndex(2);  // port 3: nothing is open there
  QCOMPARE(f.Frame().PortWarningText(), QStringLiteral("Patch 1 sends to port 3, which is not open"));
  QVERIFY(outPort->toolTip().startsWith(QStringLiteral("Port 3 is not open")));
  const CZoneMap* map = f.View().ZoneMap();
  QCOMPARE(int(map->Zones().size()), 1);
  // The zone stays on the map with its port marked as closed, so the user can still see what the
  // filter covers.
  QVERIFY(!map->Zones().front().portOpen);
  QCOMPARE(CZoneMap::BarLabel(map->Zones().front()), QStringLiteral("1: Port 3 (not open)  Ch 1"));
  CMidiMonitor& monitor = OpenMonitor(f);
  f.app->Traffic()->Drain();
  monitor.ClearButton()->click();
  f.Play(Msg(0x90, 60, 100));
  f.List(Ctl::kVolume)->setCurrentIndex(f.List(Ctl::kVolume)->findText("90"));
  f.app->Traffic()->Drain();
  // The sends are listed although nobody hears them; the port column then shows the number with
  // "(not open)" in place of a name.
  QCOMPARE(monitor.ShownRows(), 3);
  const std::vector<std::vector<QString>> expected{
      {"in", "Keys", "1", "Note On", "C4  velocity 100"},
      {"out", "3 (not open)", "1", "Note On", "C4  velocity 100"},
      {"out", "3 (not open)", "1", "Control Change", "7 Volume = 90"},
  };
  for (int row = 0; row < 3; ++row) QCOMPARE(RowCells(monitor, row), expected[size_t(row)]);
  // Going back to an open port must take the warning and the tool tip away again.
  outPort->setCurrentIndex(1);
  QCOMPARE(f.Frame().PortWarningText(), QString());
  QVERIFY(outPort->toolTip().isEmpty());
}

void MidiMonitorTest::CountsAndShowsWhatTheFullRingDropped() {
  CAppFixture f;
  CMidiMonitor& monitor = OpenMonitor(f);
  // Empties the ring first, so that its whole capacity is free and the number lost is exactly the
  // number written beyond it.
  f.app->Traffic()->Drain();
  constexpr int kBeyond = 5;
  // A Record without sends takes one place in the ring. With no drain in between, capacity plus 5
  // writes lose 5. The mask in the call keeps the controller value within 0 to 127.
  for (size_t i = 0; i < kTrafficCapacity + kBeyond; ++i)
    Record(f.engine->InHandle(0), Msg(0xB0, 1, uint32_t(i & 0x7F)));
  f.app->Traffic()->Drain();
  QCOMPARE(f.app->Traffic()->Overflows(), uint64_t(kBeyond));
  QVERIFY2(monitor.OverflowText().startsWith("LOST 5 records"), qPrintable(monitor.OverflowText()));
  // The ring holds at least as many records as the list keeps rows, so the list is filled to its
  // limit.
  QCOMPARE(monitor.ShownRows(), CMonitorModel::kMaxRows);
  // The ring goes on after the overflow.
  Record(f.engine->InHandle(0), Msg(0x90, 64, 1));
  f.app->Traffic()->Drain();
  QCOMPARE(monitor.Cell(monitor.ShownRows() - 1, CMonitorModel::kValues), QString("E4  velocity 1"));
  // The count is a running total: the message that found room leaves it at 5.
  QCOMPARE(f.app->Traffic()->Overflows(), uint64_t(kBeyond));
}

void MidiMonitorTest::PauseKeepsTheListAndClearEmptiesIt() {
  CAppFixture f;
  CMidiMonitor& monitor = OpenMonitor(f);
  const uint32_t keys = f.engine->InHandle(0);
  Record(keys, Msg(0x90, 60, 1));
  f.app->Traffic()->Drain();
  QCOMPARE(monitor.ShownRows(), 1);
  monitor.PauseButton()->click();
  QVERIFY(monitor.IsPaused());
  Record(keys, Msg(0x90, 61, 1));
  Record(keys, Msg(0x90, 62, 1));
  // Draining goes on during the pause, so the ring does not fill up. The two messages are counted
  // as skipped and not put aside for later.
  f.app->Traffic()->Drain();
  QCOMPARE(monitor.ShownRows(), 1);
  QCOMPARE(monitor.SkippedWhilePaused(), uint64_t(2));
  QVERIFY(monitor.OverflowText().contains("paused, 2 messages not listed"));
  monitor.PauseButton()->click();
  Record(keys, Msg(0x90, 63, 1));
  f.app->Traffic()->Drain();
  // The first note and the one after the pause, 60 and 63. The skipped 61 and 62 do not come back.
  QCOMPARE(monitor.ShownRows(), 2);
  QCOMPARE(monitor.Cell(1, CMonitorModel::kValues), QString("D#4  velocity 1"));
  monitor.ClearButton()->click();
  QCOMPARE(monitor.ShownRows(), 0);
}

void MidiMonitorTest::KindsCanBeHidden() {
  CAppFixture f;
  CMidiMonitor& monitor = OpenMonitor(f);
  const uint32_t keys = f.engine->InHandle(0);
  for (uint32_t message :
       {Msg(0x90, 60, 1), Msg(0xF8, 0), Msg(0xB0, 64, 127), Msg(0xF8, 0), Msg(0x80, 60, 0)})
    Record(keys, message);
  f.app->Traffic()->Drain();
  QCOMPARE(monitor.ShownRows(), 5);
  // The filter works on rows already listed: the two clocks go and three rows stay. Hiding the
  // notes then takes both the Note On and the Note Off and leaves the controller.
  monitor.KindFilter(MonitorKind::System)->setChecked(false);  // the clock
  QCOMPARE(monitor.ShownRows(), 3);
  monitor.KindFilter(MonitorKind::Note)->setChecked(false);
  QCOMPARE(monitor.ShownRows(), 1);
  QCOMPARE(monitor.Cell(0, CMonitorModel::kType), QString("Control Change"));
  // Hidden kinds are kept: shown again, they are back in their place.
  monitor.KindFilter(MonitorKind::System)->setChecked(true);
  monitor.KindFilter(MonitorKind::Note)->setChecked(true);
  QCOMPARE(monitor.ShownRows(), 5);
  QCOMPARE(monitor.Cell(1, CMonitorModel::kType), QString("Clock"));
}

void MidiMonitorTest::AFloodKeepsOnlyTheNewestRows() {
  CAppFixture f;
  CMidiMonitor& monitor = OpenMonitor(f);
  const uint32_t keys = f.engine->InHandle(0), synthA = f.engine->OutHandle(0);
  // A second of playing at 1000 messages, each sent on through 16 filters.
  for (uint32_t i = 0; i < 1000; ++i) {
    // The remainder by 128 keeps the note in range, and 1 plus the remainder by 127 keeps the
    // velocity between 1 and 127, so no Note On turns into a Note Off.
    CTrafficBatch batch(keys, Msg(0x90, i % 128, 1 + i % 127));
    for (uint32_t s = 0; s < 16; ++s) batch.Out(synthA, Msg(0x90 | s, i % 128, 1 + i % 127));
  }
  // One drain for 1000 * (1 + 16) = 17000 records. The ring must hold them all at once, which the
  // overflow count of 0 at the end confirms.
  f.app->Traffic()->Drain();
  QCOMPARE(monitor.ShownRows(), CMonitorModel::kMaxRows);
  const int last = monitor.ShownRows() - 1;
  QCOMPARE(monitor.Cell(last, CMonitorModel::kChannel), QString("16"));
  // For i = 999 the note is 999 % 128 = 103, which is G7, and the velocity is 1 + 999 % 127 = 111.
  // Its last send has s = 15, hence channel 16 in the row above.
  QCOMPARE(monitor.Cell(last, CMonitorModel::kValues), QString("G7  velocity 111"));  // message 999
  QCOMPARE(f.app->Traffic()->Overflows(), uint64_t(0));
}

// Both arguments are nanoseconds, the message's time and then the start. The text shows their
// difference.
void MidiMonitorTest::TimesCountFromTheStart() {
  QCOMPARE(CMidiMonitor::TimeText(5'000'000'000, 5'000'000'000), QString("0:00:00.000"));
  // 61.234999999 seconds give 1 minute and 1.234 seconds: the rest is cut off, not rounded up to
  // .235.
  QCOMPARE(CMidiMonitor::TimeText(5'000'000'000 + 61'234'999'999, 5'000'000'000), QString("0:01:01.234"));
  QCOMPARE(CMidiMonitor::TimeText(3'600'000'000'000 + 1'000'000, 0), QString("1:00:00.001"));
  // A time before the start shows as zero, not as a negative or wrapped number.
  QCOMPARE(CMidiMonitor::TimeText(0, 10), QString("0:00:00.000"));
}

QTEST_MAIN(MidiMonitorTest)
#include "midi_monitor_test.moc"
