// SPDX-License-Identifier: GPL-3.0-or-later
// What the program asks and tells the user in its own boxes: messages with
// an OK button (waiting for it, or not), the save question, and the file
// dialogs of Open and Save As.
// Every box carries the program's caption. Tests replace the functions to
// answer for the user.
#pragma once

#include <QString>
#include <functional>

class QWidget;

inline constexpr const char* kAppCaption = "KORU Midi Keyboard Controller";

enum class SaveAnswer { kYes, kNo, kCancel };

// The MIDI Ports dialog's question about unselected lines above selected
// ones; kNone when the box was closed without an answer.
enum class NumberingAnswer { kMoveUp, kKeepNumbers, kNone };
inline constexpr const char* kMoveUpText = "Move up";
inline constexpr const char* kKeepNumbersText = "Keep numbers";

struct CAppPrompts {
  // A message box with an OK button.
  void (*showMessage)(QWidget* parent, const QString& text);
  // "Save changes to %1?" with Yes, No and Cancel.
  SaveAnswer (*askSave)(QWidget* parent, const QString& question);
  // The open dialog; empty when cancelled.
  QString (*askOpenPath)(QWidget* parent);
  // The save dialog proposing 'proposed'; empty when cancelled.
  QString (*askSavePath)(QWidget* parent, const QString& proposed);
  // The same box as showMessage that does not wait: it stays open beside
  // the windows until OK, and everything else goes on meanwhile.
  void (*showNotice)(QWidget* parent, const QString& text);
  // A question with "Move up" (the default) and "Keep numbers" (also
  // Escape).
  NumberingAnswer (*askNumbering)(QWidget* parent, const QString& question);
  // A warning with OK and a button 'actionText' that runs 'action' once the
  // box has closed. It does not wait for the answer: the box stays open
  // beside the window while everything else goes on.
  void (*offerAction)(QWidget* parent, const QString& text, const QString& actionText,
                      std::function<void()> action);
  // The open and save dialogs of a setlist (.setlist); empty when cancelled.
  QString (*askSetlistOpenPath)(QWidget* parent);
  QString (*askSetlistSavePath)(QWidget* parent, const QString& proposed);
};

// The save question 'question' before changes would be lost: Yes runs
// 'save' and gives its result, No gives true, Cancel false (the caller
// stops).
bool AskToSave(QWidget* parent, const QString& question, const std::function<bool()>& save);

// The prompts in use; the real boxes unless a test replaced them. UI thread.
const CAppPrompts& AppPrompts();
// Installs other prompts (tests); null members keep the real boxes.
void SetAppPrompts(const CAppPrompts& prompts);
// The real boxes.
CAppPrompts DefaultAppPrompts();
