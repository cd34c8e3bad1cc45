// SPDX-License-Identifier: GPL-3.0-or-later
// The menu commands of the main window: which handler each command id runs
// (the setup dialogs, help, the live actions, the patchbank's and the
// setlist's file commands, the editor's own commands), and the enable rules
// and check marks of the commands. UI thread.
#pragma once

#include <functional>

#include <QObject>

class CDeviceWatcher;
class CDocFramework;
class CEditFilter;
class CKoruDoc;
class CMainFrame;
class CMidiEngine;
class CSetlistFramework;

class CAppCommands final : public QObject {
  Q_OBJECT

 public:
  // What the commands act on; every part outlives the commands.
  struct Parts {
    CMainFrame& frame;
    CEditFilter& view;
    CMidiEngine& engine;
    CKoruDoc& doc;
    CDocFramework& bank;
    CSetlistFramework& setlist;
    CDeviceWatcher& devices;
  };
  // What the commands leave to the application: File > Exit, the report
  // after a change of the running order, and the stage view that follows
  // the enable rules.
  struct Callbacks {
    std::function<void()> exit;
    std::function<void()> setlistChanged;
    std::function<void()> refreshStage;
  };

  // Connects every command of the frame's actions.
  CAppCommands(const Parts& parts, Callbacks callbacks);

  // The enable rules, check marks and the solo pane, then the stage view.
  void UpdateRules();
  // The title's modified mark and what Undo and Redo can do.
  void UpdateDocumentRules();
  // Setup > MIDI Ports (also offered beside the start-up's port warning).
  void OnMidiPorts();

 private:
  void OnMasterChannel();
  void OnController();
  void OnCcRouter();
  void OnPlaylist();
  void OnAbout();
  void OnHelp();
  void OnCopyPatch();
  void OnVoiceNames();
  void OnPanic();
  void OnCreatePatchList();
  void OnFileNew();
  void OnFileOpen();
  void OnFileSave();
  void OnFileSaveAs();
  void OnSetlistNew();
  void OnSetlistOpen();
  void OnSetlistSave();
  void OnSetlistSaveAs();

  Parts m_parts;
  Callbacks m_callbacks;
};
