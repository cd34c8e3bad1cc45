// SPDX-License-Identifier: GPL-3.0-or-later
// Messages posted from another thread, as the input callback posts them,
// are handled while each dialog runs modally: remote patch changes, panic
// and playlist steps keep working with a dialog open.
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <thread>

#include "config.h"
#include "dialogs.h"
#include "engine_fixture.h"
#include "koru_doc.h"
#include "patchbank.h"
#include "window_message_bridge.h"

namespace {

constexpr uint32_t UM_PANIC = 0x403;

// Receives one message and closes the dialog that is open at that moment.
struct CClosingTarget final : CMessageTarget {
  QString seenUnder;
  void OnWindowMessage(uint32_t id, uintptr_t, intptr_t) override {
    if (id != UM_PANIC) return;
    if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      seenUnder = dlg->windowTitle();
      dlg->reject();
    }
  }
};

}  // namespace

class ModalMessagesTest : public QObject {
  Q_OBJECT
 private slots:
  void messagesArriveWhileEachDialogIsOpen_data() {
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("title");
    const char* titles[] = {"Midi Ports",
                            "Master Channel",
                            "External Controller ",
                            "Voice Names / Panic",
                            "Effect Program Change",
                            "Global Controller Router",
                            "Playlist",
                            "Copy Patch",
                            "Edit  Patchname"};
    for (int i = 0; i < 9; ++i) QTest::newRow(titles[i]) << i << QString::fromLatin1(titles[i]);
  }
  void messagesArriveWhileEachDialogIsOpen() {
    QFETCH(int, dialog);
    QFETCH(QString, title);
    QTemporaryDir dir;
    CDialogEngine fixture({}, {"Synth"});
    CKoruDoc doc(*fixture.engine, *fixture.profile, nullptr,
                 dir.filePath(QStringLiteral("koru.cfg")).toStdString());
    CWindowMessageBridge bridge;
    CClosingTarget target;
    const uint32_t window = RegisterWindow(&target);
    int changed = 0;
    uint32_t slot = 0;
    QString name = QStringLiteral("Name");
    CMidiEngine& engine = *fixture.engine;
    const std::function<void()> run[] = {
        [&] { RunMidiPortsDialog(nullptr, engine); },
        [&] { RunMasterChannelDialog(nullptr, engine, engine); },
        [&] { RunExtControllerDialog(nullptr, engine, engine); },
        [&] { RunVoiceNamesDialog(nullptr, doc, &changed); },
        [&] { RunEffectPGDialog(nullptr, doc, engine, g_patchbank[0], &slot); },
        [&] { RunCcRouterDialog(nullptr, engine); },
        [&] { RunPlaylistDialog(nullptr); },
        [&] { RunCopyPatchDialog(nullptr, 0, &changed); },
        [&] { RunPatchNameDialog(nullptr, &name); },
    };
    // Once the dialog's loop runs, a driver thread posts the panic notice.
    QTimer::singleShot(0, [window] {
      std::thread driver([window] { PostMessage(window, UM_PANIC, 64, 0); });
      driver.join();
    });
    run[dialog]();
    UnregisterWindow(window);
    QCOMPARE(target.seenUnder, title);
  }
};

QTEST_MAIN(ModalMessagesTest)
#include "modal_messages_test.moc"
