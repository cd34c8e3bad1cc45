// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_report.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace {

// Prints benchmark results as one line of text per run. The library calls ReportContext once,
// ReportRuns for each finished group of runs and Finalize at the end, and they all write to the
// reporter's output stream. ReportRuns finds a run's wording by name, then adds its time and its
// counters, both shortened by ShortNumber. The wording is held as spans, so the caller's arrays
// must outlive the table.
constexpr int kWhatWidth = 52;

}  // namespace

std::string ShortNumber(double value) {
  struct Scale {
    double factor;
    const char* suffix;
  };
  constexpr Scale kScales[] = {{1e9, " G"}, {1e6, " M"}, {1e4, " k"}};
  char text[32];
  // Largest scale first, since the first match returns: 2.5e9 gives "2.5 G", not "2500 M".
  for (const Scale& scale : kScales) {
    if (std::fabs(value) >= scale.factor) {
      std::snprintf(text, sizeof text, "%.3g%s", value / scale.factor, scale.suffix);
      return text;
    }
  }
  // Counts and figures of four digits stay whole numbers; smaller ones keep
  // three digits.
  const bool whole = value == std::round(value) || std::fabs(value) >= 1000;
  // Without the whole-number format, %.3g would turn 1234 into "1.23e+03"; 12.345 still becomes
  // "12.3".
  std::snprintf(text, sizeof text, whole ? "%.0f" : "%.3g", value);
  return text;
}

CBenchTable::CBenchTable(std::string title, std::span<const CBenchText> benchmarks,
                         std::span<const CFigureText> figures)
    : m_title(std::move(title)), m_benchmarks(benchmarks), m_figures(figures) {}

bool CBenchTable::ReportContext(const Context& context) {
  GetOutputStream() << m_title << "\n  (built optimised; " << context.cpu_info.num_cpus
                    << " CPUs; a time is the wall-clock time of one iteration, averaged)\n";
  return true;
}

const CBenchText* CBenchTable::TextOf(const std::string& name) const {
  for (const CBenchText& text : m_benchmarks)
    if (name == text.benchmark) return &text;
  return nullptr;
}

std::string CBenchTable::Figures(const Run& run) const {
  std::string figures;
  for (const CFigureText& figure : m_figures) {
    const auto counter = run.counters.find(figure.counter);
    // A benchmark need not set every counter listed; one it lacks is left out.
    if (counter == run.counters.end()) continue;
    if (!figures.empty()) figures += ", ";
    figures += ShortNumber(counter->second.value * figure.factor) + " " + figure.unit;
  }
  return figures;
}

void CBenchTable::ReportRuns(const std::vector<Run>& runs) {
  std::ostream& out = GetOutputStream();
  for (const Run& run : runs) {
    // Aggregates such as the mean over repetitions get no line.
    if (run.run_type != Run::RT_Iteration) continue;
    // The function name carries no arguments, so one text serves every Arg of a benchmark.
    const CBenchText* text = TextOf(run.run_name.function_name);
    char what[128];
    std::snprintf(what, sizeof what, "  %-*s", kWhatWidth, text ? text->what : run.benchmark_name().c_str());
    out << what;
    if (run.error_occurred) {
      out << "not measured: " << run.error_message << "\n";
      continue;
    }
    std::string line;
    // A run without a text still shows its time, "per iteration"; only a text with a null
    // iteration hides it.
    if (!text || text->iteration) {
      line = ShortNumber(run.GetAdjustedRealTime()) + " " + benchmark::GetTimeUnitString(run.time_unit) +
             " per " + (text ? text->iteration : "iteration");
    }
    const std::string figures = Figures(run);
    if (!line.empty() && !figures.empty()) line += "; ";
    out << line << figures << "\n";
  }
}

void CBenchTable::Finalize() { GetOutputStream() << "\n"; }

void RunBenchTable(CBenchTable& table) { benchmark::RunSpecifiedBenchmarks(&table); }
