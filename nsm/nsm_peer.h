// SPDX-License-Identifier: GPL-3.0-or-later
// Who speaks for the session manager. liblo binds the client's socket to
// every interface, so anybody who can reach it can send the client an open
// or a save; the client takes a message only from the address NSM_URL
// names. Over UDP that is the manager's host and port: a manager sends
// from the one socket it receives on. The host is compared by number, and
// when NSM_URL names this machine through a loopback address every
// loopback address is the manager's, since the kernel picks which one a
// reply comes from (127.0.0.1 for a name kept as 127.0.1.1, say).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

enum class NsmTransport { kUdp, kTcp, kUnix };

// A numeric address. An IPv4-mapped IPv6 address (::ffff:a.b.c.d) is the
// IPv4 address it carries.
struct CNsmHost {
  bool v6 = false;
  std::array<uint8_t, 16> bytes{};  // an IPv4 address in the first four
  bool operator==(const CNsmHost&) const = default;
};

// The address as getnameinfo writes it (an IPv6 zone after '%' is left
// out); nothing when it is no numeric address.
std::optional<CNsmHost> ParseNsmHost(std::string_view numeric);
bool IsLoopback(const CNsmHost& host);

// The session manager's address, resolved once.
struct CNsmPeer {
  NsmTransport transport = NsmTransport::kUdp;
  std::vector<CNsmHost> hosts;
  int port = 0;
  bool loopback = false;  // one of 'hosts' is a loopback address
};

// Resolves NSM_URL's host and port (getaddrinfo, any address family) into
// 'peer'. False when they name no address. A unix socket has none to
// resolve: it is a file of this machine.
bool ResolveNsmPeer(NsmTransport transport, const char* host, const char* port, CNsmPeer& peer);

// Whether a received message whose source is 'host' and 'port' (numeric,
// as liblo reports them; either may be null) comes from 'peer'. Over TCP
// only the host counts: the manager's messages come on a connection of its
// own, from a port the system picked. A unix socket's messages carry no
// address to check, and anybody who can write to the socket's file is of
// this machine: they are taken as before.
bool IsFromNsmPeer(const CNsmPeer& peer, const char* host, const char* port);
