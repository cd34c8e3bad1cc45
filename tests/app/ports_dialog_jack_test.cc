// SPDX-License-Identifier: GPL-3.0-or-later
// The first evening on the test run's private JACK server: a keyboard and a
// synthesizer that stands on the second output line are chosen in the real
// MIDI Ports dialog of a whole KORU in this process; OK and the default
// answer of its question make the synthesizer port 1. Notes reach it at
// once, and every number the window shows agrees with the profile and with
// the connections JACK has. Then "Move selected port to top" reorders the
// ports and the notes follow at once, without a restart.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app_fixture.h"
#include "command_ids.h"
#include "jack_peer.h"
#include "midi_ports_dlg.h"
#include "port_list_widget.h"
#include "temp_profile.h"
#include "wait_for.h"

namespace {

// Patch 1: filter 1 to port 1 channel 1, filter 2 to port 2 channel 2 with
// a volume, so a port that OK moves gets the live patch's sends.
void WritePatch() {
  PatchRecord& patch = *g_patchbank[0];
  InitPatch(patch, 0);
  patch.filterOn[0] = 1;
  patch.outPort[0] = 0;
  patch.filterOn[1] = 1;
  patch.outPort[1] = 1;
  patch.outChannel[1] = 1;
  patch.volume[1] = 90;
}

QStringList Shown(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

int LineOf(QListWidget* list, const std::string& name) {
  const CListWidgetPortList lines(list);
  for (int i = 0; i < lines.Count(); ++i)
    if (lines.Text(i) == name) return i;
  return -1;
}

void ClickLine(QListWidget* list, int line) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(line)).center());
}

// Runs one Midi Ports command through its menu action. 'use' works the
// dialog as the user would and ends with a click on OK; the numbering
// question, when it comes, gets its default answer (Return). Returns the
// questions' texts.
QStringList RunPortsDialog(CMainFrame& frame, const std::function<void(CMidiPortsDlg&)>& use) {
  QStringList questions;
  bool used = false;
  // Two timers: Qt does not fire a timer again while its own slot runs, and
  // the question's loop runs inside the click on OK.
  QTimer dialogDriver, questionDriver;
  for (QTimer* timer : {&dialogDriver, &questionDriver}) timer->setInterval(10);
  QObject::connect(&questionDriver, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      questions << box->text();
      QTest::keyClick(box, Qt::Key_Return);
    }
  });
  QObject::connect(&dialogDriver, &QTimer::timeout, [&] {
    if (used) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* dlg = qobject_cast<CMidiPortsDlg*>(window);
      if (!dlg || !dlg->isVisible()) continue;
      used = true;
      use(*dlg);
      return;
    }
  });
  dialogDriver.start();
  questionDriver.start();
  frame.Action(Cmd::kMidiPorts)->trigger();
  return questions;
}

class CFirstEvening {
 public:
  CFirstEvening() {
    // Named so that JACK's order and the alphabet agree: through first.
    m_ok = m_peer.Open() && (m_through = m_peer.AddInput("a_through")) >= 0 &&
           (m_synth = m_peer.AddInput("b_synth")) >= 0 && (m_keys = m_peer.AddOutput("keys")) >= 0 &&
           m_peer.Activate();
    if (!m_ok) return;
    m_koru = std::make_unique<CLiveAppFixture>("jack", "");  // a new user: nothing chosen yet
    m_ok = m_koru->Ok();
    if (!m_ok) return;
    // The question is the real box, answered with its default button.
    CAppPrompts prompts = AppPrompts();
    prompts.askNumbering = DefaultAppPrompts().askNumbering;
    SetAppPrompts(prompts);
    App().ShowStartupMessages();  // the one about no ports
    m_ok = m_koru->warnings.texts.size() == 1;
    if (!m_ok) return;
    WritePatch();
    App().View()->LoadPatchLive();
  }
  ~CFirstEvening() {
    m_koru.reset();
    m_peer.Close();
  }

  bool Ok() const { return m_ok; }
  CKoruApp& App() { return m_koru->App(); }
  CMidiEngine& Engine() { return m_koru->Engine(); }
  CJackPeer& Peer() { return m_peer; }
  std::string Through() const { return m_peer.InputName(m_through); }
  std::string Synth() const { return m_peer.InputName(m_synth); }
  std::string Keys() const { return m_peer.OutputName(m_keys); }
  int ThroughPort() const { return m_through; }
  int SynthPort() const { return m_synth; }
  std::string Saved(const std::string& key) {
    return m_koru->Profile().Profile().GetString("Opend Ports", key);
  }

  // Plays middle C on channels 1 and 2 and waits until each device named
  // heard the note-on of its channel.
  bool PlayAndHear(const std::vector<std::pair<int, uint32_t>>& expected) {
    m_peer.ClearReceived(m_through);
    m_peer.ClearReceived(m_synth);
    m_peer.QueueShort(m_keys, 0, Msg(0x90, 60, 100));
    m_peer.QueueShort(m_keys, 1, Msg(0x91, 60, 100));
    return WaitFor([&] {
      for (const auto& [device, channel] : expected) {
        bool heard = false;
        for (const CJackPeer::Event& e : m_peer.Received(device))
          heard |= e.Packed() == Msg(0x90 | channel, 60, 100);
        if (!heard) return false;
      }
      return true;
    });
  }
  std::vector<uint32_t> NotesHeard(int device) const {
    std::vector<uint32_t> notes;
    for (const CJackPeer::Event& e : m_peer.Received(device))
      if ((e.Packed() & 0xF0) == 0x90) notes.push_back(e.Packed());
    return notes;
  }

 private:
  CJackPeer m_peer{UniqueClientName("kpd")};
  int m_through = -1, m_synth = -1, m_keys = -1;
  std::unique_ptr<CLiveAppFixture> m_koru;
  bool m_ok = false;
};

}  // namespace

class PortsDialogJackTest : public QObject {
  Q_OBJECT

 private slots:
  void aSynthOnTheSecondLineBecomesPortOneAndReordersWithoutARestart() {
    CFirstEvening koru;
    QVERIFY(koru.Ok());
    CMainFrame& frame = *koru.App().MainFrame();
    QCOMPARE(frame.PortWarningText(), QStringLiteral("Patch 1 sends to port 1, which is not open"));

    // The keyboard and the synthesizer, chosen where they stand.
    QStringList shownBeforeOk;
    const QStringList questions = RunPortsDialog(frame, [&](CMidiPortsDlg& dlg) {
      const int synth = LineOf(dlg.OutList(), koru.Synth());
      QCOMPARE(synth, 1);
      ClickLine(dlg.OutList(), synth);
      ClickLine(dlg.InList(), LineOf(dlg.InList(), koru.Keys()));
      shownBeforeOk = Shown(dlg.OutList());
      QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("id1")), Qt::LeftButton);
    });
    QCOMPARE(shownBeforeOk, (QStringList{QString::fromStdString("1  " + koru.Through() + "  (free)"),
                                         QString::fromStdString("2  " + koru.Synth() + "  (selected)")}));
    QCOMPARE(questions,
             QStringList{
                 QString::fromUtf8(kMoveUpQuestion).arg(1).arg(QString::fromStdString(koru.Synth())).arg(2)});
    // Moved up: the profile, the handles, the connections and the window
    // all say port 1.
    QCOMPARE(koru.Saved("Out_0"), koru.Synth());
    QCOMPARE(koru.Saved("Out_1"), std::string());
    QCOMPARE(koru.Saved("In_0"), koru.Keys());
    QVERIFY(koru.Engine().IsOutPortOpen(0));
    QVERIFY(!koru.Engine().IsOutPortOpen(1));
    QCOMPARE(koru.Peer().ConnectionsOf(koru.Synth()).size(), size_t(1));
    QVERIFY(koru.Peer().ConnectionsOf(koru.Through()).empty());
    QCOMPARE(frame.MidiStatusText(), QStringLiteral("JACK: 1 out, 1 in"));
    QCOMPARE(frame.MidiStatusToolTip(), QStringLiteral("Every saved port is connected."));
    QCOMPARE(frame.PortWarningText(), QStringLiteral("Patch 1 sends to port 2, which is not open"));
    QVERIFY(koru.PlayAndHear({{koru.SynthPort(), 0}}));
    QCOMPARE(koru.NotesHeard(koru.SynthPort()), std::vector<uint32_t>{Msg(0x90, 60, 100)});
    QVERIFY(koru.NotesHeard(koru.ThroughPort()).empty());

    // The other device chosen too and moved to the top: it is port 1, the
    // synthesizer port 2, at once; the moved synthesizer gets filter 2's
    // volume.
    koru.Peer().ClearReceived(koru.SynthPort());
    const QStringList none = RunPortsDialog(frame, [&](CMidiPortsDlg& dlg) {
      QCOMPARE(Shown(dlg.OutList()),
               (QStringList{QString::fromStdString("1  " + koru.Synth() + "  (selected)"),
                            QString::fromStdString("2  " + koru.Through() + "  (free)")}));
      ClickLine(dlg.OutList(), 1);
      QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("id248")), Qt::LeftButton);
      QCOMPARE(Shown(dlg.OutList()),
               (QStringList{QString::fromStdString("1  " + koru.Through() + "  (selected)"),
                            QString::fromStdString("2  " + koru.Synth() + "  (selected)")}));
      QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("id1")), Qt::LeftButton);
    });
    QVERIFY(none.isEmpty());
    QCOMPARE(koru.Saved("Out_0"), koru.Through());
    QCOMPARE(koru.Saved("Out_1"), koru.Synth());
    QVERIFY(koru.Peer().WaitForReceived(koru.SynthPort(), 1));
    QCOMPARE(koru.Peer().Received(koru.SynthPort()).front().Packed(), Msg(0xB1, 7, 90));
    QCOMPARE(frame.MidiStatusText(), QStringLiteral("JACK: 2 out, 1 in"));
    QCOMPARE(frame.MidiStatusToolTip(), QStringLiteral("Every saved port is connected."));
    QCOMPARE(frame.PortWarningText(), QString());
    QCOMPARE(koru.Peer().ConnectionsOf(koru.Synth()).size(), size_t(1));
    QCOMPARE(koru.Peer().ConnectionsOf(koru.Through()).size(), size_t(1));
    QVERIFY(koru.PlayAndHear({{koru.SynthPort(), 1}, {koru.ThroughPort(), 0}}));
    QCOMPARE(koru.NotesHeard(koru.ThroughPort()), std::vector<uint32_t>{Msg(0x90, 60, 100)});
    QCOMPARE(koru.NotesHeard(koru.SynthPort()), std::vector<uint32_t>{Msg(0x91, 60, 100)});
  }
};

QTEST_MAIN(PortsDialogJackTest)
#include "ports_dialog_jack_test.moc"
