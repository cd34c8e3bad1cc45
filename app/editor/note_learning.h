// SPDX-License-Identifier: GPL-3.0-or-later
// Note learning of the filter editor: a mode of its own in which the
// keyboard teaches a key-range limit instead of playing. It starts only from
// a "Learn" button beside a note field or its shortcut (Ctrl+Shift+L low,
// Ctrl+Shift+H high), shows itself on the field and the button, says what to
// play, and ends with the next key, Escape or the button again. UI thread.
#pragma once

#include <QObject>
#include <QString>

class CLiveTableWriter;
class QLineEdit;
class QPushButton;
class QShortcut;
class QWidget;

class CNoteLearning : public QObject {
  Q_OBJECT

 public:
  explicit CNoteLearning(CLiveTableWriter& writer) : m_writer(writer) {}

  // Takes the note fields and their buttons of the form and gives the
  // buttons and the shortcuts their work.
  void Attach(QWidget* form, QLineEdit* lowNote, QLineEdit* highNote, QPushButton* learnLow,
              QPushButton* learnHigh);

  // 1 the low limit, 2 the high limit, 0 none.
  int Target() const { return m_target; }
  // Starts learning 'target' unless the note fields are off (the filter is
  // off); any other target stops it.
  void Start(int target);
  void Stop();

 signals:
  // Learning started (what to play) or ended (empty).
  void PromptChanged(const QString& prompt);

 private:
  void OnButton(int target);
  void Show(int target);

  CLiveTableWriter& m_writer;
  int m_target = 0;
  QLineEdit* m_lowNote = nullptr;
  QLineEdit* m_highNote = nullptr;
  QPushButton* m_learnLow = nullptr;
  QPushButton* m_learnHigh = nullptr;
  QShortcut* m_cancel = nullptr;  // Escape, while learning
};
