// SPDX-License-Identifier: GPL-3.0-or-later
// What the dialogs tell the user without a dialog of their own: the
// framework's validation messages (in a message box with an OK button) and
// the short warning beep. Tests replace both to see what the user would see.
#pragma once

class QString;
class QWidget;

// The validation messages, with their placeholders filled in.
QString MessageNotAnInteger();                     // "Please enter an integer."
QString MessageIntegerBetween(int low, int high);  // "Please enter an integer between 1 and 16."
QString MessageTooManyCharacters(int limit);       // "Please enter no more than 30 characters."

// Shows text in a modal message box over parent. UI thread.
void ShowDialogMessage(QWidget* parent, const QString& text);
// The platform's default warning sound. UI thread.
void DialogBeep();

// Test seam: when set, these run instead of the message box and the beep.
using DialogMessageFn = void (*)(QWidget* parent, const QString& text);
using DialogBeepFn = void (*)();
void SetDialogFeedback(DialogMessageFn message, DialogBeepFn beep);
