// SPDX-License-Identifier: GPL-3.0-or-later
#include "app_doc_shell.h"

#include <cstdio>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include "app_prompts.h"
#include "dialogs.h"
#include "editor_state.h"
#include "patchbank.h"
#include "startup_messages.h"

namespace {

// "Name (*.x) | *.x | Other (*.*) | *.* ||" as a file dialog filter: the
// names of the pairs, separated by ";;".
QString QtFilter(const char* pairs) {
  // Split at each bar, the pattern above gives six parts: name, pattern, name, pattern and two
  // empty ones from the closing "||".
  const QStringList parts = QString::fromLatin1(pairs).split(QLatin1Char('|'));
  QStringList names;
  // Steps by pairs, so only the names at 0, 2 and 4 are read. The pair at 4 has an empty name and
  // is skipped, which keeps a stray ";;" off the end.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString name = parts[i].trimmed();
    if (!name.isEmpty()) names << name;
  }
  return names.join(QStringLiteral(";;"));
}

}  // namespace

// Qt stacks override cursors, so each call needs one EndWaitCursor, also on an error path, or the
// wait cursor stays.
void CAppDocShell::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void CAppDocShell::EndWaitCursor() { QApplication::restoreOverrideCursor(); }

void CAppDocShell::ShowMessage(const std::string& text) {
  // Tested before the start-up's holder, so with this flag set a message is neither held nor
  // boxed.
  if (m_toStandardError) {
    std::fprintf(stderr, "koru: %s\n", text.c_str());
    return;
  }
  // True means that the start-up has taken the message; otherwise it goes on to the box.
  if (m_startup && m_startup->HoldMessage(text)) return;
  AppPrompts().showMessage(m_parent, QString::fromStdString(text));
}

void CAppDocShell::RunCopyPatchDialog(int& copied) {
  ::RunCopyPatchDialog(m_parent, g_currentPatch, &copied);
}

void CAppDocShell::RunVoiceNamesDialog(CKoruDoc& doc, int& changed) {
  ::RunVoiceNamesDialog(m_parent, doc, &changed);
}

std::string CAppDocShell::AskPatchListPath() {
  QFileDialog dialog(m_parent, QStringLiteral("Save As"), QString::fromLatin1(kPatchListProposedName),
                     QtFilter(kPatchListFilter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Added by the dialog to a name typed without an extension.
  dialog.setDefaultSuffix(QString::fromLatin1(kPatchListDefaultExtension));
  // The option is a negative one: false means that the dialog does ask before an existing file is
  // replaced.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  // An empty path tells the caller that the user cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first().toStdString();
}

void CAppWarningBox::ShowWarning(const std::string& text) {
  AppPrompts().showNotice(m_parent, QString::fromStdString(text));
}

void CAppWarningBox::ShowPortsWarning(const std::string& text) {
  // With no action set there is nothing to offer, so the text goes into the plain notice.
  if (!m_openPorts) return ShowWarning(text);
  AppPrompts().offerAction(m_parent, QString::fromStdString(text), QString::fromLatin1(kOpenPortsText),
                           m_openPorts);
}
