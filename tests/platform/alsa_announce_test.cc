// SPDX-License-Identifier: GPL-3.0-or-later
// What the ALSA sequencer's announce port says, read with events built here:
// which event changes which port, and which change nothing KORU lists.
#include <gtest/gtest.h>

#include "alsa_announce.h"

namespace {

// Builds sequencer events by hand and checks how ReadAlsaAnnounce turns them into a change and the
// address it concerns; no sequencer is opened. Events start in Announce, some are then altered by
// FromElsewhere or Subscription, and all land in a table that one test walks. kOwnClient plays
// KORU's own client, whose ports must not be reported.
constexpr int kOwnClient = 128;

snd_seq_event_t Announce(snd_seq_event_type_t type, int client, int port) {
  snd_seq_event_t e;
  // e starts out uninitialised, so the fields not set below are zeroed first.
  snd_seq_ev_clear(&e);
  e.type = type;
  e.source.client = SND_SEQ_CLIENT_SYSTEM;
  e.source.port = SND_SEQ_PORT_SYSTEM_ANNOUNCE;
  // The port or client the event is about, as distinct from the source, which is the announce port
  // reporting it.
  e.data.addr.client = uint8_t(client);
  e.data.addr.port = uint8_t(port);
  return e;
}

struct AnnounceCase {
  const char* title;
  snd_seq_event_t event;
  AlsaChange change;
  int client;  // of the changed port or client
  int port;
};

snd_seq_event_t FromElsewhere(snd_seq_event_t e) {
  // Only the source changes, so the row using this differs from the table's first row by its
  // sender alone.
  e.source.client = 20;
  e.source.port = 0;
  return e;
}

snd_seq_event_t Subscription(snd_seq_event_type_t type) {
  snd_seq_event_t e = Announce(type, 0, 0);
  // data is a union: the connection written here takes the place of the address Announce filled
  // in.
  e.data.connect.sender = snd_seq_addr_t{20, 0};
  e.data.connect.dest = snd_seq_addr_t{kOwnClient, 1};
  return e;
}

// Changes to a whole client report port 0 whatever port the event carries: 24:7 becomes 24:0 and
// 131:5 becomes 131:0. The zeros in the kNone rows are not compared.
const AnnounceCase kCases[] = {
    {"a port that starts", Announce(SND_SEQ_EVENT_PORT_START, 24, 0), AlsaChange::kPortAdded, 24, 0},
    {"a port that ends", Announce(SND_SEQ_EVENT_PORT_EXIT, 24, 1), AlsaChange::kPortRemoved, 24, 1},
    {"a renamed port", Announce(SND_SEQ_EVENT_PORT_CHANGE, 130, 3), AlsaChange::kPortChanged, 130, 3},
    {"a client that ends takes all its ports", Announce(SND_SEQ_EVENT_CLIENT_EXIT, 24, 7),
     AlsaChange::kClientRemoved, 24, 0},
    {"a renamed client", Announce(SND_SEQ_EVENT_CLIENT_CHANGE, 131, 5), AlsaChange::kClientChanged, 131, 0},
    {"a client that starts has no ports yet", Announce(SND_SEQ_EVENT_CLIENT_START, 24, 0), AlsaChange::kNone,
     0, 0},
    {"KORU's own new port", Announce(SND_SEQ_EVENT_PORT_START, kOwnClient, 2), AlsaChange::kNone, 0, 0},
    {"KORU's own port that ends", Announce(SND_SEQ_EVENT_PORT_EXIT, kOwnClient, 2), AlsaChange::kNone, 0, 0},
    {"a port of the system client", Announce(SND_SEQ_EVENT_PORT_START, SND_SEQ_CLIENT_SYSTEM, 0),
     AlsaChange::kNone, 0, 0},
    {"a connection made", Subscription(SND_SEQ_EVENT_PORT_SUBSCRIBED), AlsaChange::kNone, 0, 0},
    {"a connection taken away", Subscription(SND_SEQ_EVENT_PORT_UNSUBSCRIBED), AlsaChange::kNone, 0, 0},
    {"a port event that does not come from the announce port",
     FromElsewhere(Announce(SND_SEQ_EVENT_PORT_START, 24, 0)), AlsaChange::kNone, 0, 0},
    {"a note on the announce port", Announce(SND_SEQ_EVENT_NOTEON, 24, 0), AlsaChange::kNone, 0, 0},
};

TEST(AlsaAnnounce, EachEventNamesTheChangeAndThePortItChanges) {
  for (const AnnounceCase& c : kCases) {
    SCOPED_TRACE(c.title);
    const AlsaAnnounce read = ReadAlsaAnnounce(c.event, kOwnClient);
    EXPECT_EQ(read.change, c.change);
    if (c.change == AlsaChange::kNone) continue;
    EXPECT_EQ(read.address.client, c.client);
    EXPECT_EQ(read.address.port, c.port);
  }
}

}  // namespace
