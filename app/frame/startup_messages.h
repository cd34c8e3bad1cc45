// SPDX-License-Identifier: GPL-3.0-or-later
// What the start-up has to tell (the profile that cannot be read, the ports
// that are not there, the start file that cannot be opened) may not wait for
// an answer before the music plays. These texts are held while the start-up
// runs and shown once the window, the live patch and the ports are up, in
// boxes that do not wait; in a session after the session's open is
// answered. From then on the engine's warnings go straight on to their box.
// Every warning is also handed to a listener (a session manager shows them
// too). UI thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "midi_engine.h"

class QWidget;

class CStartupMessages final : public CWarningBox {
 public:
  using Listener = std::function<void(const std::string&)>;

  // Where the engine's warnings go: a box that does not wait, or a test's.
  void SetWarningBox(CWarningBox* box) { m_box = box; }
  // Hears of every text once it is shown: the held ones at Release, later
  // warnings as they come.
  void SetListener(Listener listener) { m_listener = std::move(listener); }

  // From the start of the start-up until Release, texts are held.
  void Hold() { m_holding = true; }
  bool Holding() const { return m_holding; }
  // The held texts in their order: the engine's warnings to the warning
  // box, the others in boxes that do not wait, on 'parent'. Nothing is held
  // any more.
  void Release(QWidget* parent);

  // The engine's warnings; the one about missing ports keeps its offer of
  // the MIDI Ports dialog.
  void ShowWarning(const std::string& text) override;
  void ShowPortsWarning(const std::string& text) override;
  // A message of the framework or the document: held during the start-up
  // (true), else false and the caller shows its box as usual.
  bool HoldMessage(const std::string& text);

 private:
  enum class Kind { kMessage, kWarning, kPortsWarning };
  struct Held {
    Kind kind;
    std::string text;
  };

  void Show(Kind kind, QWidget* parent, const std::string& text);
  void Warn(Kind kind, const std::string& text);

  CWarningBox* m_box = nullptr;
  Listener m_listener;
  bool m_holding = false;
  std::vector<Held> m_held;
};
