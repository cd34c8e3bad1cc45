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

namespace {

constexpr CBenchText kTexts[] = {
    {"BM_MonitorDrainAt1000MessagesPerSecond", "one drain: 30 messages with 16 sends each, listed", "drain"},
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
