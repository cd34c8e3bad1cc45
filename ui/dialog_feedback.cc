// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialog_feedback.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace {
// Words the validation messages and delivers messages and beeps. Both deliveries first look at a
// global hook, which replaces the real box or sound when set.
DialogMessageFn g_messageHook = nullptr;
DialogBeepFn g_beepHook = nullptr;
const char* const kMessageCaption = "KORU Midi Keyboard Controller";
}  // namespace

QString MessageNotAnInteger() { return QStringLiteral("Please enter an integer."); }

QString MessageIntegerBetween(int low, int high) {
  return QStringLiteral("Please enter an integer between %1 and %2.").arg(low).arg(high);
}

QString MessageTooManyCharacters(int limit) {
  return QStringLiteral("Please enter no more than %1 characters.").arg(limit);
}

void ShowDialogMessage(QWidget* parent, const QString& text) {
  if (g_messageHook) {
    g_messageHook(parent, text);
    return;
  }
  // exec waits until the box is closed, so the caller goes on only after the user has answered.
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kMessageCaption), text, QMessageBox::Ok, parent);
  box.exec();
}

void DialogBeep() {
  if (g_beepHook) {
    g_beepHook();
    return;
  }
  QApplication::beep();
}

void SetDialogFeedback(DialogMessageFn message, DialogBeepFn beep) {
  // Both hooks are replaced at each call; a null one brings the real box or beep back.
  g_messageHook = message;
  g_beepHook = beep;
}
