// SPDX-License-Identifier: GPL-3.0-or-later
#include "console_shell.h"

// Writes each text to the stream at once and passes told messages on to the warning listener;
// those told earlier are held until the first call here, which replays them in order or drops
// them.
void CConsoleShell::SetWarningListener(std::function<void(const std::string&)> listener) {
  m_warned = std::move(listener);
  m_holding = false;
  std::vector<std::string> told = std::move(m_told);
  m_told.clear();
  if (m_warned)
    for (const std::string& text : told) m_warned(text);
}

void CConsoleShell::Tell(const std::string& text) {
  Write(text);
  if (m_warned) {
    m_warned(text);
  } else if (m_holding) {
    m_told.push_back(text);
  }
}

void CConsoleShell::Write(const std::string& text) {
  std::fputs(text.c_str(), m_stream);
  if (text.empty() || text.back() != '\n') std::fputc('\n', m_stream);
  std::fflush(m_stream);
}
