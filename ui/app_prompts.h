// What the program asks and tells the user in its own boxes: messages with
// an OK button (waiting for it, or not), the save question, and the file
// dialogs of Open and Save As.
// Every box carries the program's caption. Tests replace the functions to
// answer for the user.
#pragma once

#include <QString>

class QWidget;

inline constexpr const char* kAppCaption = "KORU Midi Keyboard Controller";

enum class SaveAnswer { kYes, kNo, kCancel };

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
};

// The prompts in use; the real boxes unless a test replaced them. UI thread.
const CAppPrompts& AppPrompts();
// Installs other prompts (tests); null members keep the real boxes.
void SetAppPrompts(const CAppPrompts& prompts);
// The real boxes.
CAppPrompts DefaultAppPrompts();
