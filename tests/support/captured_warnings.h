// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's warning box in tests: keeps each text it would have shown.
#pragma once

#include <string>
#include <vector>

#include "midi_engine.h"

class CCapturedWarnings final : public CWarningBox {
 public:
  std::vector<std::string> texts;
  void ShowWarning(const std::string& text) override { texts.push_back(text); }
};
