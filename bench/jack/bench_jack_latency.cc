// SPDX-License-Identifier: GPL-3.0-or-later
// Latency of KORU's JACK backend, on a private dummy server (48 kHz, 128
// frames) that this program starts and ends. A note is sent at a known
// frame by an outside client, passes KORU's backend through a pass-through
// input callback and returns to a second outside client; the same is
// measured over a direct connection. Reported: the added latency in frames
// and in periods, and the most messages one cycle passes without loss next
// to the port cap, the most one JACK port buffer holds in a cycle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_report.h"
#include "jack_midi.h"
#include "jack_peer.h"
#include "jack_server.h"

namespace {

constexpr char kServer[] = "koru-bench";
constexpr uint32_t kFrame = 37;  // where in the cycle the note is sent

std::atomic<uint32_t> g_outHandle{0};

// The input callback of the benchmark: forwards every message. JACK
// process thread; wait-free.
void PassThrough(uint32_t, uint32_t code, uintptr_t instance, uintptr_t message, uintptr_t) {
  if (code == MIM_DATA)
    reinterpret_cast<CJackMidiSystem*>(instance)->SendShort(g_outHandle.load(), uint32_t(message));
}

// Two outside clients and, when 'throughKoru', KORU's backend between them.
class CRoute {
 public:
  explicit CRoute(bool throughKoru) {
    const std::string tag = std::to_string(getpid()) + (throughKoru ? "-k" : "-d");
    m_source = std::make_unique<CJackPeer>("bench-src-" + tag, kServer);
    m_destination = std::make_unique<CJackPeer>("bench-dst-" + tag, kServer);
    m_ok = m_source->Open() && m_source->AddOutput("out") == 0 && m_source->Activate() &&
           m_destination->Open() && m_destination->AddInput("in") == 0 && m_destination->Activate();
    if (!m_ok) return;
    if (!throughKoru) {
      m_ok = m_source->Connect(m_source->OutputName(0), m_destination->InputName(0));
    } else {
      std::string error;
      m_koru = CJackMidiSystem::Create(error);
      m_ok = m_koru && OpenKoru();
    }
    m_source->WaitForCycle(m_source->Cycle() + 3);
  }
  ~CRoute() {
    if (m_koru) {
      m_koru->CloseIn(m_in);
      m_koru->CloseOut(g_outHandle.exchange(0));
    }
  }
  bool Ok() const { return m_ok; }
  CJackPeer& Source() { return *m_source; }
  CJackPeer& Destination() { return *m_destination; }
  uint64_t Lost() const { return m_koru ? m_koru->LostCallbackSends() : m_source->LostSends(); }

 private:
  bool OpenKoru() {
    int in = -1, out = -1;
    for (int d = 0; d < m_koru->InDeviceCount(); ++d)
      if (m_koru->InDevicePort(d) == m_source->OutputName(0)) in = d;
    for (int d = 0; d < m_koru->OutDeviceCount(); ++d)
      if (m_koru->OutDevicePort(d) == m_destination->InputName(0)) out = d;
    g_outHandle = m_koru->OpenOut(out);
    m_in = m_koru->OpenIn(in, PassThrough, uintptr_t(m_koru.get()));
    return g_outHandle != 0 && m_in != 0 && m_koru->StartIn(m_in);
  }

  std::unique_ptr<CJackPeer> m_source;
  std::unique_ptr<CJackPeer> m_destination;
  std::unique_ptr<CJackMidiSystem> m_koru;
  uint32_t m_in = 0;
  bool m_ok = false;
};

// Frames from the send to the arrival of one note, or -1.
long MeasureOnce(CRoute& route) {
  const size_t before = route.Destination().ReceivedCount(0);
  const size_t sentBefore = route.Source().Sent(0).size();
  route.Source().QueueShort(0, kFrame, 0x403C90);
  if (!route.Destination().WaitForReceived(0, before + 1)) return -1;
  const auto sent = route.Source().Sent(0);
  const auto received = route.Destination().Received(0);
  if (sent.size() <= sentBefore) return -1;
  return long(received[before].time - sent[sentBefore].time);
}

// The burst's i-th message.
uint32_t BurstMessage(uint32_t i) { return 0x90 | (i % 128) << 8 | 0x40 << 16; }

// Waits until everything queued so far has been sent and has had time to
// arrive, so the next burst starts on a quiet route.
void Quiet(CRoute& route, size_t queued) {
  route.Source().WaitForCycle(route.Source().Cycle() + 1);
  while (route.Source().Sent(0).size() < queued)
    if (!route.Source().WaitForCycle(route.Source().Cycle() + 1)) return;
  route.Destination().WaitForCycle(route.Destination().Cycle() + 4);
}

// True when a burst of 'count' messages sent in one cycle arrives complete,
// in order and in one cycle. 'queued' counts every message queued so far.
bool BurstPasses(CRoute& route, uint32_t count, size_t& queued) {
  Quiet(route, queued);
  const size_t before = route.Destination().ReceivedCount(0);
  const uint64_t lostBefore = route.Lost();
  const uint64_t lateBefore = route.Source().LateSends();
  for (uint32_t i = 0; i < count; ++i) {
    if (!route.Source().QueueShort(0, i * 128 / count, BurstMessage(i))) return false;
    ++queued;
  }
  Quiet(route, queued);
  const auto received = route.Destination().Received(0);
  if (received.size() - before != count || route.Lost() != lostBefore) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (received[before + i].Packed() != BurstMessage(i)) return false;
    if (received[before + i].cycle != received[before].cycle) return false;
  }
  // A message the source could not write in its cycle went out later.
  return route.Source().LateSends() == lateBefore;
}

// The most messages one port's buffer takes in a cycle: the source is given
// more than that for one cycle and writes what fits.
uint32_t PortCap(CRoute& route, size_t& queued) {
  constexpr uint32_t kMore = 6000;
  Quiet(route, queued);
  const size_t before = route.Source().Sent(0).size();
  for (uint32_t i = 0; i < kMore; ++i)
    if (route.Source().QueueShort(0, i * 128 / kMore, BurstMessage(i))) ++queued;
  Quiet(route, queued);
  const auto sent = route.Source().Sent(0);
  uint32_t cap = 0;
  for (size_t i = before; i < sent.size() && sent[i].cycle == sent[before].cycle; ++i) ++cap;
  return cap;
}

void BM_DirectConnection(benchmark::State& state) {
  CRoute route(false);
  if (!route.Ok()) return state.SkipWithError("no route");
  long frames = 0;
  for (auto _ : state) frames = MeasureOnce(route);
  state.counters["latency_frames"] = double(frames);
}

void BM_ThroughKoruCallback(benchmark::State& state) {
  CRoute direct(false);
  CRoute route(true);
  if (!route.Ok() || !direct.Ok()) return state.SkipWithError("no route");
  long added = 0;
  for (auto _ : state) {
    const long through = MeasureOnce(route);
    const long plain = MeasureOnce(direct);
    added = through - plain;
  }
  state.counters["added_frames"] = double(added);
  state.counters["added_periods"] = double(added) / 128.0;
}

// The largest burst that passes KORU in one cycle, found by bisection
// between 0 and the port cap (a burst above it cannot even be sent).
void BM_MostMessagesPerCycle(benchmark::State& state) {
  CRoute route(true);
  if (!route.Ok()) return state.SkipWithError("no route");
  size_t queued = 0;
  uint32_t best = 0;
  uint32_t cap = 0;
  for (auto _ : state) {
    cap = PortCap(route, queued);
    uint32_t passing = 0;        // the largest burst known to pass
    uint32_t failing = cap + 1;  // the smallest known to fail
    while (failing - passing > 1) {
      const uint32_t middle = passing + (failing - passing) / 2;
      (BurstPasses(route, middle, queued) ? passing : failing) = middle;
    }
    best = passing;
  }
  state.counters["messages_per_cycle"] = double(best);
  state.counters["port_cap"] = double(cap);
}

BENCHMARK(BM_DirectConnection)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThroughKoruCallback)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MostMessagesPerCycle)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr CBenchText kTexts[] = {
    {"BM_DirectConnection", "a note over a direct JACK connection", nullptr},
    {"BM_ThroughKoruCallback", "a note through KORU's backend and callback", nullptr},
    {"BM_MostMessagesPerCycle", "the largest burst one cycle passes whole", nullptr},
};

constexpr CFigureText kFigures[] = {
    {"latency_frames", "frames of latency"},
    {"added_frames", "frames added by KORU"},
    {"added_periods", "periods of 128 frames added"},
    {"messages_per_cycle", "messages in one cycle"},
    {"port_cap", "the port cap (the most 3-byte events a JACK port's buffer holds in a cycle)"},
};

}  // namespace

int main(int argc, char** argv) {
  ::setenv("JACK_DEFAULT_SERVER", kServer, 1);
  ::setenv("JACK_NO_START_SERVER", "1", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::string error;
  const pid_t server = StartJackServerUnlessRunning(kServer, error);
  if (server < 0) {
    std::fprintf(stderr, "bench_jack_latency: the private JACK server did not start: %s\n", error.c_str());
    return 1;
  }
  CBenchTable table(
      "bench_jack_latency: latency of KORU's JACK backend on a private dummy server "
      "(48 kHz, periods of 128 frames)",
      kTexts, kFigures);
  RunBenchTable(table);
  benchmark::Shutdown();
  if (server != 0 && !EndJackServer(server, error)) {
    std::fprintf(stderr, "bench_jack_latency: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
