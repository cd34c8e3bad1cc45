// SPDX-License-Identifier: GPL-3.0-or-later
// The document commands of the File menu as the user knows them: New, Open,
// Save, Save As, the recent files and the save question before anything
// that would lose changes. The file logic is CKoruDoc's; this shows the
// dialogs and messages, keeps the recent-file list and, after a New or a
// successful Open, has the editor show patch 1 again.
#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "file_error.h"
#include "recent_files.h"

class CKoruDoc;
class CStartupMessages;

class CDocFramework {
 public:
  // 'initialUpdate' runs after every New and successful Open; 'changed'
  // whenever the title or the recent files changed.
  CDocFramework(CKoruDoc& doc, CRecentFileList& recent, std::function<void()> initialUpdate,
                std::function<void()> changed);

  void SetParentWindow(QWidget* parent) { m_parent = parent; }
  // Holds the error messages while the start-up runs.
  void SetStartupMessages(CStartupMessages* messages) { m_startup = messages; }
  // In a session the patchbank has one file: Save writes it without a
  // dialog, and Open, Save As and the recent files do nothing.
  void SetFixedPath(const QString& path) { m_fixedPath = path; }
  bool HasFixedPath() const { return !m_fixedPath.isEmpty(); }
  // The folder KORU never writes a patchbank into (the installation's data
  // folder, with the example bank). A bank opened there, or in any folder
  // KORU cannot write, is saved elsewhere through Save As, after a message.
  void SetProtectedFolder(const QString& folder) { m_protectedFolder = folder; }

  // The save question when the patchbank is modified; false on Cancel (or a
  // failed save), when the caller must stop.
  bool SaveModified();

  void OnFileNew();
  void OnFileOpen();
  bool OnFileSave();
  bool OnFileSaveAs();
  void OnOpenRecentFile(int index);
  // Opens a file (no question); on failure shows the message and leaves
  // the patchbank as it was. True on success.
  bool OpenDocumentFile(const QString& path, FileError* error = nullptr);
  // Saves to 'path' without any dialog or box (a session's save).
  FileError SaveQuietly(const QString& path);

  // "<title>[*] - Koru  Master Keyboard Controller": the window shows the
  // modified mark at [*]; 'beside' stands right after the mark.
  QString WindowTitle(const QString& beside = {}) const;

 private:
  bool DoSave(const QString& path);
  void ShowError(const QString& text) const;
  // Why 'path' may not be written (the installation, a folder KORU cannot
  // write); empty when it may.
  QString ProtectedText(const QString& path) const;
  bool SaveAsFrom(const QString& proposed);

  CKoruDoc& m_doc;
  CRecentFileList& m_recent;
  std::function<void()> m_initialUpdate;
  std::function<void()> m_changed;
  QPointer<QWidget> m_parent;  // none once the window is destroyed
  QString m_fixedPath;
  CStartupMessages* m_startup = nullptr;
  QString m_protectedFolder;
};
