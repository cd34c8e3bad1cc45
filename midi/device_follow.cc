// SPDX-License-Identifier: GPL-3.0-or-later
#include "device_follow.h"

#include "engine_sends.h"
#include "live_patch.h"
#include "live_table_writer.h"

namespace {

// Sends the live patch again, but only to a given set of ports. FollowDeviceChanges lets the port
// manager update its connections first, then shares SendLivePatchToReconnected with the dialog's
// path. InSet guards both loops: its range check keeps test() within the set and also turns away
// kPortIndexes, the value LivePortOf gives for a filter without a slot.
bool InSet(PortSet ports, uint32_t port) { return port < uint32_t(kPortIndexes) && ports.test(port); }

// The port a filter's slot sends to now, or kPortIndexes without a slot.
uint32_t LivePortOf(const CLiveTableWriter& writer, int filter) {
  const std::optional<SlotRoute> route = writer.RouteOfFilter(filter);
  return route ? route->port : uint32_t(kPortIndexes);
}

}  // namespace

void SendLivePatchToPorts(LivePatchParts live, const PatchRecord& patch, PortSet ports) {
  if (ports.none()) return;
  for (int k = 0; k < kEffects; ++k)
    if (InSet(ports, patch.effectPort[k]))
      live.sends.SendPortProgram(patch.effectPort[k], patch.effectChannel[k], patch.effectVoice[k]);
  // A filter's port comes from its slot in the live table, while the effects' ports come from the
  // patch record.
  for (int f = 0; f < kFilters; ++f)
    if (InSet(ports, LivePortOf(live.writer, f))) SendFilterInitials(live, patch, f);
}

PortSet FollowDeviceChanges(CPortManager& ports, LivePatchParts live, const PatchRecord& patch) {
  ports.OnDevicesChanged();
  return SendLivePatchToReconnected(ports, live, patch);
}

PortSet SendLivePatchToReconnected(CPortManager& ports, LivePatchParts live, const PatchRecord& patch) {
  const PortSet reconnected = ports.TakeReconnectedOutputs();
  // Sent before the new connections carry data, they would be lost.
  if (reconnected.any()) ports.WaitUntilConnectionsCarry();
  // With nothing reconnected the set is empty and this returns at once.
  SendLivePatchToPorts(live, patch, reconnected);
  return reconnected;
}
