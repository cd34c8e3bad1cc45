// SPDX-License-Identifier: GPL-3.0-or-later
// "Learn" in the stage controls' dialogs, on the loopback MIDI system: a
// control moved on the keyboard while a button listens fills the dialog's
// fields and reaches no output, no panic and no patch change; a second
// click or Escape cancels and leaves the fields and the live path as they
// were.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "cc_router_dlg.h"
#include "config.h"
#include "control_learner.h"
#include "dialog_fixture.h"
#include "engine_fixture.h"
#include "ext_controller_dlg.h"
#include "live_patch_table.h"
#include "master_channel_dlg.h"
#include "midi_input_handler.h"

namespace {

uint32_t Controller(int channel, int number, int value) {
  return uint32_t(0xB0 | channel) | uint32_t(number) << 8 | uint32_t(value) << 16;
}
uint32_t Program(int channel, int number) { return uint32_t(0xC0 | channel) | uint32_t(number) << 8; }

const QByteArray kOpenPorts = "[Opend Ports]\nIn_0=Keys\nOut_0=Synth\nOut_1=Rack\n";

// Router 2 copies controller 30 of channel 3, the master channel, to port
// 2: whatever it sends shows that the live path plays.
void RouteController30(CMidiEngine& engine) {
  engine.SetMasterChannel(2);
  g_routes[1] = ControllerRoute{1, 1, 2, 4, 30};
  engine.SetControllerRouter(2, 1, 30, 2, 4, 1);
}

std::vector<uint32_t> PostedIds(CDialogEngine& fixture) {
  std::vector<uint32_t> ids;
  for (const auto& posted : fixture.TakePosted()) ids.push_back(posted.id);
  return ids;
}

uint32_t LearnMode(const CMidiEngine& engine) { return LoadWord(engine.LiveTable(), LiveOffset::learnMode); }

}  // namespace

class ControlLearnTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { ClearConfig(); }

  // The controller router 2 copies, played while router 1 learns: router 1
  // takes its channel and number at once, nothing leaves, and once learned
  // both routers copy it.
  void routerLearnsAControllerAndNothingIsSent() {
    CDialogEngine fixture({"Keys"}, {"Synth", "Rack"}, kOpenPorts);
    fixture.StartUp();
    RouteController30(*fixture.engine);
    CCcRouterDlg dlg(*fixture.engine);
    dlg.show();
    auto* learn = Control<QPushButton>(&dlg, CcRouterCtl::kRouter1Learn);
    QVERIFY(learn && learn->isEnabled());
    QCOMPARE(learn->text(), QStringLiteral("Learn"));
    fixture.midi->TakeSent();

    QTest::mouseClick(learn, Qt::LeftButton);
    QVERIFY(learn->isChecked());
    QCOMPARE(learn->text(), QStringLiteral("Listening..."));
    QVERIFY(fixture.midi->Inject(0, Controller(2, 30, 99)));
    QVERIFY(fixture.midi->TakeSent().empty());
    QVERIFY(PostedIds(fixture).empty());  // dispatches: the dialog hears it

    QCOMPARE(dlg.Router(0).inChannel->currentText(), QStringLiteral("3"));
    QCOMPARE(dlg.Router(0).controller->currentIndex(), 30);
    QCOMPARE(g_routes[0].inChannel, uint8_t(2));
    QCOMPARE(g_routes[0].controller, uint8_t(30));
    QVERIFY(!learn->isChecked());
    QCOMPARE(learn->text(), QStringLiteral("Learn"));
    QCOMPARE(LearnMode(*fixture.engine), 0u);

    QTest::mouseClick(dlg.Router(0).on, Qt::LeftButton);
    fixture.midi->Inject(0, Controller(2, 30, 5));
    const auto sent = fixture.midi->TakeSent();
    QCOMPARE(sent.size(), size_t(2));
    QCOMPARE(sent[0].message, Controller(g_routes[0].outChannel, 30, 5));
    QCOMPARE(sent[1].message, Controller(4, 30, 5));
  }

  // The panic controller played while the Panic list learns panics nothing;
  // a program change does not end the listening of a controller's list.
  void externalControllerLearnsAndNeitherPanicsNorChangesPatch() {
    CDialogEngine fixture({"Keys"}, {"Synth", "Rack"}, kOpenPorts);
    fixture.StartUp();
    RouteController30(*fixture.engine);
    CExtControllerDlg dlg(*fixture.engine, *fixture.engine);
    dlg.show();
    auto* learn = Control<QPushButton>(&dlg, ExtControllerCtl::kPanicLearn);
    QTest::mouseClick(learn, Qt::LeftButton);
    fixture.midi->TakeSent();

    fixture.midi->Inject(0, Program(2, 5));  // a patch change, were it playing
    QVERIFY(PostedIds(fixture).empty());
    QVERIFY(learn->isChecked());  // the program change was no controller
    fixture.midi->Inject(0, Controller(2, 96, 64));  // a playlist step, were it playing
    QVERIFY(PostedIds(fixture).empty());
    QVERIFY(fixture.midi->TakeSent().empty());
    QVERIFY(!learn->isChecked());
    QCOMPARE(dlg.PanicCombo()->currentText(), QStringLiteral("96 Increment"));
    QCOMPARE(dlg.DecrementCombo()->currentText(), QStringLiteral("97 Decrement"));
    QCOMPARE(fixture.engine->PanicController(), uint8_t(123));  // OK only

    QTest::mouseClick(Control<QPushButton>(&dlg, ExtControllerCtl::kOk), Qt::LeftButton);
    QCOMPARE(fixture.engine->PanicController(), uint8_t(96));
    fixture.midi->Inject(0, Controller(2, 96, 1));
    QCOMPARE(PostedIds(fixture), std::vector<uint32_t>{UM_PANIC});  // learning over, it plays
  }

  // A program change on channel 6 while the master channel learns: the edit
  // shows 6, no patch is selected, and OK commits it.
  void masterChannelLearnsFromAProgramChange() {
    CDialogEngine fixture({"Keys"}, {"Synth", "Rack"}, kOpenPorts);
    fixture.StartUp();
    CMasterChannelDlg dlg(*fixture.engine, *fixture.engine);
    dlg.show();
    QTest::mouseClick(Control<QPushButton>(&dlg, MasterChannelCtl::kLearn), Qt::LeftButton);
    fixture.midi->Inject(0, Program(5, 12));
    QVERIFY(PostedIds(fixture).empty());
    QCOMPARE(Control<QLineEdit>(&dlg, MasterChannelCtl::kChannelEdit)->text(), QStringLiteral("6"));
    QCOMPARE(fixture.engine->MasterChannel(), uint8_t(0));  // OK only
    QTest::mouseClick(Control<QPushButton>(&dlg, MasterChannelCtl::kOk), Qt::LeftButton);
    QCOMPARE(fixture.engine->MasterChannel(), uint8_t(5));
    fixture.midi->Inject(0, Program(5, 12));
    QCOMPARE(PostedIds(fixture), std::vector<uint32_t>{UM_PROGRAM_CHANGE});
  }

  // A second click and Escape each stop the listening: the fields stay,
  // the dialog stays open, and the keyboard plays again at once.
  void cancelLeavesTheDialogAndTheLivePathUnchanged_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("second click") << false;
    QTest::newRow("Escape") << true;
  }
  void cancelLeavesTheDialogAndTheLivePathUnchanged() {
    QFETCH(bool, escape);
    CDialogEngine fixture({"Keys"}, {"Synth", "Rack"}, kOpenPorts);
    fixture.StartUp();
    RouteController30(*fixture.engine);
    const ControllerRoute before = g_routes[0];
    CCcRouterDlg dlg(*fixture.engine);
    dlg.show();
    auto* learn = Control<QPushButton>(&dlg, CcRouterCtl::kRouter1Learn);
    QTest::mouseClick(learn, Qt::LeftButton);
    QCOMPARE(LearnMode(*fixture.engine), kLearnControls);
    if (escape)
      QTest::keyClick(learn, Qt::Key_Escape);
    else
      QTest::mouseClick(learn, Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    QVERIFY(!learn->isChecked());
    QCOMPARE(learn->text(), QStringLiteral("Learn"));
    QCOMPARE(LearnMode(*fixture.engine), 0u);

    fixture.midi->TakeSent();
    fixture.midi->Inject(0, Controller(2, 30, 7));
    QVERIFY(PostedIds(fixture).empty());
    QCOMPARE(dlg.Router(0).controller->currentIndex(), int(before.controller));
    QCOMPARE(dlg.Router(0).inChannel->currentIndex(), int(before.inChannel));
    QVERIFY(g_routes[0].controller == before.controller && g_routes[0].inChannel == before.inChannel);
    const auto sent = fixture.midi->TakeSent();
    QCOMPARE(sent.size(), size_t(1));  // router 2 plays again
    QCOMPARE(sent[0].message, Controller(4, 30, 7));

    if (escape) {  // Escape with nothing listening closes the dialog as before
      QTest::keyClick(learn, Qt::Key_Escape);
      QVERIFY(!dlg.isVisible());
    }
  }

  // A dialog closed while a button listens gives the keyboard back: the
  // notify window and the learn mode are those of before.
  void closingWhileListeningGivesTheKeyboardBack() {
    CDialogEngine fixture({"Keys"}, {"Synth", "Rack"}, kOpenPorts);
    fixture.StartUp();
    const uint32_t window = LoadWord(fixture.engine->LiveTable(), LiveOffset::notifyWindow);
    {
      CMasterChannelDlg dlg(*fixture.engine, *fixture.engine);
      dlg.show();
      QTest::mouseClick(Control<QPushButton>(&dlg, MasterChannelCtl::kLearn), Qt::LeftButton);
      QVERIFY(LoadWord(fixture.engine->LiveTable(), LiveOffset::notifyWindow) != window);
      QTest::mouseClick(Control<QPushButton>(&dlg, MasterChannelCtl::kCancel), Qt::LeftButton);
      QVERIFY(!dlg.Learner()->IsListening());
      QTest::mouseClick(Control<QPushButton>(&dlg, MasterChannelCtl::kLearn), Qt::LeftButton);
    }  // destroyed while listening
    QCOMPARE(LoadWord(fixture.engine->LiveTable(), LiveOffset::notifyWindow), window);
    QCOMPARE(LearnMode(*fixture.engine), 0u);
    fixture.midi->Inject(0, Program(0, 3));
    QCOMPARE(PostedIds(fixture), std::vector<uint32_t>{UM_PROGRAM_CHANGE});
  }
};

QTEST_MAIN(ControlLearnTest)
#include "control_learn_test.moc"
