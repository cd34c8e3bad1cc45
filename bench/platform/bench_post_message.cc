// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of PostMessage on a thread that is not the UI thread, as the input
// callback posts: one message into an empty queue (it has to wake the UI
// thread), and a burst of messages before the UI thread drains. Only the
// posts are timed; the queue is drained between runs so it never fills.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench_report.h"
#include "window_messages.h"

namespace {

constexpr uint32_t UM_BENCH = WM_USER + 0x50;

class CNoTarget final : public CMessageTarget {
 public:
  void OnWindowMessage(uint32_t, uintptr_t, intptr_t) override {}
};

void PostBursts(benchmark::State& state) {
  const auto burst = static_cast<uintptr_t>(state.range(0));
  CNoTarget target;
  const uint32_t window = RegisterWindow(&target);
  while (DispatchWindowMessages() > 0) {
  }
  const uint64_t droppedBefore = DroppedWindowMessages();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (uintptr_t i = 0; i < burst; ++i) PostMessage(window, UM_BENCH, i, 0);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    DispatchWindowMessages();
  }
  UnregisterWindow(window);
  state.counters["per_message"] = benchmark::Counter(
      double(state.iterations()) * double(burst), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (DroppedWindowMessages() != droppedBefore) state.SkipWithError("queue overflowed");
}

}  // namespace

BENCHMARK(PostBursts)->Name("BM_PostMessageSingle")->Arg(1)->UseManualTime();
BENCHMARK(PostBursts)->Name("BM_PostMessageBurst")->Arg(64)->UseManualTime();

namespace {

constexpr CBenchText kTexts[] = {
    {"BM_PostMessageSingle", "one post into an empty queue (wakes the UI thread)", "post"},
    {"BM_PostMessageBurst", "64 posts before the UI thread drains", "burst"},
};

constexpr CFigureText kFigures[] = {
    {"per_message", "ns per message", 1e9},
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CBenchTable table(
      "bench_post_message: PostMessage from a thread other than the UI thread, as the "
      "input callback posts",
      kTexts, kFigures);
  RunBenchTable(table);
  benchmark::Shutdown();
  return 0;
}
