// SPDX-License-Identifier: GPL-3.0-or-later
// The table `make bench` prints: one line per benchmark that says what was
// measured and each figure with its meaning and unit, in place of the
// benchmark library's banner and columns. Options such as
// --benchmark_out=FILE still write the library's own formats.
#pragma once

#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

// What a benchmark measures, and what one of its iterations is ("message",
// "round trip"); a null iteration hides the time, for benchmarks whose
// figures are their counters.
struct CBenchText {
  const char* benchmark;  // the function name as registered
  const char* what;
  const char* iteration;
};

// What a counter is, as its value is followed in the table.
struct CFigureText {
  const char* counter;
  const char* unit;     // "messages per second", "frames", ...
  double factor = 1.0;  // the value in that unit: 1e9 shows seconds as ns
};

class CBenchTable : public benchmark::BenchmarkReporter {
 public:
  CBenchTable(std::string title, std::span<const CBenchText> benchmarks,
              std::span<const CFigureText> figures);

  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  const CBenchText* TextOf(const std::string& name) const;
  std::string Figures(const Run& run) const;

  std::string m_title;
  std::span<const CBenchText> m_benchmarks;
  std::span<const CFigureText> m_figures;
};

// A figure in a few digits, large ones with a thousand (k) or million (M).
std::string ShortNumber(double value);

// Runs every benchmark the command line chose through the table; between the
// library's Initialize and Shutdown.
void RunBenchTable(CBenchTable& table);
