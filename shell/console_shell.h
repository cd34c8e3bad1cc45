// SPDX-License-Identifier: GPL-3.0-or-later
// What the document and the MIDI engine would show in message boxes, for the
// run without a window: each text written to standard error as it is, on
// its own lines. The document's dialogs are not there, so those commands do
// nothing. A listener, where one is set, hears of the modified flag; a
// warning listener (a session) of every message and warning, those told
// before it was set included; they are kept only until it is set (or set
// to none).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "koru_doc.h"
#include "port_manager.h"

class CConsoleShell final : public CDocShell, public CWarningBox {
 public:
  explicit CConsoleShell(std::FILE* stream = stderr) : m_stream(stream) {}

  void SetModifiedListener(std::function<void(bool)> listener) { m_modified = std::move(listener); }
  void SetWarningListener(std::function<void(const std::string&)> listener);

  // CDocShell
  void ShowMessage(const std::string& text) override { Tell(text); }
  void ModifiedChanged(bool modified) override {
    if (m_modified) m_modified(modified);
  }
  // CWarningBox
  void ShowWarning(const std::string& text) override { Tell(text); }

  // A line of the run's own (start, end), in the same place.
  void Write(const std::string& text);

 private:
  void Tell(const std::string& text);

  std::FILE* m_stream;
  std::function<void(bool)> m_modified;
  std::function<void(const std::string&)> m_warned;
  bool m_holding = true;
  std::vector<std::string> m_told;  // before the warning listener came
};
