// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "cc_router_dlg.h"
#include "config.h"
#include "dialog_fixture.h"
#include "engine_fixture.h"
#include "live_patch_table.h"

namespace {

// Packs a control change into one word: status and channel in the low byte, number in bits 8 to
// 15, value from bit 16. Controller(5, 7, 100) gives 0x6407B5. The channel counts from 0, and
// nothing is masked, so an argument out of range would spill into its neighbours.
uint32_t Controller(int channel, int number, int value) {
  return uint32_t(0xB0 | channel) | uint32_t(number) << 8 | uint32_t(value) << 16;
}

// Two outputs, so that the device index of a sent message tells whether a route went to port 0 or
// port 1.
const QByteArray kOpenPorts = "[Opend Ports]\nIn_0=Keys\nOut_0=Synth\nOut_1=Rack\n";

// The router fields of the live table.
struct LiveRoute {
  uint32_t on, outPort;
  uint8_t inChannel, outChannel, controller;
  bool operator==(const LiveRoute&) const = default;
};
// 'router' counts from 1 here, as in SetControllerRouter, while g_routes and dlg.Router count from
// 0: g_routes[1] belongs to ReadLive(engine, 2).
LiveRoute ReadLive(const CMidiEngine& engine, int router) {
  const LivePatchTable* t = engine.LiveTable();
  return {LoadWord(t, RouteField(router, LiveOffset::routeOn)),
          LoadWord(t, RouteField(router, LiveOffset::routeOutPort)),
          LoadByte(t, RouteField(router, LiveOffset::routeInChannel)),
          LoadByte(t, RouteField(router, LiveOffset::routeOutChannel)),
          LoadByte(t, RouteField(router, LiveOffset::routeController))};
}
// Copies field by field because ControllerRoute has another order: on, in channel, out channel,
// port, controller. In that shape records can be compared with the live table and with each other.
LiveRoute FromRecord(const ControllerRoute& r) {
  return {r.on, r.outPort, r.inChannel, r.outChannel, r.controller};
}

}  // namespace

// Three places have to agree on a route: the dialog's controls, the records in g_routes and the
// engine's live table. The tests change a control and read the other two, or inject a controller
// on the loopback and look at what leaves.
class CcRouterDlgTest : public QObject {
  Q_OBJECT
 private slots:
  // QtTest calls this before each test and before each data row.
  void init() { ClearConfig(); }

  void freshConfigurationShowsBothRoutersOff() {
    CDialogEngine fixture({}, {});
    CCcRouterDlg dlg(*fixture.engine);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Global Controller Router"));
    for (int index = 0; index < 2; ++index) {
      const auto& router = dlg.Router(index);
      QVERIFY(!router.on->isChecked());
      // Channels and ports are shown counting from 1 but stored from 0; controllers are shown by
      // their own number, so index and number agree.
      QCOMPARE(router.inChannel->currentText(), QStringLiteral("1"));
      QCOMPARE(router.outChannel->currentText(), QStringLiteral("1"));
      QCOMPARE(router.port->currentText(), QStringLiteral("1"));
      QCOMPARE(router.controller->currentText(), QStringLiteral("0"));
      QCOMPARE(router.controller->count(), 128);
      QCOMPARE(router.controller->itemText(7), QStringLiteral("7 Volume "));
    }
    QCOMPARE(dlg.Router(0).inChannel->objectName(), QStringLiteral("id277"));
    QCOMPARE(dlg.Router(1).on->objectName(), QStringLiteral("id293"));
    QVERIFY(Control<QPushButton>(&dlg, 1)->isDefault());
  }

  // Every control writes its own field and hands the whole record to the
  // live table at once.
  void eachControlCommitsItsFieldAtOnce_data() {
    QTest::addColumn<int>("router");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("field");
    // Each index differs from the value the record starts with, since a combo box signals no
    // change when its current index is set again.
    QTest::newRow("1 in") << 0 << 277 << 4 << QByteArray("inChannel");
    QTest::newRow("1 out") << 0 << 279 << 15 << QByteArray("outChannel");
    QTest::newRow("1 port") << 0 << 283 << 9 << QByteArray("outPort");
    QTest::newRow("1 controller") << 0 << 281 << 74 << QByteArray("controller");
    QTest::newRow("2 in") << 1 << 286 << 3 << QByteArray("inChannel");
    QTest::newRow("2 out") << 1 << 289 << 7 << QByteArray("outChannel");
    QTest::newRow("2 port") << 1 << 292 << 1 << QByteArray("outPort");
    QTest::newRow("2 controller") << 1 << 291 << 127 << QByteArray("controller");
  }
  void eachControlCommitsItsFieldAtOnce() {
    QFETCH(int, router);
    QFETCH(int, id);
    QFETCH(int, index);
    QFETCH(QByteArray, field);
    CDialogEngine fixture({}, {});
    // The two channels, the port and the controller all differ, so a value written to the wrong
    // field shows. The record must be in place before the dialog is built from it.
    g_routes[router] = ControllerRoute{1, 1, 2, 3, 4};
    const ControllerRoute other = g_routes[1 - router];
    CCcRouterDlg dlg(*fixture.engine);
    Control<QComboBox>(&dlg, id)->setCurrentIndex(index);
    ControllerRoute expected{1, 1, 2, 3, 4};
    if (field == "inChannel") expected.inChannel = uint8_t(index);
    if (field == "outChannel") expected.outChannel = uint8_t(index);
    if (field == "outPort") expected.outPort = uint32_t(index);
    if (field == "controller") expected.controller = uint8_t(index);
    QVERIFY(FromRecord(g_routes[router]) == FromRecord(expected));
    QVERIFY(ReadLive(*fixture.engine, router + 1) == FromRecord(expected));
    QVERIFY(FromRecord(g_routes[1 - router]) == FromRecord(other));
  }

  void switchingOnCommitsAtOnce() {
    CDialogEngine fixture({}, {});
    CCcRouterDlg dlg(*fixture.engine);
    dlg.show();
    QTest::mouseClick(Control<QCheckBox>(&dlg, 293), Qt::LeftButton);
    QCOMPARE(uint32_t(g_routes[1].on), 1u);
    QCOMPARE(ReadLive(*fixture.engine, 2).on, 1u);
    QCOMPARE(ReadLive(*fixture.engine, 1).on, 0u);
    QTest::mouseClick(Control<QCheckBox>(&dlg, 293), Qt::LeftButton);
    QCOMPARE(uint32_t(g_routes[1].on), 0u);
    QCOMPARE(ReadLive(*fixture.engine, 2).on, 0u);
  }

  void newControllerIsRoutedBeforeTheDialogCloses() {
    CDialogEngine fixture({"Keys"}, {"Synth", "Rack"}, kOpenPorts);
    fixture.StartUp();
    g_routes[0] = ControllerRoute{1, 0, 5, 1, 0};  // port 2, channel 6
    // Writing g_routes directly does not reach the engine, so the same route is set here by hand:
    // router, on, controller, in channel, out channel, port.
    fixture.engine->SetControllerRouter(1, 1, 0, 0, 5, 1);
    CCcRouterDlg dlg(*fixture.engine);
    dlg.show();
    // Empties the list of sent messages, so that the count below covers the injected controller
    // alone.
    fixture.midi->TakeSent();
    dlg.Router(0).controller->setCurrentIndex(7);
    QVERIFY(dlg.isVisible());
    QVERIFY(fixture.midi->Inject(0, Controller(0, 7, 100)));
    const auto sent = fixture.midi->TakeSent();
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(sent[0].device, 1);
    // Only the channel changes on the way: status 0xB0 comes in, 0xB5 goes out.
    QCOMPARE(sent[0].message, Controller(5, 7, 100));
  }

  void routerWithoutControllerShowsNoneAndNeverFires() {
    CDialogEngine fixture({"Keys"}, {"Synth", "Rack"}, kOpenPorts);
    fixture.StartUp();
    // 255 stands for no controller; MIDI numbers end at 127, so no message can match it.
    g_routes[1] = ControllerRoute{1, 0, 2, 0, 255};
    fixture.engine->SetControllerRouter(2, 1, 255, 0, 2, 0);
    CCcRouterDlg dlg(*fixture.engine);
    QCOMPARE(dlg.Router(1).controller->currentIndex(), -1);
    fixture.midi->TakeSent();
    for (int number = 0; number < 128; ++number) fixture.midi->Inject(0, Controller(0, number, 1));
    // 0xB2 is a control change on the router's out channel 2; other messages may pass.
    for (const auto& s : fixture.midi->TakeSent()) QVERIFY((s.message & 0xFF) != 0xB2);
    // The same route fires once it has a number, so the silence before came from the missing
    // controller.
    dlg.Router(1).controller->setCurrentIndex(20);
    fixture.midi->Inject(0, Controller(0, 20, 9));
    const auto sent = fixture.midi->TakeSent();
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(sent[0].message, Controller(2, 20, 9));
  }

  void unsetFieldsShowNoSelection() {
    CDialogEngine fixture({}, {});
    // 255 lies beyond the end of each list, which must give no selection rather than the first or
    // last entry.
    g_routes[0] = ControllerRoute{0, 255, 255, 255, 255};
    CCcRouterDlg dlg(*fixture.engine);
    const auto& router = dlg.Router(0);
    for (QComboBox* combo : {router.inChannel, router.outChannel, router.port, router.controller})
      QCOMPARE(combo->currentIndex(), -1);
  }

  void escapeKeepsEveryChange() {
    CDialogEngine fixture({}, {});
    CCcRouterDlg dlg(*fixture.engine);
    dlg.show();
    dlg.Router(1).outChannel->setCurrentIndex(9);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    // Escape takes nothing back, because the change was committed when the index changed.
    QCOMPARE(g_routes[1].outChannel, uint8_t(9));
    QCOMPARE(ReadLive(*fixture.engine, 2).outChannel, uint8_t(9));
  }
};

QTEST_MAIN(CcRouterDlgTest)
#include "cc_router_dlg_test.moc"
