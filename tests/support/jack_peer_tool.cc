// SPDX-License-Identifier: GPL-3.0-or-later
// koru_jack_peer: CJackPeer on the command line, for process tests of the
// koru program.
//   koru_jack_peer [-n CLIENT] [-i SOURCE-PORT]... [-o DESTINATION-PORT]...
//                  [-s HEXBYTES]... [-c COUNT] [-t SECONDS] [-w PORT]...
// Registers the ports "in" and "out", connects every SOURCE to "in" and
// "out" to every DESTINATION, waits for every PORT of -w to exist (so the
// program under test can be started at the same time), sends each message
// (bytes in hexadecimal, status first: 903C64) one cycle after the other,
// then waits for COUNT messages on "in" and prints one line per received
// message: "cycle frame bytes". Exit 0 when COUNT arrived, 1 otherwise.
#include <jack/jack.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "jack_peer.h"

namespace {

struct Options {
  std::string client = "koru-peer";
  std::vector<std::string> sources, destinations, waitFor;
  std::vector<std::vector<uint8_t>> messages;
  size_t count = 0;
  int seconds = 30;
};

bool ParseHex(const std::string& text, std::vector<uint8_t>& bytes) {
  if (text.empty() || text.size() % 2 != 0 || text.size() > 6) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    bytes.push_back(uint8_t(std::strtoul(pair.c_str(), &end, 16)));
    if (*end != '\0') return false;
  }
  return true;
}

bool Parse(int argc, char** argv, Options& options) {
  int option = 0;
  while ((option = ::getopt(argc, argv, "n:i:o:s:c:t:w:")) != -1) {
    std::vector<uint8_t> bytes;
    switch (option) {
      case 'n':
        options.client = optarg;
        break;
      case 'i':
        options.sources.emplace_back(optarg);
        break;
      case 'o':
        options.destinations.emplace_back(optarg);
        break;
      case 'w':
        options.waitFor.emplace_back(optarg);
        break;
      case 'c':
        options.count = size_t(std::strtoul(optarg, nullptr, 10));
        break;
      case 't':
        options.seconds = std::atoi(optarg);
        break;
      case 's':
        if (!ParseHex(optarg, bytes)) return false;
        options.messages.push_back(bytes);
        break;
      default:
        return false;
    }
  }
  return true;
}

// Polls for a port to appear; the limit is only a safety net.
bool WaitForPort(const std::string& name, int seconds) {
  jack_status_t status{};
  jack_client_t* client = jack_client_open("koru-peer-wait", JackNoStartServer, &status);
  if (!client) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool found = false;
  while (!found && std::chrono::steady_clock::now() < deadline) {
    found = jack_port_by_name(client, name.c_str()) != nullptr;
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  jack_client_close(client);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: koru_jack_peer [-n CLIENT] [-i SOURCE]... [-o DESTINATION]...\n"
                 "       [-w PORT]... [-s HEXBYTES]... [-c COUNT] [-t SECONDS]\n");
    return 2;
  }
  CJackPeer peer(options.client);
  // Ports are registered once the client runs, so whoever waits for them to
  // appear (-w) never sends to a client whose process cycle has not started.
  if (!peer.Open() || !peer.Activate() || peer.AddInput("in") < 0 || peer.AddOutput("out") < 0) {
    std::fprintf(stderr, "koru_jack_peer: %s\n", peer.Error().c_str());
    return 1;
  }
  for (const std::string& port : options.waitFor) {
    if (!WaitForPort(port, options.seconds)) {
      std::fprintf(stderr, "koru_jack_peer: no port %s\n", port.c_str());
      return 1;
    }
  }
  for (const std::string& source : options.sources) peer.Connect(source, peer.InputName(0));
  for (const std::string& target : options.destinations) peer.Connect(peer.OutputName(0), target);
  // Connections take effect between cycles; two cycles later they carry data.
  peer.WaitForCycle(peer.Cycle() + 2);
  for (size_t i = 0; i < options.messages.size(); ++i) peer.Queue(0, 0, options.messages[i], uint32_t(i));
  const bool complete = peer.WaitForReceived(0, options.count, std::chrono::seconds(options.seconds));
  if (!options.messages.empty()) peer.WaitForCycle(peer.NextCycle() + options.messages.size());
  if (!complete)
    std::fprintf(stderr, "koru_jack_peer: %zu of %zu messages arrived\n", peer.ReceivedCount(0),
                 options.count);
  for (const CJackPeer::Event& event : peer.Received(0)) {
    std::printf("%llu %u", static_cast<unsigned long long>(event.cycle), event.frame);
    for (uint32_t i = 0; i < std::min<uint32_t>(event.size, CJackPeer::kMaxBytes); ++i)
      std::printf(" %02X", event.bytes[i]);
    std::printf("\n");
  }
  return complete ? 0 : 1;
}
