// SPDX-License-Identifier: GPL-3.0-or-later
// Following devices that come and go with the live patch: an output that is
// connected again (a synthesizer restarted, a cable put back, the server
// back) gets at once what loading the live patch sends to its port, so it
// plays the right sounds; no other port gets anything.
#pragma once

#include "live_patch_parts.h"
#include "patch_record.h"
#include "port_manager.h"

// UI thread; never blocks. The sends of LoadPatchLive that go to 'ports',
// in the same order: the effect program changes of the entries on those
// ports, then voice, volume and pan of every filter whose slot sends to one
// of them. The live table is not touched.
void SendLivePatchToPorts(LivePatchParts live, const PatchRecord& patch, PortSet ports);

// UI thread; may block in the MIDI system. After WM_MIDI_DEVICES_CHANGED or
// a successful RetryMidiSystem: OnDevicesChanged, then the live patch's
// sends to every output connected again. Returns those outputs.
PortSet FollowDeviceChanges(CPortManager& ports, LivePatchParts live, const PatchRecord& patch);

// UI thread; never blocks. After the MIDI Ports dialog's OK: the live
// patch's sends to the outputs it opened or connected again.
PortSet SendLivePatchToReconnected(CPortManager& ports, LivePatchParts live, const PatchRecord& patch);
