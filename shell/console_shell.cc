/*
 * Prints each text, adds a missing final newline and flushes immediately.
 */
#include "console_shell.h"

void CConsoleShell::Write(const std::string& text) {
  std::fputs(text.c_str(), m_stream);
  if (text.empty() || text.back() != '\n') std::fputc('\n', m_stream);
  std::fflush(m_stream);
}
