// SPDX-License-Identifier: GPL-3.0-or-later
// Keys clicked on the zone map, on the test run's private JACK server: a
// press on a key of the map's keyboard plays that note through the live
// patch as a note from the keyboard would (the split's zone, its output
// port and channel, its shift), with a velocity from where the key was
// struck, and the button's release, a drag to the next key, a drag off the
// keys or the window hidden ends it. The bars above the keys edit and
// never play. What each sound module heard is checked at an outside client.
#include <string>
#include <vector>

#include <QtTest>

#include "jack_koru.h"
#include "main_frame.h"
#include "screen_input.h"
#include "wait_for.h"
#include "zone_map.h"

namespace {

using Messages = std::vector<uint32_t>;

// A split: keys 0-59 to synth A channel 3 an octave down, keys 60-127 to
// synth B channel 1 a fifth up. The keyboard plays on channel 1.
void WriteSplit() {
  InitPatch(*g_patchbank[0], 0);
  PatchRecord& split = *g_patchbank[0];
  split.filterOn[0] = 1;
  split.lowNote[0] = 0;
  split.highNote[0] = 59;
  split.noteShift[0] = -12;
  split.outPort[0] = 0;
  split.outChannel[0] = 2;
  split.filterOn[1] = 1;
  split.lowNote[1] = 60;
  split.highNote[1] = 127;
  split.noteShift[1] = 7;
  split.outPort[1] = 1;
  split.outChannel[1] = 0;
}

bool IsNote(uint32_t message) { return (message & 0xE0) == 0x80; }

class CScreenKeysKoru : public CJackKoru {
 public:
  CScreenKeysKoru() : CJackKoru("", WriteSplit) {
    if (!Ok()) return;
    CMainFrame& frame = *App().MainFrame();
    frame.FitToView();
    frame.show();
    m_shown = QTest::qWaitForWindowExposed(&frame);
    ClearReceived();
  }
  bool Shown() const { return m_shown; }
  CZoneMap& Map() { return *App().View()->ZoneMap(); }

  // A point on a key: 'depth' 0 at its back edge, 1 at its front edge.
  QPoint On(int key, double depth = 0.5) {
    const QRect rect = Map().KeyRect(key);
    return QPoint(rect.center().x(), rect.top() + int(depth * (rect.height() - 1)));
  }
  void Press(QPoint at) { QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, at); }
  // QTest's moves carry no button; a drag's do.
  void Move(QPoint to) {
    QMouseEvent move(QEvent::MouseMove, to, Map().mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&Map(), &move);
  }
  void Release(QPoint at) { QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, at); }

  // Plays a marker from the keyboard on each side of the split and returns
  // the notes each synth heard before it: the screen's notes that came
  // first are all there, and nothing else came.
  std::pair<Messages, Messages> HeardBeforeMarkers() {
    Play({Msg(0x90, 30, 1), Msg(0x90, 100, 1)});
    const uint32_t markerA = Msg(0x92, 18, 1), markerB = Msg(0x90, 107, 1);
    auto upTo = [&](int port, uint32_t marker) {
      Messages messages;
      WaitFor([&] {
        messages.clear();
        for (const CJackPeer::Event& e : Peer().Received(port)) {
          if (e.Packed() == marker) return true;
          if (IsNote(e.Packed())) messages.push_back(e.Packed());
        }
        return false;
      });
      return messages;
    };
    return {upTo(SynthA(), markerA), upTo(SynthB(), markerB)};
  }

 private:
  bool m_shown = false;
};

}  // namespace

class ScreenKeysJackTest : public QObject {
  Q_OBJECT

 private slots:
  void AClickPlaysTheKeyThroughTheLivePatch_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("depth");
    QTest::addColumn<Messages>("heardA");
    QTest::addColumn<Messages>("heardB");
    // The low zone: synth A, channel 3, an octave down; struck at the front
    // edge, as loud as it goes.
    QTest::newRow("C3 at the front") << 48 << 1.0 << Messages{Msg(0x92, 36, 127), Msg(0x82, 36, 64)}
                                     << Messages{};
    // The high zone: synth B, channel 1, a fifth up; a black key struck at
    // its back edge, as soft as it goes.
    QTest::newRow("C#4 at the back") << 61 << 0.0 << Messages{}
                                     << Messages{Msg(0x90, 68, CZoneMap::kSoftest), Msg(0x80, 68, 64)};
    // Shifted beyond 127, folded an octave down, as the keyboard's would be.
    QTest::newRow("G9 at the front") << 127 << 1.0 << Messages{}
                                     << Messages{Msg(0x90, 122, 127), Msg(0x80, 122, 64)};
  }
  void AClickPlaysTheKeyThroughTheLivePatch() {
    QFETCH(int, key);
    QFETCH(double, depth);
    QFETCH(Messages, heardA);
    QFETCH(Messages, heardB);
    CScreenKeysKoru koru;
    QVERIFY(koru.Ok() && koru.Shown());
    const uint64_t lost = ScreenInput().Losses();
    koru.Press(koru.On(key, depth));
    koru.Release(koru.On(key, depth));
    const auto [a, b] = koru.HeardBeforeMarkers();
    QCOMPARE(a, heardA);
    QCOMPARE(b, heardB);
    QCOMPARE(ScreenInput().Losses(), lost);
    QCOMPARE(koru.Lost(), uint64_t(0));
  }

  // Each new key releases the one before; across the split the note moves
  // from one synth to the other.
  void ADragAcrossTheKeysMovesTheNoteFromKeyToKey() {
    CScreenKeysKoru koru;
    QVERIFY(koru.Ok() && koru.Shown());
    koru.Press(koru.On(57, 1.0));
    koru.Move(koru.On(57, 0.2));  // the same key: nothing new
    koru.Move(koru.On(59, 1.0));
    koru.Move(koru.On(60, 1.0));
    koru.Release(koru.On(60, 1.0));
    const auto [a, b] = koru.HeardBeforeMarkers();
    QCOMPARE(a, (Messages{Msg(0x92, 45, 127), Msg(0x82, 45, 64), Msg(0x92, 47, 127), Msg(0x82, 47, 64)}));
    QCOMPARE(b, (Messages{Msg(0x90, 67, 127), Msg(0x80, 67, 64)}));
  }

  // Off the keys nothing sounds; back on them, the key under the pointer.
  void ADragOffTheKeysEndsTheNote() {
    CScreenKeysKoru koru;
    QVERIFY(koru.Ok() && koru.Shown());
    koru.Press(koru.On(72, 1.0));
    koru.Move(QPoint(koru.On(72).x(), koru.Map().BarRect(1).center().y()));
    koru.Move(koru.On(74, 1.0));
    koru.Move(QPoint(koru.On(74).x(), koru.Map().height() + 30));  // below the window's map
    koru.Release(QPoint(koru.On(74).x(), koru.Map().height() + 30));
    const auto [a, b] = koru.HeardBeforeMarkers();
    QVERIFY(a.empty());
    QCOMPARE(b, (Messages{Msg(0x90, 79, 127), Msg(0x80, 79, 64), Msg(0x90, 81, 127), Msg(0x80, 81, 64)}));
  }

  // The window hidden while the button is down: no release will come to
  // the map, and the note ends at once.
  void HidingTheWindowEndsTheNote() {
    CScreenKeysKoru koru;
    QVERIFY(koru.Ok() && koru.Shown());
    koru.Press(koru.On(72, 1.0));
    QVERIFY(koru.Peer().WaitForReceived(koru.SynthB(), 1));
    koru.App().MainFrame()->hide();
    koru.Release(koru.On(72, 1.0));
    const auto [a, b] = koru.HeardBeforeMarkers();
    QVERIFY(a.empty());
    QCOMPARE(b, (Messages{Msg(0x90, 79, 127), Msg(0x80, 79, 64)}));
  }

  // The bars edit and never play: dragging the high zone's low end.
  void DraggingABarsEndEditsAndPlaysNothing() {
    CScreenKeysKoru koru;
    QVERIFY(koru.Ok() && koru.Shown());
    CZoneMap& map = koru.Map();
    const QPoint end(map.BarRect(1).left(), map.BarRect(1).center().y());
    koru.Press(end);
    koru.Move(QPoint(map.KeyRect(64).center().x(), end.y()));
    koru.Release(QPoint(map.KeyRect(64).center().x(), end.y()));
    QCOMPARE(int(g_patchbank[0]->lowNote[1]), 64);
    const auto [a, b] = koru.HeardBeforeMarkers();
    QVERIFY(a.empty());
    QVERIFY(b.empty());
  }
};

QTEST_MAIN(ScreenKeysJackTest)
#include "screen_keys_jack_test.moc"
