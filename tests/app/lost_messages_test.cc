// SPDX-License-Identifier: GPL-3.0-or-later
// The lost-message pane of the status bar: blank while nothing is lost; it
// counts what the MIDI system, the record of followed notes, the
// window-message queue and the queue of notes clicked on the zone map drop,
// names the kinds in its tool tip, and a click counts from zero again.
#include <QMouseEvent>
#include <QStatusBar>
#include <QtTest>

#include "app_fixture.h"
#include "edit_filter_ids.h"
#include "lost_messages_pane.h"
#include "screen_input.h"

namespace {

void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2)); }

}  // namespace

class LostMessagesTest : public QObject {
  Q_OBJECT

 private slots:
  void ThePaneCountsWhatIsLostAndAClickResetsIt() {
    CAppFixture f;
    CLostMessagesPane* pane = f.Frame().statusBar()->findChild<CLostMessagesPane*>("lostMessages");
    QVERIFY(pane);
    QCOMPARE(pane, f.Frame().LostMessagesPane());
    pane->Reset();
    QCOMPARE(pane->text(), QString());
    QVERIFY(pane->toolTip().startsWith("No message lost"));

    // Sends beyond what the output's record holds are dropped by the
    // loopback system.
    const uint32_t out = f.midi->OutHandleOf(0);
    QVERIFY(out != 0);
    constexpr int kTooMany = 3;
    for (int i = 0; i < (1 << 16) + kTooMany; ++i) f.midi->SendShort(out, Msg(0x90, 60, 1));
    pane->Refresh();
    QCOMPARE(pane->Total(), uint64_t(kTooMany));
    QCOMPARE(pane->text(), QString("LOST 3"));
    QVERIFY2(pane->toolTip().contains("3 sends dropped: output queue full"), qPrintable(pane->toolTip()));

    // Notifications beyond what the window-message queue holds.
    const uint64_t droppedBefore = DroppedWindowMessages();
    for (size_t i = 0; i < kWindowMessageCapacity + 2; ++i) PostMessage(f.View().WindowId(), 0x7FF0, 0, 0);
    const uint64_t dropped = DroppedWindowMessages() - droppedBefore;
    QVERIFY(dropped >= 2);
    DispatchWindowMessages();
    pane->Refresh();
    QCOMPARE(pane->Total(), kTooMany + dropped);
    QVERIFY2(pane->toolTip().contains(QStringLiteral("%1 notifications dropped").arg(dropped)),
             qPrintable(pane->toolTip()));

    // A click: nothing lost since.
    f.Frame().show();
    Click(pane);
    QCOMPARE(pane->text(), QString());
    QCOMPARE(pane->Total(), uint64_t(0));
    f.midi->TakeSent();
    f.midi->SendShort(out, Msg(0x90, 60, 1));
    pane->Refresh();
    QCOMPARE(pane->Total(), uint64_t(0));  // room again: nothing lost
  }

  // With release where played on, a key held while its filter is sent to
  // one place after another keeps 16 of them; the release for the 17th is
  // lost, and the pane counts it.
  void AKeyHeldInMorePlacesThanTheRecordKeepsCountsItsLostRelease() {
    CAppFixture f;
    CLostMessagesPane* pane = f.Frame().LostMessagesPane();
    pane->Reset();
    f.engine->SetReleaseWherePlayed(true);
    f.SwitchOn(0);
    for (int place = 0; place <= 16; ++place) {
      f.List(Ctl::kOutPort)->setCurrentIndex(place / 16);
      f.List(Ctl::kOutChannel)->setCurrentIndex(place % 16);
      f.Play(Msg(0x90, 60, 100));
    }
    f.Sent();
    f.Play(Msg(0x80, 60, 0));
    QCOMPARE(f.Sent().size(), size_t(16));
    pane->Refresh();
    QCOMPARE(pane->Total(), uint64_t(1));
    QVERIFY2(pane->toolTip().contains("1 note-offs and pedal releases not sent where played"),
             qPrintable(pane->toolTip()));
  }

  // Notes clicked on the zone map faster than the input thread takes them:
  // what the full queue refuses is counted.
  void NotesFromTheScreenThatFindTheQueueFullAreCounted() {
    CAppFixture f;
    CLostMessagesPane* pane = f.Frame().LostMessagesPane();
    pane->Reset();
    // The loopback hands them over at once when told; not told, they wait.
    for (size_t i = 0; i <= CScreenInput::kCapacity; ++i) ScreenInput().Queue(Msg(0xDF, 1));
    pane->Refresh();
    QCOMPARE(pane->Total(), uint64_t(1));
    QVERIFY2(pane->toolTip().contains("1 notes played on the screen dropped"), qPrintable(pane->toolTip()));
    MidiSystem().ScreenInputQueued();
    QVERIFY(ScreenInput().Queue(Msg(0xDF, 1)));
    MidiSystem().ScreenInputQueued();
  }

  // Hidden, the pane does not look (no timer runs); the counters go on
  // counting, so shown again it shows exactly what was lost meanwhile.
  void AHiddenPaneDoesNotLookAndShowsTheExactCountWhenShown() {
    CAppFixture f;
    f.Frame().show();
    CLostMessagesPane* pane = f.Frame().LostMessagesPane();
    QVERIFY(pane->isVisible());
    pane->Reset();
    QVERIFY(pane->findChild<QTimer*>()->isActive());
    f.Frame().statusBar()->hide();
    QVERIFY(!pane->findChild<QTimer*>()->isActive());
    const uint32_t out = f.midi->OutHandleOf(0);
    for (int i = 0; i < (1 << 16) + 5; ++i) f.midi->SendShort(out, Msg(0x90, 60, 1));
    QCOMPARE(pane->text(), QString());
    f.Frame().statusBar()->show();
    QVERIFY(pane->findChild<QTimer*>()->isActive());
    QCOMPARE(pane->text(), QString("LOST 5"));
  }
};

QTEST_MAIN(LostMessagesTest)
#include "lost_messages_test.moc"
