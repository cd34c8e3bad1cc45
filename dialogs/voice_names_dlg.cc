// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice_names_dlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "config.h"
#include "dialog_layout.h"

// Edits the voice-name set and the panic setting of one port and channel at a time, directly in
// the global tables. The two combo boxes choose the entry through m_port and m_channel, and
// ShowEntry copies that entry into the list and the check box. OnSetChanged and OnPanicNotes carry
// the user's choices back and raise the caller's flag. Changes count at once, so closing the
// dialog by any route keeps them.
CVoiceNamesDlg::CVoiceNamesDlg(int* pChanged, QWidget* parent) : QDialog(parent), m_pChanged(pChanged) {
  setWindowTitle(QStringLiteral("Voice Names / Panic"));

  m_panicBox =
      WithId(new QCheckBox(QStringLiteral("&Panic  with note events"), this), VoiceNamesCtl::kPanicNotes);
  m_portCombo = WithId(new QComboBox(this), VoiceNamesCtl::kPort);
  m_channelCombo = WithId(new QComboBox(this), VoiceNamesCtl::kChannel);
  m_setList = WithId(new QListWidget(this), VoiceNamesCtl::kSetList);
  m_setList->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* ok = WithId(new QPushButton(QStringLiteral("Ok"), this), VoiceNamesCtl::kOk);
  ok->setDefault(true);
  FillOneToSixteen(m_portCombo);
  FillOneToSixteen(m_channelCombo);

  auto* grid = new QGridLayout(this);
  grid->addWidget(m_panicBox, 0, 0, 1, 4);
  grid->addWidget(ok, 0, 4, Qt::AlignTop | Qt::AlignRight);
  grid->addWidget(m_portCombo, 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("Port"), this), 1, 1);
  grid->addWidget(m_channelCombo, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Channel"), this), 1, 3);
  grid->addWidget(m_setList, 2, 0, 1, 5);
  grid->setColumnStretch(4, 1);

  connect(m_portCombo, &QComboBox::currentIndexChanged, this, &CVoiceNamesDlg::OnPortOrChannel);
  connect(m_channelCombo, &QComboBox::currentIndexChanged, this, &CVoiceNamesDlg::OnPortOrChannel);
  connect(m_setList, &QListWidget::itemSelectionChanged, this, &CVoiceNamesDlg::OnSetChanged);
  // clicked fires for the user only, not when ShowEntry sets the box.
  connect(m_panicBox, &QCheckBox::clicked, this, &CVoiceNamesDlg::OnPanicNotes);
  connect(ok, &QPushButton::clicked, this, &CVoiceNamesDlg::accept);

  {
    // The connections already exist, so the widgets are kept quiet until m_sets, the rows and the
    // first port and channel agree; ShowEntry then shows entry 0.
    const QSignalBlocker blockList(m_setList);
    const QSignalBlocker blockPort(m_portCombo);
    const QSignalBlocker blockChannel(m_channelCombo);
    m_sets = VoiceSetsInListOrder();
    for (const int32_t set : m_sets) m_setList->addItem(QString::fromStdString(VoiceSetTitle(set)));
    m_port = 0;
    m_channel = 0;
    m_portCombo->setCurrentIndex(m_port);
    m_channelCombo->setCurrentIndex(m_channel);
  }
  ShowEntry();
  SizeFromTemplate(this, 188, 118);
}

// Port 2 and channel 5, both counted from 0, give 2 * 16 + 5 = 37. A combo box without a selection
// has index -1, which gives -1; the callers test for that before they index a table.
int CVoiceNamesDlg::Entry() const { return ConfigEntry(m_port, m_channel); }

void CVoiceNamesDlg::ShowEntry() {
  const int entry = Entry();
  // Without the blocker, showing an entry would run OnSetChanged, which writes the table and
  // raises the changed flag although the user edited nothing.
  const QSignalBlocker blockList(m_setList);
  const QSignalBlocker blockBox(m_panicBox);
  // A set index that names no set (the profile lost some) shows no selection.
  const auto found =
      entry < 0 ? m_sets.end() : std::find(m_sets.begin(), m_sets.end(), g_voiceSetIndex[entry]);
  m_setList->clearSelection();
  m_setList->setCurrentRow(found == m_sets.end() ? -1 : int(found - m_sets.begin()));
  m_panicBox->setChecked(entry >= 0 && g_panicWithNotes[entry] != 0);
}

// Only changes which entry is shown; the tables and the flag stay as they are.
void CVoiceNamesDlg::OnPortOrChannel() {
  m_port = m_portCombo->currentIndex();
  m_channel = m_channelCombo->currentIndex();
  ShowEntry();
}

// Stores the set number found through m_sets, not the row: if m_sets were {18, 0, 1}, row 1 would
// store 0. An empty selection leaves the entry alone.
void CVoiceNamesDlg::OnSetChanged() {
  const int entry = Entry();
  const QList<QListWidgetItem*> selected = m_setList->selectedItems();
  if (entry < 0 || selected.isEmpty()) return;
  const int row = m_setList->row(selected.first());
  if (row < 0 || row >= int(m_sets.size())) return;
  g_voiceSetIndex[entry] = m_sets[size_t(row)];
  if (m_pChanged) *m_pChanged = 1;
}

void CVoiceNamesDlg::OnPanicNotes() {
  const int entry = Entry();
  if (entry < 0) return;
  g_panicWithNotes[entry] = m_panicBox->isChecked() ? 1 : 0;
  if (m_pChanged) *m_pChanged = 1;
}
