// SPDX-License-Identifier: GPL-3.0-or-later
#include "message_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QString>

#include "app_prompts.h"

namespace {

// Sends the program's message boxes to a file instead of the screen.
// InstallMessageLogFromEnvironment stores the path here and registers the handlers, which return
// at once with no user input. LogOffer and LogNumbering write through LogMessage, which opens and
// closes the file for each text.
std::string g_logPath;

void LogMessage(QWidget*, const QString& text) {
  std::FILE* log = std::fopen(g_logPath.c_str(), "a");
  if (log == nullptr) return;
  std::string line = text.toStdString();
  // The search resumes two characters on, past the backslash and the n just written: a break at
  // index 1 fills 1 and 2, so the next look starts at 3.
  for (size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 2))
    line.replace(at, 1, "\\n");
  std::fprintf(log, "%s\n", line.c_str());
  std::fclose(log);
}

// Offers are logged and declined; questions take their default answer.
void LogOffer(QWidget* parent, const QString& text, const QString&, std::function<void()>) {
  LogMessage(parent, text);
}

NumberingAnswer LogNumbering(QWidget* parent, const QString& question) {
  LogMessage(parent, question);
  return NumberingAnswer::kMoveUp;
}

}  // namespace

void InstallMessageLogFromEnvironment() {
  const char* path = std::getenv("KORU_MESSAGE_LOG");
  if (path == nullptr || *path == '\0') return;
  // Copied, since the string getenv returns may change later.
  g_logPath = path;
  CAppPrompts prompts{};
  prompts.showMessage = LogMessage;
  prompts.showNotice = LogMessage;
  prompts.offerAction = LogOffer;
  prompts.askNumbering = LogNumbering;
  SetAppPrompts(prompts);
}
