// SPDX-License-Identifier: GPL-3.0-or-later
// What an event of the ALSA sequencer's announce port (system client 0,
// port 1) means for KORU's device lists. The input thread reads it; any
// change it names makes the user-interface thread list the devices again.
#pragma once

#include <alsa/asoundlib.h>

enum class AlsaChange {
  kNone,           // nothing that KORU lists changed
  kPortAdded,      // a port appeared (it may be a device)
  kPortRemoved,    // a port went, and its subscriptions with it
  kPortChanged,    // a port's name or capabilities changed
  kClientRemoved,  // a client ended, with all its ports
  kClientChanged,  // a client's name or kind changed
};

struct AlsaAnnounce {
  AlsaChange change = AlsaChange::kNone;
  snd_seq_addr_t address{};  // the port; for a client change, port 0
};

// The change an event names. Not a change: events that do not come from the
// announce port, events of KORU's own client ('ownClient') and of the system
// client, a client that starts (its ports announce themselves), and
// subscriptions (connections, not devices). Any thread; wait-free.
AlsaAnnounce ReadAlsaAnnounce(const snd_seq_event_t& event, int ownClient);
