// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's parts, constructed in the order they need each other: the
// table first, the ports on it, then the settings and the sends.
#include "midi_engine.h"

#include "live_table_alloc.h"

CMidiEngine::CMidiEngine(CPrivateProfile& profile) : CMidiEngine(profile, AllocLiveTable) {}

CMidiEngine::CMidiEngine(CPrivateProfile& profile, TableAllocator allocate)
    : CLiveTableWriter(allocate),
      CPortManager(static_cast<CLiveTableWriter&>(*this), profile),
      CEngineSettings(static_cast<CLiveTableWriter&>(*this), profile),
      CEngineSends(static_cast<CLiveTableWriter&>(*this), static_cast<const CPortManager&>(*this)) {}

CMidiEngine::~CMidiEngine() {
  DetachScreenInput();
  CloseAllPorts();
}

void CMidiEngine::OpenPortsAtStartup(uint32_t mainWindow, CWarningBox& warning) {
  OpenStartupPorts(mainWindow, warning);
  ReadSettings();
}
