// SPDX-License-Identifier: GPL-3.0-or-later
#include "nsm_peer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Turns the session manager's host and port into numeric addresses once, then compares the source
// of a received message with them without another name lookup. ResolveNsmPeer fills the peer that
// IsFromNsmPeer reads, so it has to run first: a default peer has no hosts and matches nothing.
// Resolved and received addresses go through the same two conversions, which gives one address one
// byte form and lets plain equality decide.
constexpr std::array<uint8_t, 12> kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

CNsmHost FromIpv4(const in_addr& address) {
  CNsmHost host;
  // The other twelve bytes stay zero, which equality relies on because it compares all sixteen.
  std::memcpy(host.bytes.data(), &address, sizeof address);
  return host;
}

CNsmHost FromIpv6(const in6_addr& address) {
  CNsmHost host;
  std::memcpy(host.bytes.data(), &address, sizeof address);
  if (!std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), host.bytes.begin())) {
    host.v6 = true;
    return host;
  }
  // A fresh host, so that no bytes of the mapped form remain behind the four copied ones and it
  // equals the result of FromIpv4.
  CNsmHost ipv4;
  std::copy_n(host.bytes.begin() + kMappedPrefix.size(), 4, ipv4.bytes.begin());
  return ipv4;
}

std::optional<int> ParsePort(const char* text) {
  if (!text) return std::nullopt;
  const char* end = text + std::strlen(text);
  int port = -1;
  const auto [stop, error] = std::from_chars(text, end, port);
  // The whole text must be the number: "80x" stops early and is refused, and from_chars accepts a
  // minus sign, hence the lower bound.
  if (error != std::errc() || stop != end || stop == text || port < 0 || port > 65535) return std::nullopt;
  return port;
}

// One address of getaddrinfo's answer, with its port.
std::optional<std::pair<CNsmHost, int>> FromSocketAddress(const addrinfo& info) {
  if (info.ai_family == AF_INET && info.ai_addrlen >= sizeof(sockaddr_in)) {
    sockaddr_in address;
    std::memcpy(&address, info.ai_addr, sizeof address);
    return std::pair{FromIpv4(address.sin_addr), int(ntohs(address.sin_port))};
  }
  if (info.ai_family == AF_INET6 && info.ai_addrlen >= sizeof(sockaddr_in6)) {
    sockaddr_in6 address;
    std::memcpy(&address, info.ai_addr, sizeof address);
    return std::pair{FromIpv6(address.sin6_addr), int(ntohs(address.sin6_port))};
  }
  return std::nullopt;
}

}  // namespace

std::optional<CNsmHost> ParseNsmHost(std::string_view numeric) {
  // Without a '%' find gives npos and substr keeps everything; the copy also supplies the
  // terminating null inet_pton needs.
  const std::string text(numeric.substr(0, numeric.find('%')));
  in_addr ipv4;
  if (inet_pton(AF_INET, text.c_str(), &ipv4) == 1) return FromIpv4(ipv4);
  in6_addr ipv6;
  if (inet_pton(AF_INET6, text.c_str(), &ipv6) == 1) return FromIpv6(ipv6);
  return std::nullopt;
}

bool IsLoopback(const CNsmHost& host) {
  if (!host.v6) return host.bytes[0] == 127;
  static constexpr std::array<uint8_t, 16> kIpv6Loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return host.bytes == kIpv6Loopback;
}

bool ResolveNsmPeer(NsmTransport transport, const char* host, const char* port, CNsmPeer& peer) {
  // Resets the peer before any check, so a failed call leaves no hosts from an earlier one.
  peer = CNsmPeer{transport, {}, 0, false};
  if (transport == NsmTransport::kUnix) return true;
  if (!host || !*host || !port || !*port) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Naming one socket type keeps getaddrinfo from listing each address once per type.
  hints.ai_socktype = transport == NsmTransport::kUdp ? SOCK_DGRAM : SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, port, &hints, &found) != 0) return false;
  for (const addrinfo* info = found; info; info = info->ai_next) {
    const auto address = FromSocketAddress(*info);
    if (!address) continue;
    peer.port = address->second;
    if (std::find(peer.hosts.begin(), peer.hosts.end(), address->first) == peer.hosts.end())
      peer.hosts.push_back(address->first);
    peer.loopback = peer.loopback || IsLoopback(address->first);
  }
  freeaddrinfo(found);
  return !peer.hosts.empty();
}

bool IsFromNsmPeer(const CNsmPeer& peer, const char* host, const char* port) {
  if (peer.transport == NsmTransport::kUnix) return true;
  const std::optional<CNsmHost> source = host ? ParseNsmHost(host) : std::nullopt;
  if (!source) return false;
  // A missing or malformed port parses to nullopt, which equals no int, so the message is refused.
  if (peer.transport == NsmTransport::kUdp && ParsePort(port) != peer.port) return false;
  const bool named = std::find(peer.hosts.begin(), peer.hosts.end(), *source) != peer.hosts.end();
  return named || (peer.loopback && IsLoopback(*source));
}
