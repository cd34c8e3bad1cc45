// What the document needs of the windowed program: the wait cursor, message
// boxes, the Copy Patch and Voice Names / Panic dialogs and the save dialog
// of the patch list.
#pragma once

#include "koru_doc.h"
#include "midi_engine.h"

class QWidget;

class CAppDocShell : public CDocShell {
 public:
  void SetParentWindow(QWidget* parent) { m_parent = parent; }

  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void ShowMessage(const std::string& text) override;
  void RunCopyPatchDialog(int& copied) override;
  void RunVoiceNamesDialog(CKoruDoc& doc, int& changed) override;
  std::string AskPatchListPath() override;

 private:
  QWidget* m_parent = nullptr;
};

// The engine's warning about missing ports, as a message box.
class CAppWarningBox : public CWarningBox {
 public:
  void SetParentWindow(QWidget* parent) { m_parent = parent; }
  void ShowWarning(const std::string& text) override;

 private:
  QWidget* m_parent = nullptr;
};
