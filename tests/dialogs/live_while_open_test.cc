// The keyboard keeps control while a dialog is open: a program change on
// the master channel reaches an open Effect Program Change dialog through the
// editor, and playlist steps and panic work with any dialog up. The whole
// program runs here, on loopback devices.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "dialogs.h"
#include "edit_filter.h"
#include "edit_filter_controls.h"
#include "engine_fixture.h"
#include "koru_app.h"
#include "main_frame.h"
#include "patchbank.h"
#include "playlist.h"

namespace {

constexpr uint32_t Msg(uint32_t status, uint32_t data1, uint32_t data2 = 0) {
  return status | (data1 << 8) | (data2 << 16);
}

const QByteArray kProfile = "[Opend Ports]\nOut_0=Synth\nIn_0=Keys\n";

// The program on a fixture engine, started without a start file, in a
// temporary working folder for koru.cfg.
class CRunningKoru {
 public:
  CRunningKoru() : m_engine({"Keys"}, {"Synth"}, kProfile) {
    m_oldDir = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    m_app = std::make_unique<CKoruApp>(*m_engine.engine, *m_engine.profile);
    CKoruApp::Options options;
    options.openStartFile = false;
    options.warning = &m_warnings;
    m_started = m_app->StartUp(options);
    m_engine.midi->TakeSent();
  }
  ~CRunningKoru() {
    m_app.reset();
    QDir::setCurrent(m_oldDir);
  }
  bool Started() const { return m_started; }
  CKoruApp& App() { return *m_app; }
  CLoopbackMidiSystem& Midi() { return *m_engine.midi; }
  // A message played on the keyboard, and what it posted handled.
  void Play(uint32_t message) {
    m_engine.midi->Inject(0, message);
    DispatchWindowMessages();
  }

 private:
  struct CNoWarnings final : CWarningBox {
    void ShowWarning(const std::string&) override {}
  };
  QTemporaryDir m_dir;
  QString m_oldDir;
  CDialogEngine m_engine;
  CNoWarnings m_warnings;
  std::unique_ptr<CKoruApp> m_app;
  bool m_started = false;
};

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
    CRunningKoru koru;
    QVERIFY(koru.Started());
    PatchRecord& next = *g_patchbank[5];
    next.effectChannel[0] = 9;
    next.effectPort[0] = 0;
    next.effectVoice[0] = 42;
    QString channelShown, voiceShown;
    int current = -1;
    auto* button = qobject_cast<QPushButton*>(koru.App().View()->Control(Ctl::kEffectPG));
    QVERIFY(button);
    const QString title = WithDialogOpen([&] { button->click(); }, [&](QDialog* dlg) {
      koru.Play(Msg(0xC0, 5));  // program change 6 on the master channel
      current = g_currentPatch;
      channelShown = dlg->findChild<QComboBox*>(QStringLiteral("id263"))->currentText();
      voiceShown = dlg->findChild<QComboBox*>(QStringLiteral("id266"))->currentText();
    });
    QCOMPARE(title, QStringLiteral("Effect Program Change"));
    QCOMPARE(current, 5);
    QCOMPARE(channelShown, QStringLiteral("10"));
    QCOMPARE(voiceShown, QStringLiteral("42"));
    QCOMPARE(koru.App().View()->EffectDialogWindow(), 0u);
  }

  void playlistStepsAndPanicWorkWithEveryDialogOpen_data() {
    QTest::addColumn<int>("dialog");
    const char* names[] = {"Midi Ports", "Master Channel", "Controller", "Voice Names",
                           "CC Router",  "Playlist",       "Copy Patch", "Patch Name"};
    for (int i = 0; i < 8; ++i) QTest::newRow(names[i]) << i;
  }
  void playlistStepsAndPanicWorkWithEveryDialogOpen() {
    QFETCH(int, dialog);
    CRunningKoru koru;
    QVERIFY(koru.Started());
    g_playlist.fill(-1);
    g_playlist[0] = 3;
    g_playlist[1] = 7;
    g_playlistCount = 2;
    g_playlistPos = -1;
    CKoruApp& app = koru.App();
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
      koru.Midi().TakeSent();
      koru.Play(Msg(0xB0, 123, 127));  // panic controller
      for (const auto& sent : koru.Midi().TakeSent())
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
