// SPDX-License-Identifier: GPL-3.0-or-later
// KORU in a session of an NSM session manager. When NSM_URL names one, KORU
// announces itself before anything else starts and waits for the session to
// open it: its patchbank, koru.cfg and profile then live in the folder the
// session gives, its MIDI client carries the session's client id (so the
// connections the session restores find its ports), its modified flag is
// reported as dirty or clean, the session's save saves without a dialog,
// and SIGTERM ends it without a question. Outside a session nothing of this
// happens. UI thread.
#pragma once

#include <QObject>

#include <memory>
#include <optional>
#include <string>

#include "file_error.h"
#include "nsm_client.h"

class CRecentFileList;
class CSetlistDoc;
class CPrivateProfile;
class QSocketNotifier;

// How long KORU waits for the session manager's welcome and open before it
// goes on without the session.
inline constexpr int kSessionOpenWaitMs = 10000;

class CSession final : public QObject, private CNsmHandler {
  Q_OBJECT

 public:
  enum class Join {
    kNoSession,  // NSM_URL is not set
    kJoined,     // the session opened KORU; its folder exists
    kNotJoined,  // no usable answer: KORU runs outside the session
    kFailed,     // opened, but the folder cannot be made: KORU cannot run
  };

  CSession();
  ~CSession() override;

  // Joins the session NSM_URL names, or 'url' when given. 'withWindow': the
  // window can be shown and hidden (announced as :optional-gui:). 'note'
  // says why, for kNotJoined and kFailed.
  Join JoinSession(bool withWindow, const std::string& executable, std::string& note, std::string url = {});

  bool Active() const { return m_active; }
  bool WithWindow() const { return m_withWindow; }
  const std::string& Folder() const { return m_folder; }
  const std::string& ClientId() const { return m_clientId; }
  std::string BankPath() const { return m_folder + "/KORU.PBK"; }
  std::string ConfigPath() const { return m_folder + "/koru.cfg"; }
  std::string ProfilePath() const { return m_folder + "/KORU.INI"; }
  std::string SetlistPath() const { return m_folder + "/KORU.setlist"; }

  // A new session starts from the user's settings (ports, instrument
  // lists): the user's profile is copied into a session that has none.
  void TakeUserProfile(const std::string& userProfile) const;

  // Once the program is started: the session's requests arrive through the
  // event loop from now on, until Detach (before the Qt application goes).
  void Attach();
  void Detach();
  // The open is complete: the session's patchbank 'path' was opened (it
  // existed) or made, or that failed with 'error'.
  void ReplyOpened(FileError error, bool existed, const std::string& path);
  void ReplySaved(bool ok, const std::string& message);
  // Reports; each state is sent when it changes.
  void SetDirty(bool dirty);
  void SetWindowShown(bool shown);
  // A warning of KORU's, for the session manager to show.
  void SendMessage(const std::string& text);
  static constexpr int kWarningPriority = 2;  // of 0 (chatter) to 3

  // The messages of the session that nobody asked for or understood.
  uint64_t Ignored() const { return m_client.Ignored(); }
  // The messages of senders other than the session manager: not handled,
  // not answered.
  uint64_t Strangers() const { return m_client.Strangers(); }

 signals:
  void SaveRequested();
  void ShowWindowRequested();
  void HideWindowRequested();

 private:
  void OnSave() override { emit SaveRequested(); }
  void OnShowGui() override { emit ShowWindowRequested(); }
  void OnHideGui() override { emit HideWindowRequested(); }

  CNsmClient m_client;
  std::unique_ptr<QSocketNotifier> m_notifier;
  bool m_active = false;
  bool m_withWindow = false;
  std::string m_folder;
  std::string m_clientId;
  std::optional<bool> m_dirty;
  std::optional<bool> m_shown;
};

// What a session's save writes besides the patchbank: koru.cfg and the
// profile's recent-file list. False with 'message' set when one failed.
bool SaveSessionSettings(const std::string& configPath, const CRecentFileList& recent,
                         CPrivateProfile& profile, std::string& message);

// Whether a session's save writes the setlist to 'path' in its folder: once
// a setlist is in use or the playlist holds songs, or the session has the
// file already (an emptied playlist is saved too). A session that never
// had a playlist gets no setlist file.
bool SessionKeepsSetlist(const CSetlistDoc& setlist, const std::string& path);
