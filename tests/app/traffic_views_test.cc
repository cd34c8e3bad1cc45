// SPDX-License-Identifier: GPL-3.0-or-later
// The traffic reaches the user-interface thread only while a view that
// shows it is up: with the MIDI monitor closed, the stage view off and the
// zone map hidden, nothing is recorded, no drain runs and nothing is
// posted, however much is played; the zone map's keys wake the thread once
// per look, not once per message.
#include <QAction>
#include <QPushButton>
#include <QtTest>

#include "app_fixture.h"
#include "command_ids.h"
#include "midi_monitor.h"
#include "midi_traffic.h"
#include "midi_traffic_hub.h"
#include "played_keys.h"
#include "zone_map.h"

class TrafficViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void NoDrainWhileNoViewNeedsIt();
  void EachViewDrainsWhileShown();
  void KeysPostOncePerLook();
};

namespace {

CMidiTrafficHub& Hub(CAppFixture& f) { return *f.app->Traffic(); }
CZoneMap& Map(CAppFixture& f) { return *f.View().ZoneMap(); }

// Notes up and down over the keyboard, the posts they made handled.
void PlayNotes(CAppFixture& f, int count) {
  for (int i = 0; i < count; ++i) f.Play(Msg(i % 2 ? 0x80 : 0x90, uint8_t(i / 2 % 128), i % 2 ? 0 : 100));
}

// Long enough for several drains, had any timer been running.
void LetFramesPass(CAppFixture& f) { QTest::qWait(5 * Hub(f).FrameMs()); }

}  // namespace

void TrafficViewsTest::NoDrainWhileNoViewNeedsIt() {
  CAppFixture f;
  f.SwitchOn(0);
  Map(f).hide();
  QVERIFY(!Hub(f).IsShown(TrafficView::kZoneMap));
  QVERIFY(!Hub(f).Records());
  QCOMPARE(MidiTrafficWanted(), kTrafficKeys);  // kept on the real-time side only
  const uint64_t drains = Hub(f).Drains(), posts = PlayedKeysPosts(), ringPosts = MidiTrafficPosts();
  PlayNotes(f, 400);
  QVERIFY(!Hub(f).LookPending());
  LetFramesPass(f);
  QCOMPARE(Hub(f).Drains(), drains);
  QCOMPARE(PlayedKeysPosts(), posts);
  QCOMPARE(MidiTrafficPosts(), ringPosts);
  TrafficRecord record;
  QVERIFY(!TakeMidiTraffic(record));  // nothing was recorded
  QVERIFY(!f.Sent().empty());         // while the music went on
}

// The monitor and the stage view each record while shown, and are drained
// a frame after something passed, not while nothing does.
void TrafficViewsTest::EachViewDrainsWhileShown() {
  CAppFixture f;
  f.SwitchOn(0);
  Map(f).hide();
  f.Frame().Action(Cmd::kMidiMonitor)->trigger();
  CMidiMonitor& monitor = *f.app->Monitor();
  QVERIFY(Hub(f).Records());
  Hub(f).Drain();
  const uint64_t idle = Hub(f).Drains();
  LetFramesPass(f);
  QCOMPARE(Hub(f).Drains(), idle);  // nothing passed: no drain
  const uint64_t posts = MidiTrafficPosts();
  f.Play(Msg(0x90, 60, 100));
  f.Play(Msg(0x80, 60, 0));
  QCOMPARE(MidiTrafficPosts(), posts + 1);  // one post until the next look
  QVERIFY(Hub(f).LookPending());
  QTRY_VERIFY(monitor.ShownRows() >= 4);  // both notes and their sends
  QCOMPARE(Hub(f).Drains(), idle + 1);
  monitor.close();
  QVERIFY(!Hub(f).Records());
  f.Frame().SetStageView(true);
  QVERIFY(Hub(f).Records());
  f.Frame().SetStageView(false);
  QVERIFY(!Hub(f).Records());
  const uint64_t closed = Hub(f).Drains();
  PlayNotes(f, 100);
  LetFramesPass(f);
  QCOMPARE(Hub(f).Drains(), closed);
  // Opened again, the monitor shows nothing of what passed while it was closed.
  f.Frame().Action(Cmd::kMidiMonitor)->trigger();
  monitor.ClearButton()->click();
  Hub(f).Drain();
  QCOMPARE(monitor.ShownRows(), 0);
}

void TrafficViewsTest::KeysPostOncePerLook() {
  CAppFixture f;
  QVERIFY(Map(f).isVisible());
  QVERIFY(Hub(f).IsShown(TrafficView::kZoneMap));
  QVERIFY(!Hub(f).LookPending());
  QCOMPARE(MidiTrafficWanted(), kTrafficKeys);
  const uint64_t posts = PlayedKeysPosts(), drains = Hub(f).Drains();
  // Many changes before the thread looks: one post.
  for (uint8_t key = 40; key < 80; ++key) f.midi->Inject(0, Msg(0x90, key, 100));
  QCOMPARE(PlayedKeysPosts(), posts + 1);
  QTRY_VERIFY(Map(f).IsKeyLit(79));
  for (int key = 40; key < 80; ++key) QVERIFY(Map(f).IsKeyLit(key));
  QCOMPARE(Hub(f).Drains(), drains + 1);
  // A note-on of a key held already changes nothing and posts nothing.
  f.midi->Inject(0, Msg(0x91, 60, 90));
  QCOMPARE(PlayedKeysPosts(), posts + 1);
  // After the look the next change posts again.
  f.midi->Inject(0, Msg(0x80, 60, 0));
  QCOMPARE(PlayedKeysPosts(), posts + 2);
  QTRY_VERIFY(!Map(f).IsKeyLit(60));
  // Hidden, the map is not told; shown again, it shows what is held by then.
  Map(f).hide();
  f.midi->Inject(0, Msg(0x80, 61, 0));
  f.midi->Inject(0, Msg(0x90, 20, 64));
  QCOMPARE(PlayedKeysPosts(), posts + 2);
  Map(f).show();
  QVERIFY(!Map(f).IsKeyLit(61));
  QVERIFY(Map(f).IsKeyLit(62));
  QVERIFY(Map(f).IsKeyLit(20));
}

QTEST_MAIN(TrafficViewsTest)
#include "traffic_views_test.moc"
