// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard zone map under the editor form: a bar per filter that is on
// with its port and channel, the shifted range as a second bar, a click
// selects a filter, and dragging a bar's end changes that limit as an edit
// of the form would: the record, the note field, the live table at once,
// the modified flag.
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include "app_fixture.h"
#include "midi_traffic.h"
#include "midi_traffic_hub.h"
#include "screen_input.h"
#include "zone_map.h"

class ZoneMapTest : public QObject {
  Q_OBJECT

 private slots:
  void TheKeyboardHas128KeysWithMiddleCWhereItBelongs();
  void BarsAreTheFiltersThatAreOn();
  void ABarSpansItsKeysAndAShiftAddsAFaintBar_data();
  void ABarSpansItsKeysAndAShiftAddsAFaintBar();
  void ClickingABarSelectsItsFilter();
  void DraggingAnEndChangesTheLimitAndIsHeardAtOnce();
  void AnEndStopsAtTheOtherEnd();
  void DraggingAnotherFiltersEndSelectsItFirst();
  void EditsOfTheFormMoveTheBars();
  void KeysPlayedLightUp();
  void AClickedKeyPlaysAndShowsAsFromTheScreen();
  void AnotherWindowTakingTheFocusEndsTheNote();
  void TheEndOfTheProgramEndsTheNote();
};

namespace {

CZoneMap& Map(CAppFixture& f) { return *f.View().ZoneMap(); }

// Shows the window so the map has its width, and waits until it is drawn.
void ShowWindow(CAppFixture& f) {
  f.Frame().FitToView();
  f.Frame().show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.Frame()));
}

void SetFilter(PatchRecord& patch, int filter, int low, int high, int shift, int port, int channel) {
  patch.filterOn[filter] = 1;
  patch.lowNote[filter] = uint8_t(low);
  patch.highNote[filter] = uint8_t(high);
  patch.noteShift[filter] = int8_t(shift);
  patch.outPort[filter] = uint8_t(port);
  patch.outChannel[filter] = uint8_t(channel);
}

QPoint AtKey(CZoneMap& map, int filter, int key) {
  return QPoint(map.KeyRect(key).center().x(), map.BarRect(filter).center().y());
}

void Drag(CZoneMap& map, QPoint from, QPoint to) {
  QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(&map, to);
  QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, to);
}

}  // namespace

void ZoneMapTest::TheKeyboardHas128KeysWithMiddleCWhereItBelongs() {
  CZoneMap map;
  map.resize(751, 160);
  int whiteKeys = 0;
  for (int key = 0; key < 128; ++key) {
    const QRect rect = map.KeyRect(key);
    QVERIFY(!rect.isEmpty());
    QCOMPARE(map.KeyAt(rect.center().x()), key);
    const bool white = rect.height() > map.KeyRect(1).height();
    whiteKeys += white ? 1 : 0;
    if (key > 0) QVERIFY(rect.center().x() > map.KeyRect(key - 1).center().x());
  }
  QCOMPARE(whiteKeys, 75);
  QVERIFY(map.KeyRect(60).height() > map.KeyRect(61).height());  // C4 is white
  QCOMPARE(map.KeyRect(127).right(), 749);                       // G9 ends at the right edge
  QCOMPARE(map.KeyRect(0).left(), 0);
  QVERIFY(map.KeyRect(-1).isEmpty());
  QVERIFY(map.KeyRect(128).isEmpty());
}

void ZoneMapTest::BarsAreTheFiltersThatAreOn() {
  CAppFixture f;
  PatchRecord& patch = f.Patch(0);
  SetFilter(patch, 2, 0, 59, -3, 1, 4);
  SetFilter(patch, 5, 60, 127, 0, 0, 0);
  SetFilter(patch, 9, 30, 90, 0, 3, 15);
  patch.filterOn[9] = 0;  // off: no bar
  patch.transpose = 5;
  f.View().LoadPatchLive();
  const std::vector<Zone> expected{{2, 0, 59, 2, 1, 4}, {5, 60, 127, 5, 0, 0}};
  QCOMPARE(Map(f).Zones(), expected);
  QCOMPARE(CZoneMap::BarLabel(expected[0]), QString("3: Port 2  Ch 5  shift +2"));
  QCOMPARE(CZoneMap::BarLabel({5, 60, 127, 0, 0, 0}), QString("6: Port 1  Ch 1"));
  QCOMPARE(CZoneMap::BarLabel({0, 0, 127, -12, 15, 15}), QString("1: Port 16  Ch 16  shift -12"));
  QVERIFY(Map(f).BarRect(9).isEmpty());
}

void ZoneMapTest::ABarSpansItsKeysAndAShiftAddsAFaintBar_data() {
  QTest::addColumn<int>("low");
  QTest::addColumn<int>("high");
  QTest::addColumn<int>("shift");
  QTest::addColumn<int>("shiftedLow");  // -1: no faint bar
  QTest::addColumn<int>("shiftedHigh");
  QTest::newRow("whole keyboard") << 0 << 127 << 0 << -1 << -1;
  QTest::newRow("an octave up") << 48 << 59 << 12 << 60 << 71;
  QTest::newRow("down, cut at the bottom") << 0 << 30 << -12 << 0 << 18;
  QTest::newRow("up, cut at the top") << 100 << 127 << 24 << 124 << 127;
  QTest::newRow("shifted off the keyboard") << 120 << 127 << 40 << -1 << -1;
  QTest::newRow("one key") << 60 << 60 << 7 << 67 << 67;
}

void ZoneMapTest::ABarSpansItsKeysAndAShiftAddsAFaintBar() {
  QFETCH(int, low);
  QFETCH(int, high);
  QFETCH(int, shift);
  QFETCH(int, shiftedLow);
  QFETCH(int, shiftedHigh);
  CZoneMap map;
  map.resize(751, 160);
  map.SetZones({{4, low, high, shift, 0, 0}}, 4);
  const QRect bar = map.BarRect(4);
  QCOMPARE(bar.left(), map.KeyRect(low).left());
  QCOMPARE(bar.right(), map.KeyRect(high).right());
  QVERIFY(bar.bottom() < map.KeyRect(0).top());  // the bars stand above the keys
  const QRect faint = map.ShiftedBarRect(4);
  if (shiftedLow < 0) {
    QVERIFY(faint.isEmpty());
  } else {
    QCOMPARE(faint.left(), map.KeyRect(shiftedLow).left());
    QCOMPARE(faint.right(), map.KeyRect(shiftedHigh).right());
    QVERIFY(faint.top() > bar.bottom());  // below the bar in its row
  }
}

void ZoneMapTest::ClickingABarSelectsItsFilter() {
  CAppFixture f;
  SetFilter(f.Patch(0), 0, 0, 59, 0, 0, 0);
  SetFilter(f.Patch(0), 3, 60, 127, 0, 1, 0);
  f.View().LoadPatchLive();
  ShowWindow(f);
  QCOMPARE(f.View().CurrentFilter(), 0);
  QTest::mouseClick(&Map(f), Qt::LeftButton, Qt::NoModifier, Map(f).BarRect(3).center());
  QCOMPARE(f.View().CurrentFilter(), 3);
  QCOMPARE(Map(f).CurrentFilter(), 3);
  QVERIFY(f.View().findChild<QRadioButton*>("id205")->isChecked());
  QCOMPARE(qobject_cast<QLineEdit*>(f.View().Control(Ctl::kLowNote))->text(), QString("C4"));
  // Clicking a bar changes nothing in the patch.
  QVERIFY(!f.Doc().IsModified());
  QTest::mouseClick(&Map(f), Qt::LeftButton, Qt::NoModifier, Map(f).BarRect(0).center());
  QCOMPARE(f.View().CurrentFilter(), 0);
}

void ZoneMapTest::DraggingAnEndChangesTheLimitAndIsHeardAtOnce() {
  CAppFixture f;
  f.SwitchOn(0);  // C-1 to G9, port 1
  ShowWindow(f);
  f.Doc().SetModifiedFlag(false);
  const int slot = f.engine->SlotOfFilter(0);
  QVERIFY(slot >= 0);

  const QRect bar = Map(f).BarRect(0);
  Drag(Map(f), QPoint(bar.right(), bar.center().y()), AtKey(Map(f), 0, 72));
  QCOMPARE(int(f.Patch(0).highNote[0]), 72);
  QCOMPARE(int(f.TableByte(LiveOffset::highNote, slot)), 72);
  QCOMPARE(qobject_cast<QLineEdit*>(f.View().Control(Ctl::kHighNote))->text(), QString("C5"));
  QVERIFY(f.Doc().IsModified());
  QCOMPARE(Map(f).Zones().front().high, 72);

  // The low end, from the left.
  Drag(Map(f), QPoint(Map(f).BarRect(0).left(), bar.center().y()), AtKey(Map(f), 0, 36));
  QCOMPARE(int(f.Patch(0).lowNote[0]), 36);
  QCOMPARE(int(f.TableByte(LiveOffset::lowNote, slot)), 36);
  QCOMPARE(qobject_cast<QLineEdit*>(f.View().Control(Ctl::kLowNote))->text(), QString("C2"));

  // The next notes are filtered by the new range.
  f.Sent();
  for (int key : {35, 36, 72, 73}) f.Play(Msg(0x90, uint32_t(key), 100));
  QCOMPARE(f.Sent(0), (std::vector<uint32_t>{Msg(0x90, 36, 100), Msg(0x90, 72, 100)}));
}

void ZoneMapTest::AnEndStopsAtTheOtherEnd() {
  CAppFixture f;
  SetFilter(f.Patch(0), 0, 50, 70, 0, 0, 0);
  f.View().LoadPatchLive();
  ShowWindow(f);
  const QRect bar = Map(f).BarRect(0);
  Drag(Map(f), QPoint(bar.left(), bar.center().y()), AtKey(Map(f), 0, 100));
  QCOMPARE(int(f.Patch(0).lowNote[0]), 70);
  QCOMPARE(int(f.Patch(0).highNote[0]), 70);
  // A press inside the bar grabs no end: moving changes nothing.
  SetFilter(f.Patch(0), 0, 20, 90, 0, 0, 0);
  f.View().LoadPatchLive();
  Drag(Map(f), AtKey(Map(f), 0, 55), AtKey(Map(f), 0, 10));
  QCOMPARE(int(f.Patch(0).lowNote[0]), 20);
  QCOMPARE(int(f.Patch(0).highNote[0]), 90);
}

void ZoneMapTest::DraggingAnotherFiltersEndSelectsItFirst() {
  CAppFixture f;
  SetFilter(f.Patch(0), 0, 0, 59, 0, 0, 0);
  SetFilter(f.Patch(0), 1, 60, 127, 0, 1, 0);
  f.View().LoadPatchLive();
  ShowWindow(f);
  const QRect bar = Map(f).BarRect(1);
  Drag(Map(f), QPoint(bar.left(), bar.center().y()), AtKey(Map(f), 1, 48));
  QCOMPARE(f.View().CurrentFilter(), 1);
  QCOMPARE(int(f.Patch(0).lowNote[1]), 48);
  QCOMPARE(int(f.Patch(0).lowNote[0]), 0);
  QCOMPARE(int(f.Patch(0).highNote[0]), 59);
  QCOMPARE(int(f.TableByte(LiveOffset::lowNote, f.engine->SlotOfFilter(1))), 48);
}

void ZoneMapTest::EditsOfTheFormMoveTheBars() {
  CAppFixture f;
  f.SwitchOn(0);
  QCOMPARE(Map(f).Zones().size(), size_t(1));
  f.List(Ctl::kOutPort)->setCurrentIndex(1);
  f.List(Ctl::kOutChannel)->setCurrentIndex(9);
  QCOMPARE(Map(f).Zones().front(), (Zone{0, 0, 127, 0, 1, 9}));
  f.List(Ctl::kNoteShift)->setCurrentIndex(f.List(Ctl::kNoteShift)->findText("12"));
  QCOMPARE(Map(f).Zones().front().shift, 12);
  f.SwitchOn(4);
  QCOMPARE(Map(f).Zones().size(), size_t(2));
  QCOMPARE(Map(f).CurrentFilter(), 4);
  f.Check(Ctl::kFilterSwitch)->setChecked(false);
  QCOMPARE(Map(f).Zones().size(), size_t(1));
  // Another patch shows its own bars.
  f.Play(Msg(0xC0, 7));
  QVERIFY(Map(f).Zones().empty());
}

// The callback tells what came in; the map lights what is held, on any
// channel, whether a filter takes it or not.
void ZoneMapTest::KeysPlayedLightUp() {
  CAppFixture f;
  f.SwitchOn(0);
  for (uint32_t message : {Msg(0x90, 60, 100), Msg(0x90, 64, 90), Msg(0x95, 30, 1), Msg(0x90, 67, 1)})
    f.Play(message);
  f.app->Traffic()->Drain();
  for (int key : {30, 60, 64, 67}) QVERIFY2(Map(f).IsKeyLit(key), qPrintable(QString::number(key)));
  QVERIFY(!Map(f).IsKeyLit(62));
  f.Play(Msg(0x80, 60, 0));
  f.Play(Msg(0x90, 64, 0));  // velocity 0 is a release
  f.app->Traffic()->Drain();
  QVERIFY(!Map(f).IsKeyLit(60));
  QVERIFY(!Map(f).IsKeyLit(64));
  QVERIFY(Map(f).IsKeyLit(67));
  // What KORU sends lights nothing: a note-on sent for a learned shift.
  f.Play(Msg(0x80, 67, 0));
  f.Play(Msg(0x85, 30, 0));
  f.List(Ctl::kNoteShift)->setCurrentIndex(f.List(Ctl::kNoteShift)->findText("12"));
  f.Play(Msg(0x90, 50, 1));
  f.app->Traffic()->Drain();
  QVERIFY(Map(f).IsKeyLit(50));
  QVERIFY(!Map(f).IsKeyLit(62));
  // The keys held are not kept in the monitor's ring: its losses put out
  // no key.
  f.app->Traffic()->SetShown(TrafficView::kMonitor, true);
  for (size_t i = 0; i < kTrafficCapacity + 1; ++i) CTrafficBatch(f.engine->InHandle(0), Msg(0xF8, 0));
  f.app->Traffic()->Drain();
  QVERIFY(f.app->Traffic()->Overflows() > 0);
  QVERIFY(Map(f).IsKeyLit(50));
}

// On the loopback the click is filtered at once: its note-on reaches the
// output, the monitor lists it as the screen's, its key lights, and the
// button's release sends the note-off.
void ZoneMapTest::AClickedKeyPlaysAndShowsAsFromTheScreen() {
  CAppFixture f;
  f.SwitchOn(0);
  ShowWindow(f);
  f.Sent();
  CMidiTrafficHub& hub = *f.app->Traffic();
  hub.SetShown(TrafficView::kMonitor, true);
  QSignalSpy arrived(&hub, &CMidiTrafficHub::Arrived);
  const QRect key = Map(f).KeyRect(60);
  QTest::mousePress(&Map(f), Qt::LeftButton, Qt::NoModifier, QPoint(key.center().x(), key.bottom()));
  QCOMPARE(f.Sent(), (std::vector<uint32_t>{Msg(0x90, 60, CZoneMap::kLoudest)}));
  hub.Drain();
  QVERIFY(Map(f).IsKeyLit(60));
  QCOMPARE(arrived.count(), 1);
  const auto events = arrived.takeFirst().at(0).value<std::vector<TrafficEvent>>();
  QVERIFY(!events.empty());
  QCOMPARE(events.front().out, false);
  QCOMPARE(events.front().handle, kScreenInputHandle);
  QCOMPARE(hub.PortName(events.front().handle), QString::fromLatin1(kScreenPortName));
  QTest::mouseRelease(&Map(f), Qt::LeftButton, Qt::NoModifier, QPoint(key.center().x(), key.bottom()));
  QCOMPARE(f.Sent(), (std::vector<uint32_t>{Msg(0x80, 60, 64)}));
  hub.Drain();
  QVERIFY(!Map(f).IsKeyLit(60));
}

// The button's release then goes to the other window: the map ends the
// note when its window loses the focus.
void ZoneMapTest::AnotherWindowTakingTheFocusEndsTheNote() {
  CAppFixture f;
  f.SwitchOn(0);
  ShowWindow(f);
  QVERIFY(QTest::qWaitForWindowActive(&f.Frame()));
  f.Sent();
  const QRect key = Map(f).KeyRect(64);
  QTest::mousePress(&Map(f), Qt::LeftButton, Qt::NoModifier, key.center());
  QCOMPARE(f.Sent().size(), size_t(1));
  QWidget other;
  other.show();
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  QCOMPARE(f.Sent(), (std::vector<uint32_t>{Msg(0x80, 64, 64)}));
  QTest::mouseRelease(&Map(f), Qt::LeftButton, Qt::NoModifier, key.center());
  QVERIFY(f.Sent().empty());  // released once
}

// The window closed with the button still down: the note ends once.
void ZoneMapTest::TheEndOfTheProgramEndsTheNote() {
  CAppFixture f;
  f.SwitchOn(0);
  ShowWindow(f);
  f.Sent();
  QTest::mousePress(&Map(f), Qt::LeftButton, Qt::NoModifier, Map(f).KeyRect(67).center());
  QCOMPARE(f.Sent().size(), size_t(1));
  f.app.reset();
  QCOMPARE(f.Sent(), (std::vector<uint32_t>{Msg(0x80, 67, 64)}));
}

QTEST_MAIN(ZoneMapTest)
#include "zone_map_test.moc"
