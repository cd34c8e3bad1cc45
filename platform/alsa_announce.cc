// SPDX-License-Identifier: GPL-3.0-or-later
#include "alsa_announce.h"

#include <array>
#include <utility>

namespace {

// Event types of the announce port that change the devices.
constexpr std::array<std::pair<snd_seq_event_type_t, AlsaChange>, 5> kChanges{{
    {SND_SEQ_EVENT_PORT_START, AlsaChange::kPortAdded},
    {SND_SEQ_EVENT_PORT_EXIT, AlsaChange::kPortRemoved},
    {SND_SEQ_EVENT_PORT_CHANGE, AlsaChange::kPortChanged},
    {SND_SEQ_EVENT_CLIENT_EXIT, AlsaChange::kClientRemoved},
    {SND_SEQ_EVENT_CLIENT_CHANGE, AlsaChange::kClientChanged},
}};

bool IsClientEvent(snd_seq_event_type_t type) {
  return type == SND_SEQ_EVENT_CLIENT_EXIT || type == SND_SEQ_EVENT_CLIENT_CHANGE;
}

}  // namespace

AlsaAnnounce ReadAlsaAnnounce(const snd_seq_event_t& event, int ownClient) {
  // Other clients can send events of these same types, so the sender is checked before the type
  // counts.
  if (event.source.client != SND_SEQ_CLIENT_SYSTEM || event.source.port != SND_SEQ_PORT_SYSTEM_ANNOUNCE)
    return {};
  for (const auto& [type, change] : kChanges) {
    if (event.type != type) continue;
    snd_seq_addr_t address = event.data.addr;
    // A client event speaks for the whole client, so whatever its port byte holds is cleared and
    // the result has one form per client.
    if (IsClientEvent(type)) address.port = 0;
    // With ownClient 129, a port start for 129:0 matches its row but yields kNone.
    if (address.client == ownClient || address.client == SND_SEQ_CLIENT_SYSTEM) return {};
    return {change, address};
  }
  return {};
}
