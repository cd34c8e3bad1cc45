// What the document needs of the windowed program: the wait cursor, message
// boxes, the Copy Patch and Voice Names / Panic dialogs and the save dialog
// of the patch list.
#pragma once

#include <QPointer>
#include <QWidget>

#include "koru_doc.h"
#include "midi_engine.h"

class CAppDocShell : public CDocShell {
 public:
  // The window the boxes and dialogs sit on; none once it is destroyed.
  void SetParentWindow(QWidget* parent) { m_parent = parent; }
  // Messages on standard error instead of in a box (a quit from outside).
  void SetMessagesToStandardError(bool on) { m_toStandardError = on; }

  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void ShowMessage(const std::string& text) override;
  void RunCopyPatchDialog(int& copied) override;
  void RunVoiceNamesDialog(CKoruDoc& doc, int& changed) override;
  std::string AskPatchListPath() override;

 private:
  QPointer<QWidget> m_parent;
  bool m_toStandardError = false;
};

// The engine's warning about missing ports, as a message box.
class CAppWarningBox : public CWarningBox {
 public:
  void SetParentWindow(QWidget* parent) { m_parent = parent; }
  void ShowWarning(const std::string& text) override;

 private:
  QPointer<QWidget> m_parent;
};
