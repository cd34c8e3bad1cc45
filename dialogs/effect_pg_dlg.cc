// SPDX-License-Identifier: GPL-3.0-or-later
#include "effect_pg_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "config.h"
#include "dialog_layout.h"
#include "engine_sends.h"
#include "koru_doc.h"

namespace {

// Control ids of effects 1 to 4: channel, port, voice.
struct EffectIds {
  int channel, port, voice;
};
// A table, because the ids follow no regular step: effect 1 has 263, 265 and 266, effect 2 has
// 268, 270 and 272.
constexpr std::array<EffectIds, kEffects> kEffectIds = {{
    {EffectPGCtl::kEffect1Channel, EffectPGCtl::kEffect1Port, EffectPGCtl::kEffect1Voice},
    {EffectPGCtl::kEffect2Channel, EffectPGCtl::kEffect2Port, EffectPGCtl::kEffect2Voice},
    {EffectPGCtl::kEffect3Channel, EffectPGCtl::kEffect3Port, EffectPGCtl::kEffect3Voice},
    {EffectPGCtl::kEffect4Channel, EffectPGCtl::kEffect4Port, EffectPGCtl::kEffect4Voice},
}};

// Channel and port combos: item index = stored value 0-15; anything else
// read from a file shows no selection.
int ChannelOrPortIndex(uint8_t value) { return value < 16 ? value : -1; }
// Voice combo: item 0 is OFF (255), item p + 1 program p.
int VoiceIndex(uint8_t voice) { return voice == kOff ? 0 : voice < 128 ? voice + 1 : -1; }
// Inverse of VoiceIndex: item 1 gives program 0 and item 128 program 127. No selection (-1) is
// stored as OFF, like item 0.
uint8_t VoiceFromIndex(int index) { return index <= 0 ? kOff : uint8_t(index - 1); }
// Inverse of ChannelOrPortIndex: 0 to 15 stay as they are, no selection (-1) becomes kOff.
uint8_t Byte(int index) { return index < 0 ? kOff : uint8_t(index); }

}  // namespace

// Builds four equal groups, then loads the patch into them. m_channel and m_port hold combo
// indexes, with -1 for no selection, while the voice is read from the patch each time.
// m_shownChannel and m_shownPort tell for which pair a voice list was last filled. Code that sets
// combos blocks their signals, so that the three handlers, which write to the patch and send,
// answer the user's choices.
CEffectPGDlg::CEffectPGDlg(CKoruDoc& doc, CEngineSends& sends, PatchRecord* pPatch, uint32_t* pWindowSlot,
                           QWidget* parent)
    : QDialog(parent), m_doc(doc), m_sends(sends), m_pPatch(pPatch), m_pWindowSlot(pWindowSlot) {
  setWindowTitle(QStringLiteral("Effect Program Change"));
  // A caption but no system menu: no close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  auto* layout = new QVBoxLayout(this);
  for (int k = 0; k < kEffects; ++k) {
    const EffectIds& ids = kEffectIds[k];
    auto* group = new QGroupBox(QStringLiteral("Effect &%1").arg(k + 1), this);
    m_channelCombo[k] = WithId(new QComboBox(group), ids.channel);
    m_portCombo[k] = WithId(new QComboBox(group), ids.port);
    m_voiceCombo[k] = WithId(new QComboBox(group), ids.voice);
    FillOneToSixteen(m_channelCombo[k]);
    FillOneToSixteen(m_portCombo[k]);
    m_voiceCombo[k]->setMinimumWidth(DialogUnitsToPixels(this, 124, 0).width());
    m_voiceCombo[k]->setMaxVisibleItems(16);

    auto* grid = new QGridLayout(group);
    grid->addWidget(m_channelCombo[k], 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Channel"), group), 0, 1);
    grid->addWidget(m_portCombo[k], 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Port"), group), 0, 3);
    grid->addWidget(m_voiceCombo[k], 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Voice "), group), 1, 3);
    grid->setColumnStretch(4, 1);
    layout->addWidget(group);

    // Connected after the lists of 1 to 16 are in, so filling them calls no handler. k is captured
    // by value because the lambdas outlive the loop.
    connect(m_channelCombo[k], &QComboBox::currentIndexChanged, this, [this, k] { OnChannel(k); });
    connect(m_portCombo[k], &QComboBox::currentIndexChanged, this, [this, k] { OnPort(k); });
    connect(m_voiceCombo[k], &QComboBox::currentIndexChanged, this, [this, k] { OnVoice(k); });
  }
  auto* ok = WithId(new QPushButton(QStringLiteral("OK"), this), EffectPGCtl::kOk);
  auto* refresh = WithId(new QPushButton(QStringLiteral("Refresh MIDI"), this), EffectPGCtl::kRefreshMidi);
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addStretch();
  buttons->addWidget(refresh);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &CEffectPGDlg::accept);
  connect(refresh, &QPushButton::clicked, this, &CEffectPGDlg::OnRefreshMidi);

  m_window = RegisterWindow(this);
  if (m_pWindowSlot) *m_pWindowSlot = m_window;
  // The order matters: FillVoice needs the channel and port from ReadPatch, and ShowMembers
  // selects in lists that must be filled by then.
  ReadPatch();
  for (int k = 0; k < kEffects; ++k) FillVoice(k);
  ShowMembers();
  SizeFromTemplate(this, 176, 214);
  PlaceOnOwner();
}

// *m_pWindowSlot is not touched here and still holds the old id; clearing it is the caller's part.
CEffectPGDlg::~CEffectPGDlg() { UnregisterWindow(m_window); }

void CEffectPGDlg::PlaceOnOwner() {
  // At 140, 10 dialog units from the owner's top left (the main window when
  // no parent is given), else the screen's.
  const QSize offset = DialogUnitsToPixels(this, 140, 10);
  QPoint origin;
  const QWidget* owner = parentWidget() ? parentWidget() : QApplication::activeWindow();
  if (owner) {
    // Point (0, 0) is the corner of the owner's client area, below its title bar.
    origin = owner->mapToGlobal(QPoint(0, 0));
  } else if (const QScreen* screen = QApplication::primaryScreen()) {
    origin = screen->availableGeometry().topLeft();
  }
  move(origin + QPoint(offset.width(), offset.height()));
}

// Turns stored bytes into combo indexes: 3 stays 3, 255 becomes -1. Without a patch the members
// keep their initial -1.
void CEffectPGDlg::ReadPatch() {
  if (!m_pPatch) return;
  for (int k = 0; k < kEffects; ++k) {
    m_port[k] = ChannelOrPortIndex(m_pPatch->effectPort[k]);
    m_channel[k] = ChannelOrPortIndex(m_pPatch->effectChannel[k]);
  }
}

// Rebuilds the list because the voice names depend on both channel and port. Unblocked, clear()
// and the first added item would change the current index and run OnVoice, which would overwrite
// the patch's voice. The selection is not restored here; each caller sets it afterwards.
void CEffectPGDlg::FillVoice(int k) {
  const QSignalBlocker block(m_voiceCombo[k]);
  m_voiceCombo[k]->clear();
  for (const std::string& name : FillVoiceCombo(m_channel[k], m_port[k]))
    m_voiceCombo[k]->addItem(QString::fromStdString(name));
  m_shownChannel[k] = m_channel[k];
  m_shownPort[k] = m_port[k];
}

// Displays without storing: unblocked, each setCurrentIndex that changes a selection would run a
// handler, which would flag the document and send.
void CEffectPGDlg::ShowMembers() {
  for (int k = 0; k < kEffects; ++k) {
    const QSignalBlocker blockChannel(m_channelCombo[k]);
    const QSignalBlocker blockPort(m_portCombo[k]);
    const QSignalBlocker blockVoice(m_voiceCombo[k]);
    m_channelCombo[k]->setCurrentIndex(m_channel[k]);
    m_portCombo[k]->setCurrentIndex(m_port[k]);
    m_voiceCombo[k]->setCurrentIndex(m_pPatch ? VoiceIndex(m_pPatch->effectVoice[k]) : -1);
  }
}

// Takes port and channel from the members but the voice from the patch, so a new voice must be
// stored before this is called. A missing port goes out as -1, a missing channel as kOff, and an
// OFF voice is passed on as it is.
void CEffectPGDlg::SendEffect(int k) {
  if (!m_pPatch) return;
  m_sends.SendPortProgram(m_port[k], Byte(m_channel[k]), m_pPatch->effectVoice[k]);
}

// Choosing the item "5" gives index 4: the voice list is refilled for channel 4, the stored voice
// selected again, 4 written to the patch, the document flagged and the program sent.
void CEffectPGDlg::OnChannel(int k) {
  m_channel[k] = m_channelCombo[k]->currentIndex();
  // Has to come before FillVoice, which makes the shown channel equal to the new one.
  if (!m_pPatch || m_channel[k] == m_shownChannel[k]) return;
  FillVoice(k);
  {
    // The stored voice has not changed, only its list. Blocked, so that the change of channel
    // leads to one send, not a second one from OnVoice.
    const QSignalBlocker block(m_voiceCombo[k]);
    m_voiceCombo[k]->setCurrentIndex(VoiceIndex(m_pPatch->effectVoice[k]));
  }
  m_pPatch->effectChannel[k] = Byte(m_channel[k]);
  m_doc.SetModifiedFlag();
  SendEffect(k);
}

// The same steps as OnChannel, with the port as the half of the pair that changed.
void CEffectPGDlg::OnPort(int k) {
  m_port[k] = m_portCombo[k]->currentIndex();
  if (!m_pPatch || m_port[k] == m_shownPort[k]) return;
  FillVoice(k);
  {
    const QSignalBlocker block(m_voiceCombo[k]);
    m_voiceCombo[k]->setCurrentIndex(VoiceIndex(m_pPatch->effectVoice[k]));
  }
  m_pPatch->effectPort[k] = Byte(m_port[k]);
  m_doc.SetModifiedFlag();
  SendEffect(k);
}

void CEffectPGDlg::OnVoice(int k) {
  if (!m_pPatch) return;
  // Stored first, because SendEffect reads the voice back from the patch.
  m_pPatch->effectVoice[k] = VoiceFromIndex(m_voiceCombo[k]->currentIndex());
  SendEffect(k);
  m_doc.SetModifiedFlag();
}

// Repeats all four program changes from the current state; neither the patch nor the modified flag
// changes.
void CEffectPGDlg::OnRefreshMidi() {
  for (int k = 0; k < kEffects; ++k) SendEffect(k);
}

// A null patch is ignored and the dialog stays on the one it has. Voice lists are refilled just
// where the channel or port differs from the shown pair, but ShowMembers runs in any case, since
// the new patch can have another voice on the same pair.
void CEffectPGDlg::OnEffectPatchChanged(PatchRecord* patch) {
  if (!patch) return;
  m_pPatch = patch;
  ReadPatch();
  for (int k = 0; k < kEffects; ++k)
    if (m_channel[k] != m_shownChannel[k] || m_port[k] != m_shownPort[k]) FillVoice(k);
  ShowMembers();
  // Nothing is sent: making the patch live sent its program changes.
}

// lParam carries an address, so the sender must post a real PatchRecord* that stays valid while
// the dialog is on it.
void CEffectPGDlg::OnWindowMessage(uint32_t id, uintptr_t, intptr_t lParam) {
  if (id == kEffectPatchChangedMessage) OnEffectPatchChanged(reinterpret_cast<PatchRecord*>(lParam));
}
