// SPDX-License-Identifier: GPL-3.0-or-later
// Note learning: the mode, its buttons and shortcuts, and how the form
// shows it.
#include "note_learning.h"

#include <array>
#include <tuple>
#include <utility>

#include <QColor>
#include <QKeySequence>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>

#include "live_table_writer.h"

void CNoteLearning::Attach(QWidget* form, QLineEdit* lowNote, QLineEdit* highNote, QPushButton* learnLow,
                           QPushButton* learnHigh) {
  m_lowNote = lowNote;
  m_highNote = highNote;
  m_learnLow = learnLow;
  m_learnHigh = learnHigh;
  // Learning starts only by these: a button or its shortcut.
  for (auto [button, target, keys, what] :
       {std::tuple{m_learnLow, 1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), "low"},
        std::tuple{m_learnHigh, 2, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H), "high"}}) {
    button->setCheckable(true);
    // As narrow as its word, so the column keeps its width.
    button->setMaximumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 16);
    button->setToolTip(QStringLiteral("Learn the %1 limit from the next key played (%2); Esc cancels")
                           .arg(QLatin1String(what), keys.toString(QKeySequence::NativeText)));
    connect(button, &QPushButton::clicked, this, [this, target] { OnButton(target); });
    auto* shortcut = new QShortcut(keys, form);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, target] { Start(target); });
  }
  m_cancel = new QShortcut(QKeySequence(Qt::Key_Escape), form);
  m_cancel->setContext(Qt::WindowShortcut);
  m_cancel->setEnabled(false);
  connect(m_cancel, &QShortcut::activated, this, &CNoteLearning::Stop);
}

void CNoteLearning::Start(int target) {
  if (target != 1 && target != 2) return Stop();
  if (!m_lowNote->isEnabled()) return;  // the filter is off
  m_writer.SetLearnMode(true);
  m_target = target;
  Show(target);
}

void CNoteLearning::Stop() {
  if (m_target == 0) return;
  m_writer.SetLearnMode(false);
  m_target = 0;
  Show(0);
}

// The button of the limit that learns ends its learning.
void CNoteLearning::OnButton(int target) {
  if (m_target == target)
    Stop();
  else
    Start(target);
}

// While a note field learns, the keyboard teaches instead of playing: the
// field stands out and the status bar says what to play.
void CNoteLearning::Show(int target) {
  static const QColor kLearning(255, 214, 0);
  const std::array<std::pair<QLineEdit*, int>, 2> fields{{{m_lowNote, 1}, {m_highNote, 2}}};
  for (const auto& [field, learns] : fields) {
    if (learns == target) {
      QPalette palette = field->palette();
      palette.setColor(QPalette::Base, kLearning);
      palette.setColor(QPalette::Text, Qt::black);
      field->setPalette(palette);
    } else {
      field->setPalette(QPalette());  // the form's own again
    }
  }
  for (auto [button, learns] : {std::pair{m_learnLow, 1}, std::pair{m_learnHigh, 2}}) {
    const QSignalBlocker blocker(button);
    button->setChecked(learns == target);
  }
  if (m_cancel) m_cancel->setEnabled(target != 0);
  static constexpr std::array<const char*, 3> kPrompts{
      {"", "Play the key for the low limit", "Play the key for the high limit"}};
  emit PromptChanged(QString::fromLatin1(kPrompts[size_t(target)]));
}
