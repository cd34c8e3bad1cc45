// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc_framework.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "app_prompts.h"
#include "koru_doc.h"
#include "startup_messages.h"
#include "user_folders.h"

namespace {

// Runs the patchbank's file commands as a chain of steps that may each stop the rest: the
// fixed-path test, the save question, the path dialog, then the document's own read or write.
// Opening goes through OpenDocumentFile and saving with messages through DoSave, and both touch
// the recent files and call back only after success. A false from a cancelled or failed save
// travels up through SaveModified, so that New and Open leave the unsaved bank alone.
constexpr const char* kInstallationText =
    "%1 belongs to KORU's installation, which KORU never changes.\n"
    "Choose another name or folder for your patchbank.";
constexpr const char* kFolderNotWritableText =
    "KORU cannot write in the folder of %1.\n"
    "Choose another name or folder for your patchbank.";

}  // namespace

CDocFramework::CDocFramework(CKoruDoc& doc, CRecentFileList& recent, std::function<void()> initialUpdate,
                             std::function<void()> changed)
    : m_doc(doc),
      m_recent(recent),
      m_initialUpdate(std::move(initialUpdate)),
      m_changed(std::move(changed)) {}

void CDocFramework::ShowError(const QString& text) const {
  if (m_startup && m_startup->HoldMessage(text.toStdString())) return;
  AppPrompts().showMessage(m_parent, text);
}

bool CDocFramework::SaveModified() {
  // Nothing to lose: the caller may go on without a question.
  if (!m_doc.IsModified()) return true;
  return AskToSave(m_parent, QString::fromStdString(m_doc.SaveQuestionText()),
                   [this] { return OnFileSave(); });
}

void CDocFramework::OnFileNew() {
  if (!SaveModified()) return;
  // When the document declines, the editor and the title stay as they are.
  if (!m_doc.OnNewPatchbank()) return;
  m_initialUpdate();
  m_changed();
}

void CDocFramework::OnFileOpen() {
  // The save question comes before the file dialog, so a bank saved there stays saved even if the
  // dialog is then cancelled.
  if (HasFixedPath() || !SaveModified()) return;
  const QString path = AppPrompts().askOpenPath(m_parent);
  if (!path.isEmpty()) OpenDocumentFile(path);
}

bool CDocFramework::OpenDocumentFile(const QString& path, FileError* result) {
  // Made absolute so that the entry in the recent files does not depend on the working directory.
  const QString full = QFileInfo(path).absoluteFilePath();
  const FileError error = m_doc.OnOpenPatchbank(full.toStdString());
  // Filled in on success as well, with kNone.
  if (result) *result = error;
  if (error != FileError::kNone) {
    ShowError(QString::fromStdString(FileErrorText(error, full.toStdString())));
    return false;
  }
  m_recent.Add(full);
  m_initialUpdate();
  m_changed();
  return true;
}

void CDocFramework::OnOpenRecentFile(int index) {
  // The index comes from outside and is checked against the list before it is used.
  if (HasFixedPath() || index < 0 || index >= m_recent.Paths().size()) return;
  if (!SaveModified()) return;
  // A recent file that cannot be opened leaves the list, as it would
  // only fail again.
  if (!OpenDocumentFile(m_recent.Paths()[index])) {
    // The index still fits: a failed open returns before it adds anything to the list.
    m_recent.Remove(index);
    m_changed();
  }
}

QString CDocFramework::ProtectedText(const QString& path) const {
  if (IsInsideFolder(path.toStdString(), m_protectedFolder.toStdString()))
    return QString::fromLatin1(kInstallationText).arg(path);
  const QString folder = QFileInfo(path).absolutePath();
  // A folder that does not exist is not reported here; the save itself then returns the error.
  // encodeName turns the name into the bytes that the system call expects.
  if (QFileInfo(folder).isDir() && access(QFile::encodeName(folder).constData(), W_OK) != 0)
    return QString::fromLatin1(kFolderNotWritableText).arg(path);
  return {};
}

bool CDocFramework::OnFileSave() {
  QString path = QString::fromStdString(m_doc.GetPathName());
  // A bank without a path of its own, in a session, is written to the session's file instead of
  // asking for a name.
  if (path.isEmpty()) path = m_fixedPath;
  if (path.isEmpty()) return OnFileSaveAs();
  // A fixed path skips this detour, since another name cannot be chosen there; DoSave still tests
  // the folder.
  if (const QString text = ProtectedText(path); !text.isEmpty() && !HasFixedPath()) {
    // Saved elsewhere: the user's data folder is proposed, under the same name.
    ShowError(text);
    const QString folder = QString::fromStdString(UserDataFolder());
    const QString name = QFileInfo(path).fileName();
    // Without a data folder the bare file name is proposed.
    return SaveAsFrom(folder.isEmpty() ? name : QDir(folder).filePath(name));
  }
  return DoSave(path);
}

bool CDocFramework::OnFileSaveAs() {
  // False also means "not saved" to whoever asked for it.
  if (HasFixedPath()) return false;
  return SaveAsFrom(QString::fromStdString(m_doc.ProposedSaveName()));
}

// A bank saved under a new name starts a new edit history.
bool CDocFramework::SaveAsFrom(const QString& proposed) {
  const QString path = AppPrompts().askSavePath(m_parent, proposed);
  if (path.isEmpty() || !DoSave(path)) return false;
  // Reached only after the file is written, so a cancelled or failed Save As keeps the undo steps.
  m_doc.ClearHistory();
  return true;
}

bool CDocFramework::DoSave(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  // Tested here as well because the path may come fresh from the save dialog, which lets the user
  // pick the same folder again.
  if (const QString text = ProtectedText(full); !text.isEmpty()) {
    ShowError(text);
    return false;
  }
  const FileError error = m_doc.OnSavePatchbank(full.toStdString());
  if (error != FileError::kNone) {
    ShowError(QString::fromStdString(FileErrorText(error, full.toStdString())));
    return false;
  }
  m_recent.Add(full);
  m_changed();
  return true;
}

// Takes the same steps as DoSave but without the folder test and its message; the caller gets the
// error and has to report it.
FileError CDocFramework::SaveQuietly(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  const FileError error = m_doc.OnSavePatchbank(full.toStdString());
  if (error != FileError::kNone) return error;
  m_recent.Add(full);
  m_changed();
  return error;
}

QString CDocFramework::WindowTitle(const QString& beside) const {
  // With the title "Live" and " (x)" beside it, this gives "Live[*] (x) - " and then the main
  // title. Qt replaces [*] by the mark when the window is set as modified.
  return QString::fromStdString(m_doc.GetTitle()) + QStringLiteral("[*]") + beside + QStringLiteral(" - ") +
         QString::fromLatin1(kMainTitle);
}
