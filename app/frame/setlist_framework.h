// SPDX-License-Identifier: GPL-3.0-or-later
// The setlist commands of the File menu as the user knows them from the
// patchbank's: New Setlist, Open Setlist..., Save Setlist, Save Setlist
// As... and the recent setlists, each with its own save question when the
// setlist has unsaved changes. The file logic is CSetlistDoc's; this shows
// the file dialogs and the messages (SetlistErrorText, in boxes that do not
// wait; held during the start-up) and keeps the recent-setlist list. In a
// session the setlist has one file, the session's. UI thread.
#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "recent_files.h"
#include "setlist_doc.h"

class CStartupMessages;

class CSetlistFramework {
 public:
  // 'changed' runs after anything that may change the title, the running
  // order or the recent setlists.
  CSetlistFramework(CSetlistDoc& setlist, CRecentFileList& recent, std::function<void()> changed);

  void SetParentWindow(QWidget* parent) { m_parent = parent; }
  void SetStartupMessages(CStartupMessages* messages) { m_startup = messages; }
  // In a session: Save writes 'path' without a dialog; Open, Save As and
  // the recent setlists are off.
  void SetFixedPath(const QString& path) { m_fixedPath = path; }
  bool HasFixedPath() const { return !m_fixedPath.isEmpty(); }

  // The setlist's own save question; false on Cancel or a failed save.
  bool SaveModified();

  void OnNew();
  void OnOpen();
  bool OnSave();
  bool OnSaveAs();
  void OnOpenRecent(int index);
  // Opens a setlist without a question; on failure its message is shown
  // and the running order stays as it was.
  bool Open(const QString& path);
  // Saves the running order to 'path' without any dialog or box; the
  // error's text, empty on success.
  QString SaveQuietly(const QString& path);

 private:
  bool DoSave(const QString& path);
  void ShowError(const SetlistError& error, const QString& path, bool writing) const;

  CSetlistDoc& m_setlist;
  CRecentFileList& m_recent;
  std::function<void()> m_changed;
  QPointer<QWidget> m_parent;
  CStartupMessages* m_startup = nullptr;
  QString m_fixedPath;
};
