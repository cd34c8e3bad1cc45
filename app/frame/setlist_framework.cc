// SPDX-License-Identifier: GPL-3.0-or-later
#include "setlist_framework.h"

#include <QFileInfo>

#include "app_prompts.h"
#include "startup_messages.h"

// Runs the setlist file commands on one CSetlistDoc, asking and reporting through AppPrompts. New,
// Open and the recent entries first pass SaveModified, which can itself lead into OnSave. Loads
// then meet in Open and saves by command in DoSave; both make the path absolute, and on success
// run m_changed. A fixed path redirects Save and turns off the commands that would pick another
// file.
CSetlistFramework::CSetlistFramework(CSetlistDoc& setlist, CRecentFileList& recent,
                                     std::function<void()> changed)
    : m_setlist(setlist), m_recent(recent), m_changed(std::move(changed)) {}

// In a box that does not wait: the session's requests, the keyboard and the
// quit signals go on while it is open.
void CSetlistFramework::ShowError(const SetlistError& error, const QString& path, bool writing) const {
  const std::string text = SetlistErrorText(error, path.toStdString(), writing);
  // While the start-up holds messages, the text waits there and no box opens now.
  if (m_startup && m_startup->HoldMessage(text)) return;
  AppPrompts().showNotice(m_parent, QString::fromStdString(text));
}

// True lets the caller replace the setlist. AskToSave gets OnSave as its save step, so a setlist
// without a path goes on to the file dialog.
bool CSetlistFramework::SaveModified() {
  if (!m_setlist.IsModified()) return true;
  return AskToSave(m_parent, QString::fromStdString(m_setlist.SaveQuestionText()),
                   [this] { return OnSave(); });
}

void CSetlistFramework::OnNew() {
  if (!SaveModified()) return;
  m_setlist.New();
  m_changed();
}

void CSetlistFramework::OnOpen() {
  if (HasFixedPath() || !SaveModified()) return;
  const QString path = AppPrompts().askSetlistOpenPath(m_parent);
  if (!path.isEmpty()) Open(path);
}

void CSetlistFramework::OnOpenRecent(int index) {
  if (HasFixedPath() || index < 0 || index >= m_recent.Paths().size()) return;
  if (!SaveModified()) return;
  // One that cannot be opened leaves the list, as it would only fail again.
  if (!Open(m_recent.Paths()[index])) {
    m_recent.Remove(index);
    // A failed Open returns before it runs m_changed, so the shortened list is announced here.
    m_changed();
  }
}

bool CSetlistFramework::Open(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  const SetlistError error = m_setlist.Open(full.toStdString());
  if (!error.Ok()) {
    ShowError(error, full, false);
    return false;
  }
  m_recent.Add(full);
  m_changed();
  return true;
}

bool CSetlistFramework::OnSave() {
  QString path = QString::fromStdString(m_setlist.Path());
  // The fixed path wins even when the setlist already has a path of its own.
  if (HasFixedPath()) path = m_fixedPath;
  if (path.isEmpty()) return OnSaveAs();
  return DoSave(path);
}

bool CSetlistFramework::OnSaveAs() {
  if (HasFixedPath()) return false;
  const QString current = QString::fromStdString(m_setlist.Path());
  const QString proposed =
      current.isEmpty() ? QString::fromLatin1(kUntitledSetlist) + QString::fromLatin1(kSetlistExtension)
                        : current;
  const QString path = AppPrompts().askSetlistSavePath(m_parent, proposed);
  // A cancelled dialog gives an empty path and counts as not saved.
  return !path.isEmpty() && DoSave(path);
}

bool CSetlistFramework::DoSave(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  const SetlistError error = m_setlist.Save(full.toStdString());
  if (!error.Ok()) {
    ShowError(error, full, true);
    return false;
  }
  // The session's own file stays out of the recent setlists.
  if (!HasFixedPath()) m_recent.Add(full);
  m_changed();
  return true;
}

// Unlike DoSave, hands the error text back to the caller instead of showing it, and leaves the
// recent list alone.
QString CSetlistFramework::SaveQuietly(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  const SetlistError error = m_setlist.Save(full.toStdString());
  if (!error.Ok()) return QString::fromStdString(SetlistErrorText(error, full.toStdString(), true));
  m_changed();
  return {};
}
