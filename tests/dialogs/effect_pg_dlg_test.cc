// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "config.h"
#include "dialog_fixture.h"
#include "dialog_layout.h"
#include "dialogs.h"
#include "effect_pg_dlg.h"
#include "engine_fixture.h"
#include "koru_doc.h"
#include "patchbank.h"

namespace {

// Ports 1 and 2 are open, port 3 (FX) exists but is not open.
const QByteArray kOpenPorts = "[Opend Ports]\nOut_0=Synth\nOut_1=Rack\n";

// Packs a program change with the status byte lowest and the program in the next byte: Program(7,
// 10) is 0x0AC7.
uint32_t Program(int channel, int program) { return uint32_t(0xC0 | channel) | uint32_t(program) << 8; }

// One row of the dialog in stored form: channel and port count from 0, and voice is a program
// number or kOff.
struct Effect {
  uint8_t channel, port, voice;
};
// The patch keeps effects as three parallel arrays, so each Effect is spread over the same index k
// in all of them.
void SetEffects(PatchRecord& patch, std::array<Effect, 4> effects) {
  for (int k = 0; k < 4; ++k) {
    patch.effectChannel[k] = effects[k].channel;
    patch.effectPort[k] = effects[k].port;
    patch.effectVoice[k] = effects[k].voice;
  }
}

// Sends as (device, message) pairs.
std::vector<std::pair<int, uint32_t>> Sent(CLoopbackMidiSystem* midi) {
  std::vector<std::pair<int, uint32_t>> sent;
  for (const auto& s : midi->TakeSent()) sent.emplace_back(s.device, s.message);
  return sent;
}

}  // namespace

// Checks how CEffectPGDlg edits the four effects of a patch and which program changes reach the
// loopback devices. init() starts an engine with two of three output ports open, builds a document
// on it and fills patch 0. An edit through a combo must store into the patch, mark the document
// modified and send at once if the voice is on and the port is open. A posted
// kEffectPatchChangedMessage swaps the patch under the open dialog.
class EffectPGDlgTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    m_fixture =
        std::make_unique<CDialogEngine>(QStringList{}, QStringList{"Synth", "Rack", "FX"}, kOpenPorts);
    m_fixture->StartUp();
    m_doc = std::make_unique<CKoruDoc>(*m_fixture->engine, *m_fixture->profile, nullptr,
                                       m_dir.filePath(QStringLiteral("koru.cfg")).toStdString());
    // Port 2 channel 4 shows the set "1 - 128", everything else "0 - 127"
    // (not General MIDI, the default), so the lists show program numbers.
    g_voiceSetIndex.fill(0);
    // The index is port * 16 + channel, both from 0, so port 2 channel 4 is entry 19.
    g_voiceSetIndex[1 * 16 + 3] = 1;
    m_patch = g_patchbank[0];
    // Covers the cases that matter for sending: effects 1 and 4 are on and on open ports, effect 2
    // is off, and effect 3 is on but uses the closed port.
    SetEffects(*m_patch, {{{0, 0, 10}, {3, 1, kOff}, {5, 2, 40}, {15, 1, 127}}});
    // Empties the record of sent messages, so tests see only what the dialog causes.
    m_fixture->midi->TakeSent();
  }
  void cleanup() {
    // The document was built on the fixture's engine and profile, so it goes before them.
    m_doc.reset();
    m_fixture.reset();
  }

  void opensWithThePatchsFourEffects() {
    uint32_t slot = 0;
    CEffectPGDlg dlg(*m_doc, *m_fixture->engine, m_patch, &slot);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Effect Program Change"));
    // The dialog writes its window id into the slot; other code posts patch changes to that id.
    QVERIFY(slot != 0);
    QCOMPARE(slot, dlg.WindowId());
    QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowSystemMenuHint));
    const int channelIds[] = {263, 268, 274, 280};
    const int portIds[] = {265, 270, 276, 282};
    const int voiceIds[] = {266, 272, 278, 284};
    // Expected texts are the stored values plus one for channels and ports: channel 15 shows as
    // "16" and port 2 as "3".
    const QString channels[] = {"1", "4", "6", "16"};
    const QString ports[] = {"1", "2", "3", "2"};
    const QString voices[] = {"10", "OFF", "40", "127"};
    for (int k = 0; k < 4; ++k) {
      QCOMPARE(Control<QComboBox>(&dlg, channelIds[k])->currentText(), channels[k]);
      QCOMPARE(Control<QComboBox>(&dlg, portIds[k])->currentText(), ports[k]);
      auto* voice = Control<QComboBox>(&dlg, voiceIds[k]);
      // One OFF row plus 128 programs, so program p sits at index p + 1.
      QCOMPARE(voice->count(), 129);
      QCOMPARE(voice->itemText(0), QStringLiteral("OFF"));
      QCOMPARE(voice->currentText(), voices[k]);
    }
    // Effect 2 is on port 2, channel 4: its names are "1 - 128".
    QCOMPARE(dlg.VoiceCombo(1)->itemText(1), QStringLiteral("1"));
    QCOMPARE(dlg.VoiceCombo(0)->itemText(1), QStringLiteral("0"));
    QVERIFY(Control<QPushButton>(&dlg, 1)->isDefault());
    QCOMPARE(Control<QPushButton>(&dlg, 201)->text(), QStringLiteral("Refresh MIDI"));
    // Filling the combos on opening must not be taken for the user's edits, which would mark the
    // document and send.
    QVERIFY(!m_doc->IsModified());
    QVERIFY(Sent(m_fixture->midi).empty());
  }

  void channelChangeStoresRefillsAndSends() {
    CEffectPGDlg dlg(*m_doc, *m_fixture->engine, m_patch, nullptr);
    // Gives the channel about to be chosen, port 1 channel 8, the other name set, so a refilled
    // list can be told from the old one.
    g_voiceSetIndex[0 * 16 + 7] = 1;
    dlg.ChannelCombo(0)->setCurrentIndex(7);
    QCOMPARE(m_patch->effectChannel[0], uint8_t(7));
    QVERIFY(m_doc->IsModified());
    QCOMPARE(dlg.VoiceCombo(0)->itemText(1), QStringLiteral("1"));
    // Refilling must keep the program rather than lose the choice: program 10 sits at index 11
    // because OFF takes index 0.
    QCOMPARE(dlg.VoiceCombo(0)->currentIndex(), 11);  // program 10 again
    QCOMPARE(m_patch->effectVoice[0], uint8_t(10));
    QCOMPARE(Sent(m_fixture->midi), (std::vector<std::pair<int, uint32_t>>{{0, Program(7, 10)}}));
  }

  void portChangeWithVoiceOffStoresAndSendsNothing() {
    CEffectPGDlg dlg(*m_doc, *m_fixture->engine, m_patch, nullptr);
    // Port index 2 is the closed port, but the voice is off as well, so nothing is sent on either
    // ground.
    dlg.PortCombo(1)->setCurrentIndex(2);
    QCOMPARE(m_patch->effectPort[1], uint8_t(2));
    QVERIFY(m_doc->IsModified());
    QVERIFY(Sent(m_fixture->midi).empty());
    // Port 3 channel 4 uses "0 - 127" again: the list was refilled.
    QCOMPARE(dlg.VoiceCombo(1)->itemText(1), QStringLiteral("0"));
  }

  void voiceChangeOnClosedPortStoresAndSendsNothing() {
    CEffectPGDlg dlg(*m_doc, *m_fixture->engine, m_patch, nullptr);
    // Index 1 is program 0, which must be stored as a real program and not be confused with OFF at
    // index 0.
    dlg.VoiceCombo(2)->setCurrentIndex(1);
    QCOMPARE(m_patch->effectVoice[2], uint8_t(0));
    QVERIFY(m_doc->IsModified());
    QVERIFY(Sent(m_fixture->midi).empty());
  }

  void voiceChangeSendsAtOnceAndOffSendsNothing() {
    CEffectPGDlg dlg(*m_doc, *m_fixture->engine, m_patch, nullptr);
    // Index 65 stands for program 64, and stored port 1 is device 1 in the sent pair.
    dlg.VoiceCombo(3)->setCurrentIndex(65);
    QCOMPARE(m_patch->effectVoice[3], uint8_t(64));
    QCOMPARE(Sent(m_fixture->midi), (std::vector<std::pair<int, uint32_t>>{{1, Program(15, 64)}}));
    dlg.VoiceCombo(3)->setCurrentIndex(0);
    QCOMPARE(m_patch->effectVoice[3], kOff);
    QVERIFY(Sent(m_fixture->midi).empty());
  }

  void refreshSendsEffectsInOrderSkippingOffAndClosedPorts() {
    CEffectPGDlg dlg(*m_doc, *m_fixture->engine, m_patch, nullptr);
    QTest::mouseClick(Control<QPushButton>(&dlg, 201), Qt::LeftButton);
    // Effect 2 is off and effect 3 is on the closed port, which leaves effects 1 and 4. Refreshing
    // sends without changing the patch, so the document stays unmodified.
    QCOMPARE(Sent(m_fixture->midi),
             (std::vector<std::pair<int, uint32_t>>{{0, Program(0, 10)}, {1, Program(15, 127)}}));
    QVERIFY(!m_doc->IsModified());
  }

  void remotePatchChangeReplacesTheRowsAndRedirectsEdits() {
    uint32_t slot = 0;
    CEffectPGDlg dlg(*m_doc, *m_fixture->engine, m_patch, &slot);
    PatchRecord* next = g_patchbank[5];
    SetEffects(*next, {{{2, 0, 20}, {3, 1, 30}, {9, 0, kOff}, {15, 1, 127}}});
    const PatchRecord before = *m_patch;
    // The new patch travels as a pointer in the message's last argument. The message is only
    // queued here; the dialog acts on it in DispatchWindowMessages().
    QVERIFY(PostMessage(slot, kEffectPatchChangedMessage, 0, reinterpret_cast<intptr_t>(next)));
    DispatchWindowMessages();
    QCOMPARE(dlg.Patch(), next);
    QCOMPARE(dlg.ChannelCombo(0)->currentText(), QStringLiteral("3"));
    QCOMPARE(dlg.VoiceCombo(0)->currentText(), QStringLiteral("20"));
    // Program 30 shows as "31" because port 2 channel 4 uses the names that start at 1.
    QCOMPARE(dlg.VoiceCombo(1)->currentText(), QStringLiteral("31"));  // set "1 - 128"
    QCOMPARE(dlg.ChannelCombo(2)->currentText(), QStringLiteral("10"));
    QCOMPARE(dlg.PortCombo(2)->currentText(), QStringLiteral("1"));
    QCOMPARE(dlg.VoiceCombo(2)->currentText(), QStringLiteral("OFF"));
    // Loading another patch sets the combos from code, which must neither send nor count as an
    // edit.
    QVERIFY(Sent(m_fixture->midi).empty());
    QVERIFY(!m_doc->IsModified());

    // Going back to the channel the previous patch had is a change like any other.
    dlg.ChannelCombo(0)->setCurrentIndex(0);
    QCOMPARE(next->effectChannel[0], uint8_t(0));
    QCOMPARE(Sent(m_fixture->midi), (std::vector<std::pair<int, uint32_t>>{{0, Program(0, 20)}}));
    // Index 2 is program 1. It must land in the new patch, and the comparison below shows that the
    // old one was not written.
    dlg.VoiceCombo(1)->setCurrentIndex(2);
    QCOMPARE(next->effectVoice[1], uint8_t(1));
    QVERIFY(std::memcmp(&before, m_patch, sizeof before) == 0);
  }

  void remotePatchChangeRefillsOnlyRowsWhoseChannelOrPortChanged() {
    uint32_t slot = 0;
    CEffectPGDlg dlg(*m_doc, *m_fixture->engine, m_patch, &slot);
    PatchRecord* next = g_patchbank[6];
    // Effect 1 keeps port 1 channel 1, effect 4 moves to channel 1.
    SetEffects(*next, {{{0, 0, 5}, {3, 1, kOff}, {5, 2, 40}, {0, 1, 127}}});
    // The names change behind the dialog's back, as after a Voice Names edit.
    g_voiceSetIndex[0] = 1;
    // Entry 16 is port 2 channel 1, where effect 4 is about to move from channel 16.
    g_voiceSetIndex[1 * 16 + 0] = 1;
    PostMessage(slot, kEffectPatchChangedMessage, 0, reinterpret_cast<intptr_t>(next));
    DispatchWindowMessages();
    QCOMPARE(dlg.VoiceCombo(0)->itemText(1), QStringLiteral("0"));  // kept
    QCOMPARE(dlg.VoiceCombo(3)->itemText(1), QStringLiteral("1"));  // refilled
    // The selection follows the new patch even though the list kept its old names; with refilled
    // names program 5 would read "6".
    QCOMPARE(dlg.VoiceCombo(0)->currentText(), QStringLiteral("5"));
  }

  void escapeClosesAndTheWindowIsForgotten() {
    uint32_t slot = 0;
    {
      // The inner scope destroys the dialog before the late notice is posted, so its window id is
      // no longer in use.
      CEffectPGDlg dlg(*m_doc, *m_fixture->engine, m_patch, &slot);
      dlg.show();
      QTest::keyClick(&dlg, Qt::Key_Escape);
      QVERIFY(!dlg.isVisible());
    }
    // A late notice for the closed dialog reaches nobody.
    PostMessage(slot, kEffectPatchChangedMessage, 0, reinterpret_cast<intptr_t>(g_patchbank[3]));
    DispatchWindowMessages();
    QVERIFY(Sent(m_fixture->midi).empty());
  }

  void placedAt140By10DialogUnitsOfTheOwner() {
    QWidget owner;
    owner.setGeometry(200, 100, 600, 400);
    owner.show();
    CEffectPGDlg dlg(*m_doc, *m_fixture->engine, m_patch, nullptr, &owner);
    // Dialog units depend on the font, so the offset is converted for this dialog instead of being
    // written in pixels.
    const QSize offset = DialogUnitsToPixels(&dlg, 140, 10);
    QCOMPARE(dlg.pos(), owner.mapToGlobal(QPoint(0, 0)) + QPoint(offset.width(), offset.height()));
  }

 private:
  QTemporaryDir m_dir;
  // Declared before m_doc, so it is also destroyed after it if cleanup() has not run.
  std::unique_ptr<CDialogEngine> m_fixture;
  std::unique_ptr<CKoruDoc> m_doc;
  // Points into g_patchbank and is not owned here.
  PatchRecord* m_patch = nullptr;
};

QTEST_MAIN(EffectPGDlgTest)
#include "effect_pg_dlg_test.moc"
