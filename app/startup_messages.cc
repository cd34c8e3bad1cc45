/*
 * Queues warnings and notices while m_holding is set and hands them on in arrival order at
 * Release; after that warnings pass straight through and HoldMessage refuses.
 */
#include "startup_messages.h"

#include <QString>

#include "app_prompts.h"

void CStartupMessages::Release(QWidget* parent) {
  m_holding = false;
  // Emptied before the walk, so a message arriving meanwhile cannot change the list.
  const std::vector<Held> held = std::move(m_held);
  m_held.clear();
  for (const Held& message : held) {
    if (m_listener) m_listener(message.text);
    if (!message.warning) {
      AppPrompts().showNotice(parent, QString::fromStdString(message.text));
    } else if (m_box) {
      m_box->ShowWarning(message.text);
    }
  }
}

void CStartupMessages::ShowWarning(const std::string& text) {
  if (m_holding) {
    m_held.push_back({true, text});
    return;
  }
  if (m_listener) m_listener(text);
  if (m_box) m_box->ShowWarning(text);
}

bool CStartupMessages::HoldMessage(const std::string& text) {
  if (!m_holding) return false;
  m_held.push_back({false, text});
  return true;
}
