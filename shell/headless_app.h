// SPDX-License-Identifier: GPL-3.0-or-later
// KORU without a window (koru --headless): the same document, engine and
// ports as the windowed program, the keyboard's remote control through a
// CLiveControl, the same device watcher (devices and servers that come and
// go, the once-a-second retry), and messages on standard error. It needs only Qt Core: the
// window messages and the quit signals come through the event loop of a
// QCoreApplication, so no display is needed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "config.h"
#include "console_shell.h"
#include "file_error.h"
#include "recent_files.h"
#include "setlist_doc.h"

class CAbsenceReport;
class CDeviceWatcher;
class CKoruDoc;
class CLiveControl;
class CMidiEngine;
class CPrivateProfile;
class CSession;
class CWindowMessageBridge;

class CHeadlessApp : public QObject {
  Q_OBJECT

 public:
  struct Options {
    std::string bank;  // to open; empty: the recent list's, else KORU.PBK
    std::string configPath = kConfigFileName;
    std::vector<int32_t> playlist;  // patch indexes; empty: none
    // A setlist to open (--setlist); with neither, the most recent setlist.
    std::string setlist;
    // In a session: the session's patchbank, opened when it exists and made
    // otherwise; 'bank' and the recent list are not looked at then.
    std::string sessionBank;
    // In a session: its setlist, opened when it exists, saved with it.
    std::string sessionSetlist;
  };

  CHeadlessApp(CMidiEngine& engine, CPrivateProfile& profile, CConsoleShell& console);
  ~CHeadlessApp() override;

  // Start-up in the windowed program's order: the document (koru.cfg), the
  // ports of the profile, patch 1 live, then the patchbank to open and its
  // patch 1 live. False when the program cannot run (no memory).
  bool StartUp(const Options& options);
  // The end as at a normal exit: the recent-file list is written to the
  // profile, then the document goes (writing koru.cfg). The ports stay open
  // until the engine goes. False when a save failed (each was said).
  bool Shutdown();

  // Opens a patchbank; on failure its message goes to standard error and
  // the patchbank stays as it was. Patch 1 of an opened one goes live.
  bool OpenBank(const std::string& path);
  // Opens a setlist as the playlist; on failure its message goes to
  // standard error and the playlist stays as it was.
  bool OpenSetlist(const std::string& path);
  // Saves the patchbank to its file (the session's for a new one), the
  // session's setlist, koru.cfg and the recent-file list, as a session's
  // save does. False with 'message' set when one failed.
  bool SaveAll(std::string& message);

  // How the session's patchbank was opened or made at the start.
  FileError SessionBankError() const { return m_sessionBankError; }
  bool SessionBankExisted() const { return m_sessionBankExisted; }

  CKoruDoc* Document() const { return m_doc.get(); }
  CLiveControl* Live() const { return m_live.get(); }
  CDeviceWatcher* Devices() const { return m_devices.get(); }
  const CRecentFileList& RecentFiles() const { return m_recent; }
  const CRecentFileList& RecentSetlists() const { return m_recentSetlists; }
  const CSetlistDoc& SetlistDocument() const { return m_setlist; }

 private:
  CMidiEngine& m_engine;
  CPrivateProfile& m_profile;
  CConsoleShell& m_console;
  CRecentFileList m_recent;
  CRecentFileList m_recentSetlists{kRecentSetlistKey};
  CSetlistDoc m_setlist;
  std::unique_ptr<CKoruDoc> m_doc;
  std::unique_ptr<CLiveControl> m_live;
  std::unique_ptr<CWindowMessageBridge> m_messages;
  std::unique_ptr<CDeviceWatcher> m_devices;  // devices and servers that come and go
  std::unique_ptr<CAbsenceReport> m_absence;
  void WatchDevices();
  void OpenSessionBank();
  void OpenStartSetlist(const Options& options);

  std::string m_configPath;
  FileError m_lastError = FileError::kNone;
  std::string m_sessionBank;
  std::string m_sessionSetlist;
  FileError m_sessionBankError = FileError::kNone;
  bool m_sessionBankExisted = false;
  bool m_endSaved = true;  // the shutdown's saves succeeded
};

// The whole headless run on an engine that exists already: the Qt Core
// application, the app, the event loop until SIGTERM, SIGINT or SIGHUP, and
// the shutdown. 'session', when KORU joined one, hears of the open, the
// modified flag and the saves. Returns the exit status.
int RunHeadless(const char* program, CMidiEngine& engine, CPrivateProfile& profile,
                const CHeadlessApp::Options& options, CSession* session = nullptr);
