// SPDX-License-Identifier: GPL-3.0-or-later
// What the document needs of the windowed program: the wait cursor, message
// boxes, the Copy Patch and Voice Names / Panic dialogs and the save dialog
// of the patch list.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "koru_doc.h"
#include "midi_engine.h"

class CStartupMessages;

class CAppDocShell : public CDocShell {
 public:
  // The window the boxes and dialogs sit on; none once it is destroyed.
  void SetParentWindow(QWidget* parent) { m_parent = parent; }
  // Messages on standard error instead of in a box (a quit from outside).
  void SetMessagesToStandardError(bool on) { m_toStandardError = on; }
  // Holds the messages while the start-up runs.
  void SetStartupMessages(CStartupMessages* messages) { m_startup = messages; }

  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void ShowMessage(const std::string& text) override;
  void RunCopyPatchDialog(int& copied) override;
  void RunVoiceNamesDialog(CKoruDoc& doc, int& changed) override;
  std::string AskPatchListPath() override;
  void ModifiedChanged(bool modified) override {
    if (m_state) m_state();
    if (m_modified) m_modified(modified);
  }
  void HistoryChanged() override {
    if (m_state) m_state();
  }
  // Hears of the document's modified flag (a session reports it).
  void SetModifiedListener(std::function<void(bool)> listener) { m_modified = std::move(listener); }
  // The window's own: the title's modified mark and the Undo and Redo items.
  void SetStateListener(std::function<void()> listener) { m_state = std::move(listener); }

 private:
  QPointer<QWidget> m_parent;
  bool m_toStandardError = false;
  CStartupMessages* m_startup = nullptr;
  std::function<void(bool)> m_modified;
  std::function<void()> m_state;
};

// The engine's warnings (missing ports, the server stopped), in a box that
// does not wait for its OK; the one about missing ports offers to open the
// MIDI Ports dialog.
class CAppWarningBox : public CWarningBox {
 public:
  void SetParentWindow(QWidget* parent) { m_parent = parent; }
  // What "Open MIDI Ports" does; it runs after the box has closed.
  void SetOpenPorts(std::function<void()> openPorts) { m_openPorts = std::move(openPorts); }
  void ShowWarning(const std::string& text) override;
  void ShowPortsWarning(const std::string& text) override;

 private:
  QPointer<QWidget> m_parent;
  std::function<void()> m_openPorts;
};

inline constexpr const char* kOpenPortsText = "Open MIDI &Ports";
