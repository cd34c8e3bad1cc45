// SPDX-License-Identifier: GPL-3.0-or-later
// CMidiEngine: koru's MIDI engine, the four parts that do its jobs, built
// and started together:
//   CLiveTableWriter  live_table_writer.h  the live table, its only writer
//   CPortManager      port_manager.h       ports, the MIDI Ports dialog's lists, devices that come and go
//   CEngineSettings   engine_settings.h    the patch-independent settings kept in the profile
//   CEngineSends      engine_sends.h       the program's own sends
// A caller that needs one job takes that part, by reference to its class
// and its header only (a dialog takes the port manager or the settings, so it
// never sees the table layout); one that makes patches heard takes the
// writer and the sends together (LivePatchParts, live_patch_parts.h). Only
// the places that build or start the engine (main, the application, the
// headless run, the document, the editor that opens the ports) and the tests
// include this header.
//
// One engine exists for the whole run. The program constructs it at the start
// of main, after the MIDI system is chosen (StartMidiSystem) and before the
// Qt application, and passes it by reference; it is destroyed last, which
// closes every port and then frees the table. Tests construct their own
// after SetMidiSystem with a loopback backend, on a profile in a temporary
// file.
//
// No live table: when the table cannot be allocated, IsValid() is false and
// the engine is inert: no port is ever opened, the start-up warning about
// missing ports is shown, every setter, slot operation and send does nothing
// and returns false where it has a result, and the getters answer 0. The
// program tells the user and ends.
#pragma once

#include "engine_sends.h"
#include "engine_settings.h"
#include "live_patch_parts.h"
#include "live_table_writer.h"
#include "port_manager.h"
#include "short_message.h"

class CPrivateProfile;

class CMidiEngine : public CLiveTableWriter,
                    public CPortManager,
                    public CEngineSettings,
                    public CEngineSends {
 public:
  // UI thread; never blocks. Allocates the live table with the program's
  // allocator and enumerates the devices of the active MIDI system; no port
  // is opened. 'profile' must outlive the engine.
  explicit CMidiEngine(CPrivateProfile& profile);
  // As above with 'allocate' for the table (tests pass one that fails).
  CMidiEngine(CPrivateProfile& profile, TableAllocator allocate);
  // UI thread; the screen's queue detached, then CloseAllPorts.
  ~CMidiEngine();
  CMidiEngine(const CMidiEngine&) = delete;
  CMidiEngine& operator=(const CMidiEngine&) = delete;

  using CPortManager::Profile;

  // The writer and the sends, for whatever makes a patch heard
  // (live_patch.h, the live control, the editor's live edits).
  operator LivePatchParts() { return {*this, *this}; }

  // UI thread; may block (profile reads, device opens, the warning box).
  // Once, at the editor's first initial update: the port manager's
  // OpenStartupPorts, then the settings read from the profile (master
  // channel, panic, decrement and increment controllers, release setting).
  void OpenPortsAtStartup(uint32_t mainWindow, CWarningBox& warning);
};
