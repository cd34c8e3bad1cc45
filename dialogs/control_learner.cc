// SPDX-License-Identifier: GPL-3.0-or-later
#include "control_learner.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>

#include "dialog_layout.h"
#include "live_table_writer.h"
#include "midi_input_handler.h"
#include "midi_message.h"

namespace {

using MidiStatus::kController, MidiStatus::kProgramChange;

// The colour of a note field of the editor that learns.
const QColor kListening(255, 214, 0);

// Runs a dialog's Learn buttons as a small state machine whose state is m_listening, the index of
// the listening button or -1. Clicks, Escape, the closing of the dialog and a learned message all
// change it through Listen, which tells the engine and then redraws the buttons. While one
// listens, messages posted to m_target reach OnMessage, which drops the kinds the button does not
// take and hands channel and number to its apply function.
bool Accepts(CControlLearner::Kind kind, uint32_t type) {
  return type == kController ||
         (kind == CControlLearner::Kind::kControllerOrProgram && type == kProgramChange);
}

}  // namespace

CControlLearner::CControlLearner(CLiveTableWriter& writer, QDialog* dialog)
    : QObject(dialog), m_writer(writer), m_dialog(dialog) {
  connect(&m_target, &CQtWindowTarget::MessageArrived, this, &CControlLearner::OnMessage);
  // Closing the dialog in any way that finishes it also ends learning, so the engine is not left
  // in that mode.
  connect(dialog, &QDialog::finished, this, &CControlLearner::Cancel);
  dialog->installEventFilter(this);
}

// The buttons may be gone already: only the engine is told.
CControlLearner::~CControlLearner() {
  if (IsListening()) m_writer.EndControlLearning();
}

QPushButton* CControlLearner::AddButton(int id, Kind kind, Apply apply) {
  auto* button = WithId(new QPushButton(QStringLiteral("Learn"), m_dialog), id);
  button->setCheckable(true);
  button->setAutoDefault(false);  // Enter still means OK
  button->setEnabled(m_writer.IsValid());
  button->setToolTip(QStringLiteral("Move the control on the keyboard to choose it"));
  // The click handler keeps an index, not a pointer, because a later push_back may move the
  // entries.
  const int index = int(m_buttons.size());
  m_buttons.push_back({button, kind, std::move(apply)});
  connect(button, &QPushButton::clicked, this, [this, index] { OnClicked(index); });
  return button;
}

void CControlLearner::Cancel() { Listen(-1); }

void CControlLearner::OnClicked(int index) { Listen(m_listening == index ? -1 : index); }

void CControlLearner::Listen(int index) {
  if (index >= 0 && !m_writer.IsValid()) index = -1;
  // Redrawn even without a change: a click has already toggled the checkable button, and
  // ShowButtons sets it back to the real state.
  if (index == m_listening) return ShowButtons();
  // Going from one listening button straight to another, say 0 to 1, takes neither branch: the
  // engine is already learning and only the index moves.
  if (index < 0)
    m_writer.EndControlLearning();
  else if (m_listening < 0)
    m_writer.BeginControlLearning(m_target.Window());
  m_listening = index;
  ShowButtons();
}

void CControlLearner::ShowButtons() {
  for (int i = 0; i < int(m_buttons.size()); ++i) {
    QPushButton* button = m_buttons[size_t(i)].button;
    const bool listening = i == m_listening;
    button->setChecked(listening);
    button->setText(listening ? QStringLiteral("Listening...") : QStringLiteral("Learn"));
    QPalette palette = m_dialog->palette();
    if (listening) {
      palette.setColor(QPalette::Button, kListening);
      palette.setColor(QPalette::ButtonText, Qt::black);
    }
    button->setPalette(palette);
  }
}

void CControlLearner::OnMessage(uint32_t id, quintptr, qintptr lParam) {
  // A message posted before learning ended may still arrive afterwards; it is dropped here.
  if (id != UM_LEARN_CONTROL || m_listening < 0) return;
  const auto message = uint32_t(lParam);
  const Button& button = m_buttons[size_t(m_listening)];
  if (!Accepts(button.kind, message & 0xF0)) return;  // keeps listening
  // For 0x4007B2 the status byte B2 is a controller on channel 2, and the next byte gives number
  // 7; the value 0x40 is not used.
  const Heard heard{int(message & 0x0F), int((message >> 8) & 0x7F)};
  const Apply apply = button.apply;  // Listen(-1) below may not outlive it
  Listen(-1);
  apply(heard);
}

bool CControlLearner::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_dialog && IsListening() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    Cancel();
    return true;  // the dialog stays open
  }
  return QObject::eventFilter(watched, event);
}
