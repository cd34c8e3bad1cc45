// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of KORU's JACK process callback, on a private dummy server (48 kHz,
// 128 frames) that this program starts and ends. The backend runs with four
// open outputs and one open input, a pass-through input callback fanning
// every note out to the four outputs; a timing wrapper around the process
// callback adds up the time spent in it. Reported: the mean time per cycle
// when nothing arrives, and when eight notes arrive in every cycle. No
// device comes or goes while it runs.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <array>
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

constexpr char kServer[] = "koru-bench-process";
constexpr int kOutputs = 4;
constexpr uint32_t kNotesPerCycle = 8;

std::array<std::atomic<uint32_t>, kOutputs> g_outHandles{};
std::atomic<uint64_t> g_nanoseconds{0};
std::atomic<uint64_t> g_timedCycles{0};

// Forwards every message to every output. JACK process thread; wait-free.
void FanOut(uint32_t, uint32_t code, uintptr_t instance, uintptr_t message, uintptr_t) {
  if (code != MIM_DATA) return;
  auto* system = reinterpret_cast<CJackMidiSystem*>(instance);
  for (const auto& handle : g_outHandles) system->SendShort(handle.load(), uint32_t(message));
}

uint64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// The backend's process callback, timed. JACK process thread; wait-free.
int TimedProcess(jack_nframes_t frames, void* system) {
  const uint64_t start = Now();
  const int result = CJackMidiSystem::ProcessCallback()(frames, system);
  g_nanoseconds.fetch_add(Now() - start, std::memory_order_relaxed);
  g_timedCycles.fetch_add(1, std::memory_order_relaxed);
  return result;
}

// An outside keyboard and four outside synthesizers around KORU's backend.
class CRig {
 public:
  CRig() {
    const std::string tag = std::to_string(getpid());
    m_peer = std::make_unique<CJackPeer>("bench-rig-" + tag, kServer);
    m_ok = m_peer->Open() && m_peer->AddOutput("keys") == 0;
    for (int i = 0; m_ok && i < kOutputs; ++i) m_ok = m_peer->AddInput("synth" + std::to_string(i)) == i;
    m_ok = m_ok && m_peer->Activate();
    if (!m_ok) return;
    jack_client_t* client = jack_client_open(("koru-cost-" + tag).c_str(), JackNoStartServer, nullptr);
    if (!client) {
      m_ok = false;
      return;
    }
    m_koru = std::make_unique<CJackMidiSystem>(client);
    jack_set_process_callback(client, &TimedProcess, m_koru.get());
    m_ok = jack_activate(client) == 0 && Open();
    m_peer->WaitForCycle(m_peer->Cycle() + 3);
  }
  ~CRig() {
    if (!m_koru) return;
    m_koru->CloseIn(m_in);
    for (auto& handle : g_outHandles) m_koru->CloseOut(handle.exchange(0));
  }
  bool Ok() const { return m_ok; }
  CJackPeer& Peer() { return *m_peer; }

 private:
  bool Open() {
    for (int i = 0; i < kOutputs; ++i) {
      const int device = OutDevice(m_peer->InputName(i));
      g_outHandles[size_t(i)] = m_koru->OpenOut(device);
      if (g_outHandles[size_t(i)] == 0) return false;
    }
    int in = -1;
    for (int d = 0; d < m_koru->InDeviceCount(); ++d)
      if (m_koru->InDevicePort(d) == m_peer->OutputName(0)) in = d;
    m_in = m_koru->OpenIn(in, FanOut, uintptr_t(m_koru.get()));
    return m_in != 0 && m_koru->StartIn(m_in);
  }
  int OutDevice(const std::string& port) const {
    for (int d = 0; d < m_koru->OutDeviceCount(); ++d)
      if (m_koru->OutDevicePort(d) == port) return d;
    return -1;
  }

  std::unique_ptr<CJackPeer> m_peer;
  std::unique_ptr<CJackMidiSystem> m_koru;
  uint32_t m_in = 0;
  bool m_ok = false;
};

// Made by the first benchmark, ended before the server.
std::unique_ptr<CRig> g_rig;

CRig& Rig() {
  if (!g_rig) g_rig = std::make_unique<CRig>();
  return *g_rig;
}

void Report(benchmark::State& state, uint64_t nanoseconds, uint64_t cycles) {
  state.counters["callback_ns_per_cycle"] = cycles ? double(nanoseconds) / double(cycles) : 0.0;
  state.counters["cycles"] = double(cycles);
}

// Cycles in which nothing arrives: the fixed cost of four outputs and one
// input.
void BM_ProcessCallbackIdle(benchmark::State& state) {
  if (!Rig().Ok()) return state.SkipWithError("no rig");
  const uint64_t ns = g_nanoseconds.load(), cycles = g_timedCycles.load();
  for (auto _ : state) Rig().Peer().WaitForCycle(Rig().Peer().Cycle() + 100);
  Report(state, g_nanoseconds.load() - ns, g_timedCycles.load() - cycles);
}

// Eight notes in every cycle, each forwarded to four outputs.
void BM_ProcessCallbackEightNotes(benchmark::State& state) {
  if (!Rig().Ok()) return state.SkipWithError("no rig");
  CJackPeer& peer = Rig().Peer();
  const uint64_t ns = g_nanoseconds.load(), cycles = g_timedCycles.load();
  for (auto _ : state) {
    const size_t before = peer.ReceivedCount(kOutputs - 1);
    for (uint32_t i = 0; i < kNotesPerCycle; ++i) peer.QueueShort(0, i * 16, 0x400090 | (0x30 + i) << 8);
    peer.WaitForReceived(kOutputs - 1, before + kNotesPerCycle);
  }
  Report(state, g_nanoseconds.load() - ns, g_timedCycles.load() - cycles);
}

BENCHMARK(BM_ProcessCallbackIdle)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessCallbackEightNotes)->Iterations(500)->Unit(benchmark::kMillisecond);

constexpr CBenchText kTexts[] = {
    {"BM_ProcessCallbackIdle", "process callback, 4 outputs, 1 input, nothing in", nullptr},
    {"BM_ProcessCallbackEightNotes", "process callback, 8 notes a cycle to 4 outputs", nullptr},
};

constexpr CFigureText kFigures[] = {
    {"callback_ns_per_cycle", "ns in the callback per cycle"},
    {"cycles", "cycles timed"},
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
    std::fprintf(stderr, "bench_jack_process: the private JACK server did not start: %s\n", error.c_str());
    return 1;
  }
  CBenchTable table(
      "bench_jack_process: cost of KORU's JACK process callback on a private dummy "
      "server (48 kHz, periods of 128 frames), no device coming or going",
      kTexts, kFigures);
  RunBenchTable(table);
  benchmark::Shutdown();
  g_rig.reset();
  if (server != 0 && !EndJackServer(server, error)) {
    std::fprintf(stderr, "bench_jack_process: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
