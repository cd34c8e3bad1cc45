// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the dialog tests: records what a dialog would have shown or
// sounded instead of opening message boxes, and finds controls by id.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "dialog_feedback.h"

struct CFeedbackRecorder {
  static inline QStringList messages;
  static inline int beeps = 0;

  CFeedbackRecorder() {
    messages.clear();
    beeps = 0;
    SetDialogFeedback([](QWidget*, const QString& text) { messages.append(text); }, [] { ++beeps; });
  }
  ~CFeedbackRecorder() { SetDialogFeedback(nullptr, nullptr); }
};

template <class W>
W* Control(QWidget* dialog, int id) {
  return dialog->findChild<W*>(QStringLiteral("id%1").arg(id));
}
