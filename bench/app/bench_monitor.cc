// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI monitor while 1000 messages a second come in, each sent on
// through 16 filters: one drain of the traffic ring (the hub drains every
// 30 ms, so 30 messages and their 480 sends) into a shown monitor window,
// decoded and listed. The window stays responsive while a drain costs a
// small part of the 30 ms between drains.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <QApplication>

#include "bench_report.h"
#include "loopback_midi.h"
#include "midi_engine.h"
#include "midi_monitor.h"
#include "midi_traffic.h"
#include "midi_traffic_hub.h"
#include "private_profile.h"
#include "zone_map.h"

namespace {

constexpr int kMessagesPerDrain = 1000 * CMidiTrafficHub::kDrainMs / 1000;
constexpr int kSendsPerMessage = 16;

void BM_MonitorDrainAt1000MessagesPerSecond(benchmark::State& state) {
  auto system = std::make_unique<CLoopbackMidiSystem>();
  system->AddInput("Keys");
  system->AddOutput("Synth");
  SetMidiSystem(std::move(system));
  const std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  CPrivateProfile profile(folder + "/bench_monitor_KORU.INI");
  CMidiEngine engine(profile);
  CMidiTrafficHub hub(engine, profile);
  CMidiMonitor monitor(hub);
  monitor.show();
  QCoreApplication::processEvents();
  uint32_t key = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int m = 0; m < kMessagesPerDrain; ++m) {
      CTrafficBatch batch(1, 0x640090u | key << 8);
      for (int s = 0; s < kSendsPerMessage; ++s) batch.Out(2, 0x640090u | uint32_t(s) | key << 8);
      key = (key + 1) & 0x7F;
    }
    state.ResumeTiming();
    hub.Drain();
    QCoreApplication::processEvents();  // the list redrawn
  }
  state.counters["rows_per_drain"] = kMessagesPerDrain * (1 + kSendsPerMessage);
  if (hub.Overflows() != 0) state.SkipWithError("the ring overflowed");
  std::remove((folder + "/bench_monitor_KORU.INI").c_str());
}

}  // namespace

BENCHMARK(BM_MonitorDrainAt1000MessagesPerSecond)->Unit(benchmark::kMillisecond);

// One frame of the zone map's lights while dense playing changes 'range(0)'
// keys between frames: the keys set and the map redrawn, as the display does.
void BM_ZoneMapFrame(benchmark::State& state) {
  CZoneMap map;
  map.resize(900, map.sizeHint().height());
  map.show();
  QCoreApplication::processEvents();
  std::bitset<128> keys;
  uint32_t next = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < state.range(0); ++i) keys.flip((next++ * 37) % 128);
    map.SetLitKeys(keys);
    QCoreApplication::processEvents();  // the lit keys drawn
  }
}
BENCHMARK(BM_ZoneMapFrame)->Arg(1)->Arg(60)->Unit(benchmark::kMicrosecond);

namespace {

constexpr CBenchText kTexts[] = {
    {"BM_MonitorDrainAt1000MessagesPerSecond", "one drain: 30 messages with 16 sends each, listed", "drain"},
    {"BM_ZoneMapFrame/1", "zone map frame: 1 key changed, redrawn", "frame"},
    {"BM_ZoneMapFrame/60", "zone map frame: 60 keys changed, redrawn", "frame"},
};

constexpr CFigureText kFigures[] = {
    {"rows_per_drain", "rows listed per drain"},
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform's notes are no figures.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CBenchTable table("bench_monitor: the MIDI monitor's drain at 1000 messages per second, offscreen", kTexts,
                    kFigures);
  RunBenchTable(table);
  benchmark::Shutdown();
  SetMidiSystem(nullptr);
  return 0;
}
