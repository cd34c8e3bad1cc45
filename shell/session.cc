// SPDX-License-Identifier: GPL-3.0-or-later
#include "session.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <QSocketNotifier>

#include "config.h"
#include "playlist.h"
#include "private_profile.h"
#include "recent_files.h"
#include "setlist_doc.h"

namespace {

constexpr const char* kApplicationName = "KORU";

}  // namespace

CSession::CSession() = default;

CSession::~CSession() = default;

CSession::Join CSession::JoinSession(bool withWindow, const std::string& executable, std::string& note,
                                     std::string url) {
  // A given 'url' goes before the environment, and an empty NSM_URL counts as not set.
  if (url.empty()) {
    const char* fromEnvironment = std::getenv("NSM_URL");
    if (!fromEnvironment || !*fromEnvironment) return Join::kNoSession;
    url = fromEnvironment;
  }
  std::string error;
  // A failure here or in the wait below leaves m_active false, which turns the replies and reports
  // of this class into no-ops.
  if (!m_client.Connect(url, error)) {
    note = error + "; KORU runs outside the session.";
    return Join::kNotJoined;
  }
  m_withWindow = withWindow;
  m_client.Announce(kApplicationName,
                    withWindow ? ":dirty:message:optional-gui:" : ":dirty:message:", executable,
                    int(getpid()));
  // Blocks the caller until the open arrives or the time is up; no event loop is needed for it.
  if (!m_client.WaitForOpen(std::chrono::milliseconds(kSessionOpenWaitMs), error)) {
    note = error + "; KORU runs outside the session.";
    return Join::kNotJoined;
  }
  const CNsmOpen& open = *m_client.Opened();
  std::error_code failed;
  // create_directories also returns false for a folder that exists already, so the error code and
  // the check for a directory decide, not its result.
  std::filesystem::create_directories(open.path, failed);
  if (failed || !std::filesystem::is_directory(open.path)) {
    note = "the session's folder " + open.path + " cannot be made (" + failed.message() + ").";
    // A refusal is answered at once because the start ends here. Success is not answered yet:
    // ReplyOpened does that when the patchbank is open.
    m_client.ReplyOpen(false, "KORU cannot make its folder " + open.path, kNsmErrCreateFailed);
    return Join::kFailed;
  }
  // Made absolute, so the paths built from it still hold if the working directory changes.
  m_folder = std::filesystem::absolute(open.path).lexically_normal().string();
  m_clientId = open.clientId;
  m_active = true;
  return Join::kJoined;
}

void CSession::TakeUserProfile(const std::string& userProfile) const {
  // Call this before anything writes the session's profile: once that file exists, nothing is
  // copied over it.
  if (!m_active || std::filesystem::exists(ProfilePath()) || !std::filesystem::is_regular_file(userProfile))
    return;
  std::error_code ignored;  // without it the session starts from an empty profile
  std::filesystem::copy_file(userProfile, ProfilePath(), ignored);
}

void CSession::Attach() {
  if (!m_active || m_notifier) return;
  // The handler is set before the first Receive, so that requests which are already waiting find
  // it. A second Attach does nothing.
  m_client.SetHandler(this);
  m_notifier = std::make_unique<QSocketNotifier>(m_client.Fd(), QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { m_client.Receive(); });
  // Requests that came before the program was ready.
  m_client.Receive();
}

void CSession::Detach() {
  // The notifier goes first, so the event loop no longer calls Receive once the handler is gone.
  m_notifier.reset();
  m_client.SetHandler(nullptr);
}

void CSession::ReplyOpened(FileError error, bool existed, const std::string& path) {
  if (!m_active) return;
  if (error == FileError::kNone) {
    m_client.ReplyOpen(true, (existed ? "KORU opened " : "KORU made ") + path);
  } else {
    m_client.ReplyOpen(false, FileErrorText(error, path), existed ? kNsmErrBadProject : kNsmErrCreateFailed);
  }
}

void CSession::ReplySaved(bool ok, const std::string& message) {
  if (m_active) m_client.ReplySave(ok, message);
}

void CSession::SetDirty(bool dirty) {
  // m_dirty is empty at first and equals neither state, so the first report is sent even when it
  // is false; afterwards a repeated state is dropped.
  if (!m_active || m_dirty == dirty) return;
  m_dirty = dirty;
  m_client.SendDirty(dirty);
}

void CSession::SendMessage(const std::string& text) {
  if (m_active) m_client.SendMessage(kWarningPriority, text);
}

void CSession::SetWindowShown(bool shown) {
  // Works like SetDirty, but stays silent when KORU was not announced with a window.
  if (!m_active || !m_withWindow || m_shown == shown) return;
  m_shown = shown;
  m_client.SendGuiShown(shown);
}

bool SaveSessionSettings(const std::string& configPath, const CRecentFileList& recent,
                         CPrivateProfile& profile, std::string& message) {
  // Stops at the first failure: when koru.cfg cannot be written, the recent list is not tried and
  // 'message' names koru.cfg's failure.
  if (!WriteConfig(configPath)) {
    message = kConfigWriteFailedText;
    return false;
  }
  if (!recent.Write(profile)) {
    message = RecentFilesNotSavedText(profile.Path());
    return false;
  }
  return true;
}

bool SessionKeepsSetlist(const CSetlistDoc& setlist, const std::string& path) {
  std::error_code error;
  // With the error code passed, a path that cannot be looked up counts as no file instead of
  // throwing.
  return setlist.InUse() || g_playlistCount > 0 || std::filesystem::exists(path, error);
}
