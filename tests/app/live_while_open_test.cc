// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard keeps control while a dialog is open: a program change on
// the master channel reaches an open Effect Program Change dialog through the
// editor, and playlist steps and panic work with any dialog up. The whole
// program runs here, on loopback devices.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app_fixture.h"
#include "dialogs.h"
#include "edit_filter.h"
#include "edit_filter_controls.h"
#include "editor_state.h"
#include "koru_app.h"
#include "main_frame.h"
#include "patchbank.h"
#include "playlist.h"

namespace {

// The program with one keyboard and one sound module, started without a
// start file.
CAppFixture::Setup OneSynth() {
  CAppFixture::Setup setup;
  setup.profile = "[Opend Ports]\nOut_0=Synth\nIn_0=Keys\n";
  setup.outputs = {"Synth"};
  return setup;
}

// Runs 'open', which shows a modal dialog, and 'whileOpen' inside its loop;
// then closes the dialog with Escape. Returns the dialog's title.
QString WithDialogOpen(const std::function<void()>& open, const std::function<void(QDialog*)>& whileOpen) {
  QString title;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    title = dlg->windowTitle();
    whileOpen(dlg);
    dlg->reject();
  });
  open();
  return title;
}

}  // namespace

class LiveWhileOpenTest : public QObject {
  Q_OBJECT
 private slots:
  void programChangeReplacesTheEffectRowsOfTheOpenDialog() {
    CAppFixture koru(OneSynth());
    QVERIFY(koru.started);
    PatchRecord& next = *g_patchbank[5];
    next.effectChannel[0] = 9;
    next.effectPort[0] = 0;
    next.effectVoice[0] = 42;
    QString channelShown, voiceShown;
    int current = -1;
    auto* button = qobject_cast<QPushButton*>(koru.View().Control(Ctl::kEffectPG));
    QVERIFY(button);
    const QString title =
        WithDialogOpen([&] { button->click(); },
                       [&](QDialog* dlg) {
                         koru.Play(Msg(0xC0, 5));  // program change 6 on the master channel
                         current = g_currentPatch;
                         channelShown = dlg->findChild<QComboBox*>(QStringLiteral("id263"))->currentText();
                         voiceShown = dlg->findChild<QComboBox*>(QStringLiteral("id266"))->currentText();
                       });
    QCOMPARE(title, QStringLiteral("Effect Program Change"));
    QCOMPARE(current, 5);
    QCOMPARE(channelShown, QStringLiteral("10"));
    QCOMPARE(voiceShown, QStringLiteral("Cello"));  // General MIDI program 42, the default names
    QCOMPARE(koru.View().EffectDialogWindow(), 0u);
  }

  void playlistStepsAndPanicWorkWithEveryDialogOpen_data() {
    QTest::addColumn<int>("dialog");
    const char* names[] = {"Midi Ports", "Master Channel", "Controller", "Voice Names",
                           "CC Router",  "Playlist",       "Copy Patch", "Patch Name"};
    for (int i = 0; i < 8; ++i) QTest::newRow(names[i]) << i;
  }
  void playlistStepsAndPanicWorkWithEveryDialogOpen() {
    QFETCH(int, dialog);
    CAppFixture koru(OneSynth());
    QVERIFY(koru.started);
    g_playlist.fill(-1);
    g_playlist[0] = 3;
    g_playlist[1] = 7;
    g_playlistCount = 2;
    g_playlistPos = -1;
    CKoruApp& app = *koru.app;
    QString name = QStringLiteral("x");
    const std::function<void()> open[] = {
        [&] { app.MainFrame()->Action(32768)->trigger(); },  // Midi Ports
        [&] { app.MainFrame()->Action(32769)->trigger(); },  // Master Channel
        [&] { app.MainFrame()->Action(32787)->trigger(); },  // Controller
        [&] { app.MainFrame()->Action(32783)->trigger(); },  // Voice Names / Panic
        [&] { app.MainFrame()->Action(32789)->trigger(); },  // Global CC Router
        [&] { app.MainFrame()->Action(32790)->trigger(); },  // Playlist
        [&] { app.MainFrame()->Action(32771)->trigger(); },  // Copy Patch
        [&] { RunPatchNameDialog(app.View(), &name); },
    };
    int afterFirstStep = -1, afterSecondStep = -1;
    bool panicSent = false;
    const QString title = WithDialogOpen(open[dialog], [&](QDialog*) {
      koru.Play(Msg(0xB0, 96, 127));  // increment controller
      afterFirstStep = g_currentPatch;
      koru.Play(Msg(0xB0, 96, 127));
      afterSecondStep = g_currentPatch;
      koru.midi->TakeSent();
      koru.Play(Msg(0xB0, 123, 127));  // panic controller
      for (const auto& sent : koru.midi->TakeSent())
        if (sent.message == Msg(0xB0, 123, 0)) panicSent = true;
    });
    QVERIFY(!title.isEmpty());
    QCOMPARE(afterFirstStep, 3);
    QCOMPARE(afterSecondStep, 7);
    QVERIFY(panicSent);
  }
};

QTEST_MAIN(LiveWhileOpenTest)
#include "live_while_open_test.moc"
