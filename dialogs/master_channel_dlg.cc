// SPDX-License-Identifier: GPL-3.0-or-later
#include "master_channel_dlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "control_learner.h"
#include "dialog_feedback.h"
#include "dialog_layout.h"
#include "engine_settings.h"

namespace {

constexpr int kLowest = 1;
constexpr int kHighest = 16;

// What each scroll code does to the channel: up means a higher channel.
struct ArrowStep {
  QAbstractSlider::SliderAction action;
  int step;
};
// A vertical bar has its minimum at the top, so the Sub actions point up and raise the channel.
// Page and end actions count as a single step too.
constexpr ArrowStep kArrowSteps[] = {
    {QAbstractSlider::SliderSingleStepSub, +1}, {QAbstractSlider::SliderPageStepSub, +1},
    {QAbstractSlider::SliderToMinimum, +1},     {QAbstractSlider::SliderSingleStepAdd, -1},
    {QAbstractSlider::SliderPageStepAdd, -1},   {QAbstractSlider::SliderToMaximum, -1},
};

}  // namespace

// The dialog works with channels 1 to 16 while the settings and the learner count from 0. So 1 is
// added on the way in, here and in the "Learn" handler, and taken off again in accept(). Typing,
// arrows and "Learn" all meet in m_channel, and the settings stay untouched until OK.
CMasterChannelDlg::CMasterChannelDlg(CEngineSettings& settings, CLiveTableWriter& learning, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
  setWindowTitle(QStringLiteral("Master Channel"));

  m_edit = WithId(new QLineEdit(this), MasterChannelCtl::kChannelEdit);
  m_arrows = WithId(new QScrollBar(Qt::Vertical, this), MasterChannelCtl::kArrows);
  // Only a pair of arrows: the bar keeps its middle position.
  m_arrows->setRange(0, 2);
  m_arrows->setValue(1);
  m_arrows->setFixedSize(DialogUnitsToPixels(this, 8, 13).expandedTo(m_arrows->minimumSizeHint()));
  auto* label = new QLabel(QStringLiteral("MIDI Channel"), this);
  label->setBuddy(m_edit);
  auto* ok = WithId(new QPushButton(QStringLiteral("OK"), this), MasterChannelCtl::kOk);
  auto* cancel = WithId(new QPushButton(QStringLiteral("Cancel"), this), MasterChannelCtl::kCancel);
  ok->setDefault(true);
  m_learner = new CControlLearner(learning, this);
  auto* learn = m_learner->AddButton(MasterChannelCtl::kLearn, CControlLearner::Kind::kControllerOrProgram,
                                     [this](const CControlLearner::Heard& heard) {
                                       // A message heard on channel 9, counted from 0, shows as
                                       // 10.
                                       m_channel = heard.channel + 1;
                                       ShowChannel();
                                     });

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0, 1, 2);
  grid->addWidget(m_edit, 1, 0);
  grid->addWidget(m_arrows, 1, 1);
  grid->addWidget(learn, 1, 2);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 3, 3, 1);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(2, 1);

  connect(m_edit, &QLineEdit::textChanged, this, &CMasterChannelDlg::OnChangeChannel);
  connect(m_arrows, &QScrollBar::actionTriggered, this, &CMasterChannelDlg::OnArrow);
  connect(ok, &QPushButton::clicked, this, &CMasterChannelDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &CMasterChannelDlg::reject);

  m_channel = m_settings.MasterChannel() + 1;
  ShowChannel();
  SizeFromTemplate(this, 128, 52);
}

// Blocked because textChanged would run ReadChannel on a number that comes from m_channel itself.
void CMasterChannelDlg::ShowChannel() {
  const QSignalBlocker block(m_edit);
  m_edit->setText(QString::number(m_channel));
}

// Two kinds of failure leave different states. Text that is no integer, an empty edit included,
// keeps the previous m_channel; "20" sets it to 20 and still returns false. Blanks around the
// number are ignored, so " 7 " is 7.
bool CMasterChannelDlg::ReadChannel() {
  bool isInteger = false;
  const int value = m_edit->text().trimmed().toInt(&isInteger);
  if (!isInteger) {
    ShowDialogMessage(this, MessageNotAnInteger());
    return false;
  }
  // The number is taken even when out of range, as the edit shows it.
  m_channel = value;
  if (value < kLowest || value > kHighest) {
    ShowDialogMessage(this, MessageIntegerBetween(kLowest, kHighest));
    return false;
  }
  return true;
}

// Runs on every change of the text, for the message and for m_channel; the result matters just to
// accept().
void CMasterChannelDlg::OnChangeChannel() { ReadChannel(); }

void CMasterChannelDlg::OnArrow(int action) {
  for (const ArrowStep& arrow : kArrowSteps) {
    if (arrow.action != action) continue;
    // A typed number out of range steps back into 1..16.
    if ((arrow.step > 0 && m_channel < kHighest) || (arrow.step < 0 && m_channel > kLowest)) {
      // With 20 typed, down gives 19, clamped to 16, while up does nothing because 20 is not below
      // 16. With -5 typed, up gives -4, clamped to 1.
      m_channel = std::clamp(m_channel + arrow.step, kLowest, kHighest);
      ShowChannel();
    }
  }
  // The slider applies this position after the signal: it never moves.
  m_arrows->setSliderPosition(1);
}

// Reads the edit again, since m_channel can be out of range or older than the text. On failure the
// dialog stays open with the text selected, so that typing replaces it.
void CMasterChannelDlg::accept() {
  if (!ReadChannel()) {
    m_edit->setFocus();
    m_edit->selectAll();
    return;
  }
  // ReadChannel has ensured 1 to 16, so the cast value is 0 to 15.
  m_settings.SetMasterChannel(static_cast<uint8_t>(m_channel - 1));
  QDialog::accept();
}
