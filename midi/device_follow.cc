// SPDX-License-Identifier: GPL-3.0-or-later
#include "device_follow.h"

#include "live_patch.h"

namespace {

bool InSet(PortSet ports, uint32_t port) { return port < uint32_t(kPortIndexes) && ports.test(port); }

// The port a filter's slot sends to now, or kPortIndexes without a slot.
uint32_t LivePortOf(const CMidiEngine& engine, int filter) {
  const std::optional<SlotRoute> route = engine.RouteOfFilter(filter);
  return route ? route->port : uint32_t(kPortIndexes);
}

}  // namespace

void SendLivePatchToPorts(CMidiEngine& engine, const PatchRecord& live, PortSet ports) {
  if (ports.none()) return;
  for (int k = 0; k < kEffects; ++k)
    if (InSet(ports, live.effectPort[k]))
      engine.SendPortProgram(live.effectPort[k], live.effectChannel[k], live.effectVoice[k]);
  for (int f = 0; f < kFilters; ++f)
    if (InSet(ports, LivePortOf(engine, f))) SendFilterInitials(engine, live, f);
}

PortSet FollowDeviceChanges(CMidiEngine& engine, const PatchRecord& live) {
  engine.OnDevicesChanged();
  return SendLivePatchToReconnected(engine, live);
}

PortSet SendLivePatchToReconnected(CMidiEngine& engine, const PatchRecord& live) {
  const PortSet ports = engine.TakeReconnectedOutputs();
  // Sent before the new connections carry data, they would be lost.
  if (ports.any()) engine.WaitUntilConnectionsCarry();
  SendLivePatchToPorts(engine, live, ports);
  return ports;
}
