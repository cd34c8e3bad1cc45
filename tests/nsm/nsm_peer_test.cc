// SPDX-License-Identifier: GPL-3.0-or-later
// Who speaks for the session manager: a received message's source against
// the address NSM_URL names, resolved as the client resolves it.
#include <gtest/gtest.h>

#include "nsm_peer.h"

namespace {

// Checks the two steps that decide whether a message comes from the session manager:
// ResolveNsmPeer turns the manager's host and port into numeric addresses, and IsFromNsmPeer
// compares a message's source with them. A table of sources covers the comparison; the other tests
// look at what resolving leaves in CNsmPeer, and at ParseNsmHost and IsLoopback, which tell
// numeric hosts and loopback apart. Hosts and ports are text and may be null or empty, as in the
// unix socket rows.
struct SourceCase {
  const char* what;
  NsmTransport transport;
  const char* managerHost;  // as NSM_URL names it
  const char* managerPort;
  const char* sourceHost;  // as liblo reports a received message's source
  const char* sourcePort;
  bool fromManager;
};

constexpr NsmTransport kUdp = NsmTransport::kUdp;
constexpr NsmTransport kTcp = NsmTransport::kTcp;
constexpr NsmTransport kUnix = NsmTransport::kUnix;

const SourceCase kSources[] = {
    {"the same host and port", kUdp, "127.0.0.1", "15432", "127.0.0.1", "15432", true},
    {"another port of the host", kUdp, "127.0.0.1", "15432", "127.0.0.1", "15433", false},
    {"no port", kUdp, "127.0.0.1", "15432", "127.0.0.1", nullptr, false},
    {"a port that is no number", kUdp, "127.0.0.1", "15432", "127.0.0.1", "15432x", false},
    {"an empty port", kUdp, "127.0.0.1", "15432", "127.0.0.1", "", false},
    {"the manager on the network", kUdp, "192.0.2.7", "15432", "192.0.2.7", "15432", true},
    {"another host of the network", kUdp, "192.0.2.7", "15432", "192.0.2.8", "15432", false},
    {"this machine for a manager elsewhere", kUdp, "192.0.2.7", "15432", "127.0.0.1", "15432", false},
    {"a host of the network for one on this machine", kUdp, "127.0.0.1", "15432", "192.0.2.7", "15432",
     false},
    {"another loopback address", kUdp, "127.0.1.1", "15432", "127.0.0.1", "15432", true},
    {"the end of 127/8", kUdp, "127.0.0.1", "15432", "127.255.255.254", "15432", true},
    {"IPv6 loopback for IPv4's", kUdp, "127.0.0.1", "15432", "::1", "15432", true},
    {"IPv4 loopback for IPv6's", kUdp, "::1", "15432", "127.0.0.1", "15432", true},
    {"loopback on another port", kUdp, "127.0.1.1", "15432", "127.0.0.1", "15433", false},
    {"IPv4-mapped IPv6 source", kUdp, "192.0.2.7", "15432", "::ffff:192.0.2.7", "15432", true},
    {"IPv4-mapped IPv6 manager", kUdp, "::ffff:192.0.2.7", "15432", "192.0.2.7", "15432", true},
    {"IPv4-mapped loopback", kUdp, "127.0.0.1", "15432", "::ffff:127.0.0.1", "15432", true},
    {"IPv4-mapped other host", kUdp, "192.0.2.7", "15432", "::ffff:192.0.2.8", "15432", false},
    {"IPv6 written otherwise", kUdp, "2001:db8::5", "15432", "2001:db8:0:0:0:0:0:5", "15432", true},
    {"another IPv6 host", kUdp, "2001:db8::5", "15432", "2001:db8::6", "15432", false},
    {"an IPv6 address with its zone", kUdp, "fe80::1", "15432", "fe80::1%eth0", "15432", true},
    {"IPv4-compatible is not mapped", kUdp, "192.0.2.7", "15432", "::192.0.2.7", "15432", false},
    {"localhost from 127.0.0.1", kUdp, "localhost", "15432", "127.0.0.1", "15432", true},
    {"localhost from 127.0.1.1", kUdp, "localhost", "15432", "127.0.1.1", "15432", true},
    {"localhost from ::1", kUdp, "localhost", "15432", "::1", "15432", true},
    {"localhost from the network", kUdp, "localhost", "15432", "192.0.2.7", "15432", false},
    {"localhost from another port", kUdp, "localhost", "15432", "127.0.0.1", "15431", false},
    {"a name as the source", kUdp, "127.0.0.1", "15432", "localhost", "15432", false},
    {"no source host", kUdp, "127.0.0.1", "15432", nullptr, "15432", false},
    {"an empty source host", kUdp, "127.0.0.1", "15432", "", "15432", false},
    {"TCP: the connection's own port", kTcp, "127.0.0.1", "15432", "127.0.0.1", "40112", true},
    {"TCP: another host", kTcp, "192.0.2.7", "15432", "192.0.2.8", "15432", false},
    {"TCP: loopback stands for loopback", kTcp, "127.0.1.1", "15432", "127.0.0.1", "40112", true},
    {"a unix socket names no address", kUnix, nullptr, nullptr, "", "", true},
    {"a unix socket: whatever the source", kUnix, nullptr, nullptr, "192.0.2.8", "1", true},
};

TEST(NsmPeer, OnlyTheManagersAddressSpeaksForIt) {
  for (const SourceCase& c : kSources) {
    // A new CNsmPeer per row keeps one row's addresses out of the next. Resolving must succeed for
    // the unix rows too, with their null host and port.
    CNsmPeer manager;
    ASSERT_TRUE(ResolveNsmPeer(c.transport, c.managerHost, c.managerPort, manager)) << c.what;
    EXPECT_EQ(IsFromNsmPeer(manager, c.sourceHost, c.sourcePort), c.fromManager) << c.what;
  }
}

TEST(NsmPeer, TheManagersAddressIsResolvedToNumbers) {
  CNsmPeer manager;
  ASSERT_TRUE(ResolveNsmPeer(kUdp, "localhost", "15432", manager));
  EXPECT_EQ(manager.port, 15432);
  EXPECT_TRUE(manager.loopback);
  ASSERT_FALSE(manager.hosts.empty());
  // How many addresses localhost has depends on the machine, so each one found is checked instead
  // of a fixed list.
  for (const CNsmHost& host : manager.hosts) EXPECT_TRUE(IsLoopback(host));

  // The same manager is resolved again: a single host and loopback back at false show that the
  // results for localhost were replaced, not added to.
  ASSERT_TRUE(ResolveNsmPeer(kUdp, "::ffff:192.0.2.7", "15432", manager));
  ASSERT_EQ(manager.hosts.size(), 1u);
  EXPECT_EQ(manager.hosts[0], *ParseNsmHost("192.0.2.7"));
  EXPECT_FALSE(manager.hosts[0].v6);
  EXPECT_FALSE(manager.loopback);

  // Nothing to resolve: no manager to hear.
  for (const char* host : {static_cast<const char*>(nullptr), ""})
    EXPECT_FALSE(ResolveNsmPeer(kUdp, host, "15432", manager));
  EXPECT_FALSE(ResolveNsmPeer(kUdp, "127.0.0.1", "", manager));
  EXPECT_TRUE(manager.hosts.empty());
  EXPECT_FALSE(IsFromNsmPeer(manager, "127.0.0.1", "15432"));
}

TEST(NsmPeer, NumericHostsAreParsedAndLoopbackKnown) {
  struct HostCase {
    const char* text;
    bool parsed;
    bool loopback;
  };
  const HostCase cases[] = {
      {"127.0.0.1", true, true},
      {"127.1.2.3", true, true},
      {"126.255.255.255", true, false},
      {"128.0.0.1", true, false},
      {"::1", true, true},
      {"::2", true, false},
      {"::", true, false},
      {"::ffff:127.0.0.1", true, true},
      {"::ffff:10.0.0.1", true, false},
      {"0:0:0:0:0:0:0:1", true, true},
      {"fe80::1%lo", true, false},
      {"localhost", false, false},
      {"", false, false},
      {"1.2.3", false, false},
      {"300.1.1.1", false, false},
  };
  for (const HostCase& c : cases) {
    const auto host = ParseNsmHost(c.text);
    ASSERT_EQ(host.has_value(), c.parsed) << c.text;
    // Without a parsed host there is nothing to ask IsLoopback about.
    if (host) {
      EXPECT_EQ(IsLoopback(*host), c.loopback) << c.text;
    }
  }
}

}  // namespace
