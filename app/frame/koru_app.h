// SPDX-License-Identifier: GPL-3.0-or-later
// The application: creates the document, the main window and the editor in
// the start-up order, puts the parts of the windowed program together (the
// commands, the stage view's control, the traffic windows, the session's
// files), asks the one question of a quit, and takes everything down in the
// shutdown order. The MIDI engine and the profile exist before it and
// outlive it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QStringList>

#include "app_commands.h"
#include "app_doc_shell.h"
#include "app_monitor.h"
#include "app_stage.h"
#include "cursor_rest.h"
#include "doc_framework.h"
#include "quit_signals.h"
#include "recent_files.h"
#include "session_files.h"
#include "setlist_doc.h"
#include "setlist_framework.h"
#include "startup_messages.h"
#include "wheel_guard.h"

class CDeviceWatcher;
class CEditFilter;
class CKoruDoc;
class CMainFrame;
class CMidiEngine;
class CPrivateProfile;
class CWindowMessageBridge;
class CMidiMonitor;
class CMidiTrafficHub;

class CKoruApp : public QObject {
  Q_OBJECT

 public:
  struct Options {
    QStringList arguments;           // the command line without the program
    bool openStartFile = true;       // open the command line's or the recent file
    CWarningBox* warning = nullptr;  // null: a message box
    std::string configPath = "koru.cfg";
    // In a session: the session's patchbank, opened when it exists and
    // made otherwise; Save writes it and Open and Save As are off.
    QString sessionBank;
    // The main window is shown at the end of the start-up (a session may
    // keep it hidden).
    bool showWindow = true;
    // The playlist at the start: a setlist file to open (--setlist), or a
    // playlist of patch indexes (--playlist); with neither, the most recent
    // setlist when the start file is opened. In a session, the session's
    // setlist file, opened when it exists, saved with the session.
    QString setlist;
    std::vector<int32_t> playlist;
    QString sessionSetlist;
  };

  CKoruApp(CMidiEngine& engine, CPrivateProfile& profile);
  ~CKoruApp() override;

  // Start-up; false when the program cannot run (no memory for the records).
  // What it has to tell is held for ShowStartupMessages.
  bool StartUp(const Options& options);
  // After the start-up (and in a session after the open is answered): the
  // start-up's messages in boxes that do not wait.
  void ShowStartupMessages();
  // A warning in a box that does not wait (held during the start-up).
  void ShowWarning(const std::string& text) { m_startup.ShowWarning(text); }
  // Hears of every warning once it is shown (a session sends them on).
  void SetWarningListener(CStartupMessages::Listener listener) { m_startup.SetListener(std::move(listener)); }
  // The rest of the shutdown after the message loop: windows, then the
  // recent-file list, then the document (which writes koru.cfg). Its
  // messages have no window to sit on; after a quit signal they go to
  // standard error, as nobody may be there to answer a box. False when a
  // save failed (each was said); the program then ends with kFailureStatus.
  bool Shutdown();

  // Exit and closing the main window: the save question, then the end of
  // the message loop. False when the user chose Cancel. Asks at most once:
  // true without asking once a quit is confirmed, false while the question
  // is open already.
  bool OnAppExit();
  // What the window manager's close does instead of OnAppExit (a session
  // hides the window); null: OnAppExit.
  void SetCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
  // SIGTERM, SIGINT, SIGHUP: as OnAppExit (in a session without the
  // question); during the shutdown they close the box that is open, so the
  // end is not held up.
  void OnQuitSignal();

  // True once a quit was confirmed; the message loop then need not run.
  bool QuitRequested() const { return m_quitRequested; }

  // A session ends the program: no question, the changes are not saved
  // (the session saves first when it wants them).
  void QuitWithoutQuestion();
  // A session's save: the patchbank to its file, koru.cfg and the recent
  // files, without any dialog or box. False with 'message' set on failure.
  bool SaveAll(std::string& message);
  // How the session's patchbank was opened (it existed) or made at start.
  FileError SessionBankError() const { return m_session.BankError(); }
  bool SessionBankExisted() const { return m_session.BankExisted(); }
  // Hears of changes to be saved: the patchbank's modified flag or the
  // setlist's, as one flag.
  void SetModifiedListener(std::function<void(bool)> listener) { m_modifiedListener = std::move(listener); }
  // The patchbank or the setlist has unsaved changes.
  bool IsModified() const;

  CMainFrame* MainFrame() const { return m_frame.get(); }
  CEditFilter* View() const { return m_view; }
  CKoruDoc* Document() const { return m_doc.get(); }
  CDocFramework* Framework() const { return m_framework.get(); }
  CDeviceWatcher* Devices() const { return m_devices.get(); }
  CMidiTrafficHub* Traffic() const { return m_monitor ? &m_monitor->Traffic() : nullptr; }
  // The MIDI monitor window, made the first time it is opened; null before.
  CMidiMonitor* Monitor() const { return m_monitor ? m_monitor->Window() : nullptr; }
  // The stage view's control, while the main window is there.
  const CAppStage* Stage() const { return m_stage.get(); }
  const CRecentFileList& RecentFiles() const { return m_recent; }
  const CRecentFileList& RecentSetlists() const { return m_recentSetlists; }
  CSetlistDoc& SetlistDocument() { return m_setlist; }
  CSetlistFramework* SetlistFramework() const { return m_setlistFramework.get(); }
  // After anything that may have changed the running order or the setlist:
  // the title, the stage view and the modified report.
  void SetlistChanged();

  // Brings the enable rules, check marks, the solo pane and the stage view
  // up to date.
  void UpdateCommandUI();
  // Shows the stage view's state now.
  void RefreshStage();

 private:
  void CreateFrame();
  void OnWindowClose();
  void CreateParts();
  void InitialUpdate();
  void UpdateTitle();
  void UpdateDocumentState();
  void UpdateMidiStatus();
  void OnMidiServerStopped();
  void CloseOpenDialogs();
  void OpenStartFile(const Options& options);
  void OpenSessionBank();
  void OpenStartSetlist(const Options& options);
  // The exit's one save question, for the patchbank and the setlist
  // together; false on Cancel or a failed save.
  bool SaveModifiedAtExit();
  void ReportModified();

  CMidiEngine& m_engine;
  CPrivateProfile& m_profile;
  CRecentFileList m_recent;
  CRecentFileList m_recentSetlists{kRecentSetlistKey};
  CSetlistDoc m_setlist;
  std::unique_ptr<CSetlistFramework> m_setlistFramework;
  std::function<void(bool)> m_modifiedListener;
  CAppDocShell m_docShell;
  CAppWarningBox m_warningBox;
  CWarningBox* m_warning = &m_warningBox;
  CStartupMessages m_startup;  // every warning passes here
  std::unique_ptr<CKoruDoc> m_doc;
  std::unique_ptr<CDocFramework> m_framework;
  std::unique_ptr<CMainFrame> m_frame;
  CEditFilter* m_view = nullptr;                     // owned by the frame
  std::unique_ptr<CWindowMessageBridge> m_messages;  // the callback's posts
  std::unique_ptr<CDeviceWatcher> m_devices;         // devices that come and go
  uint32_t m_frameWindow = 0;
  CQuitSignals m_quitSignals;
  CWheelGuard m_wheelGuard;  // the wheel changes only a focused list
  CCursorRest m_cursorRest;  // no blinking while nobody plays with the window
  bool m_quitRequested = false;
  bool m_asking = false;  // the save question of a quit is open
  bool m_quitBySignal = false;
  bool m_shuttingDown = false;
  bool m_endSaved = true;  // the shutdown's saves succeeded
  std::function<void()> m_closeHandler;
  std::string m_configPath;
  CSessionFiles m_session{m_recent, m_profile};
  bool m_keepPlacement = false;  // during the start, after the window got its saved place
  // The parts that live with the main window.
  std::unique_ptr<CAppMonitor> m_monitor;
  std::unique_ptr<CAppStage> m_stage;
  std::unique_ptr<CAppCommands> m_commands;
};
