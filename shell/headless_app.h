// KORU without a window (koru --headless): the same document, engine and
// ports as the windowed program, the keyboard's remote control through a
// CLiveControl, and messages on standard error. It needs only Qt Core: the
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
#include "recent_files.h"

class CKoruDoc;
class CLiveControl;
class CMidiEngine;
class CPrivateProfile;
class CWindowMessageBridge;

class CHeadlessApp : public QObject {
  Q_OBJECT

 public:
  struct Options {
    std::string bank;                   // to open; empty: the recent list's, else KORU.PBK
    std::string configPath = kConfigFileName;
    std::vector<int32_t> playlist;      // patch indexes; empty: none
  };

  CHeadlessApp(CMidiEngine& engine, CPrivateProfile& profile, CConsoleShell& console);
  ~CHeadlessApp() override;

  // Start-up in the windowed program's order: the document (koru.cfg), the
  // ports of the profile, patch 1 live, then the patchbank to open and its
  // patch 1 live. False when the program cannot run (no memory).
  bool StartUp(const Options& options);
  // The end as at a normal exit: the document goes (writing koru.cfg), then
  // the recent-file list is written to the profile. The ports stay open
  // until the engine goes.
  void Shutdown();

  // Opens a patchbank; on failure its message goes to standard error and
  // the patchbank stays as it was. Patch 1 of an opened one goes live.
  bool OpenBank(const std::string& path);

  CKoruDoc* Document() const { return m_doc.get(); }
  CLiveControl* Live() const { return m_live.get(); }
  const CRecentFileList& RecentFiles() const { return m_recent; }

 private:
  CMidiEngine& m_engine;
  CPrivateProfile& m_profile;
  CConsoleShell& m_console;
  CRecentFileList m_recent;
  std::unique_ptr<CKoruDoc> m_doc;
  std::unique_ptr<CLiveControl> m_live;
  std::unique_ptr<CWindowMessageBridge> m_messages;
};

// The whole headless run on an engine that exists already: the Qt Core
// application, the app, the event loop until SIGTERM, SIGINT or SIGHUP, and
// the shutdown. Returns the exit status.
int RunHeadless(const char* program, CMidiEngine& engine, CPrivateProfile& profile,
                const CHeadlessApp::Options& options);
