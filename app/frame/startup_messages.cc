// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup_messages.h"

#include <QString>

#include "app_prompts.h"

// Queues messages while m_holding is set and shows them in order of arrival on Release. Warnings
// and held messages share one queue. Once holding ends, warnings go straight to Show, while
// HoldMessage returns false and leaves the showing to its caller.
void CStartupMessages::Release(QWidget* parent) {
  m_holding = false;
  // Moved out first, so a message raised during the loop cannot disturb the list being walked.
  const std::vector<Held> held = std::move(m_held);
  m_held.clear();
  for (const Held& message : held) Show(message.kind, parent, message.text);
}

void CStartupMessages::Show(Kind kind, QWidget* parent, const std::string& text) {
  // The listener gets the text even when m_box is null and a warning is displayed nowhere.
  if (m_listener) m_listener(text);
  if (kind == Kind::kMessage) {
    AppPrompts().showNotice(parent, QString::fromStdString(text));
  } else if (m_box) {
    kind == Kind::kPortsWarning ? m_box->ShowPortsWarning(text) : m_box->ShowWarning(text);
  }
}

void CStartupMessages::Warn(Kind kind, const std::string& text) {
  if (m_holding) {
    m_held.push_back({kind, text});
    return;
  }
  Show(kind, nullptr, text);
}

void CStartupMessages::ShowWarning(const std::string& text) { Warn(Kind::kWarning, text); }

void CStartupMessages::ShowPortsWarning(const std::string& text) { Warn(Kind::kPortsWarning, text); }

bool CStartupMessages::HoldMessage(const std::string& text) {
  if (!m_holding) return false;
  m_held.push_back({Kind::kMessage, text});
  return true;
}
