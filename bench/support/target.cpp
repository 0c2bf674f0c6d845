/*
 * Gathers runs by benchmark name, compares the median runs of two benchmarks as a ratio of speeds,
 * and prints a verdict for each target. Runs must be added before Report, which has Judge look up
 * both sides and turns a shortfall into exit code 1. TimePerCall stands apart and shares nothing
 * with the results.
 */
#include "bench/support/target.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace tarvik::bench {
namespace {

struct Scale {
  double factor;
  const char* unit;
};

// Decimal units, largest first: the figures are read by people comparing orders of magnitude.
constexpr Scale kRates[] = {{1e9, "GB/s"}, {1e6, "MB/s"}, {1e3, "kB/s"}, {1, "B/s"}};
constexpr Scale kTimes[] = {{1, "s"}, {1e-3, "ms"}, {1e-6, "us"}, {1e-9, "ns"}};

std::string Scaled(double value, std::span<const Scale> scales) {
  for (const Scale& scale : scales) {
    // The first unit no larger than the value wins, so tables must run from largest to smallest:
    // 0.02 s gives 20 ms. The last unit takes whatever is smaller still: 5e-10 s gives 0.5 ns.
    if (value >= scale.factor || &scale == &scales.back()) {
      return fmt::format("{:.3g} {}", value / scale.factor, scale.unit);
    }
  }
  return {};
}

// The figure people know a benchmark by: its throughput, or the time of one operation.
std::string Figure(const Measurement& run, bool throughput) {
  return throughput ? Scaled(run.bytes / run.seconds, kRates) : Scaled(run.seconds, kTimes);
}

}  // namespace

void Results::Add(std::string_view benchmark, Measurement run) {
  auto it = runs_.find(benchmark);
  // The transparent comparator finds a string_view as it is; a key string is built only for a
  // name's first run.
  if (it == runs_.end()) it = runs_.emplace(std::string(benchmark), std::vector<Measurement>{}).first;
  it->second.push_back(run);
}

std::optional<Measurement> Results::Find(std::string_view benchmark) const {
  const auto it = runs_.find(benchmark);
  if (it == runs_.end() || it->second.empty()) return std::nullopt;
  // A copy, because nth_element reorders and the stored runs must stay as they are.
  std::vector<Measurement> runs = it->second;
  // Three runs give index 1, the middle; four give index 2, the slower of the middle two.
  const auto middle = runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 2);
  std::nth_element(runs.begin(), middle, runs.end(),
                   [](const Measurement& a, const Measurement& b) { return a.seconds < b.seconds; });
  return *middle;
}

Verdict Judge(const Target& target, const Results& results) {
  const auto measured = results.Find(target.measured);
  const auto baseline = results.Find(target.baseline);
  const std::string goal = fmt::format("goal {:.3g}x", target.goal);
  // A missing side counts as a failure, not a skip, and the zero checks protect the divisions
  // below.
  if (!measured || !baseline || measured->seconds <= 0 || baseline->seconds <= 0) {
    return {fmt::format("target {}: not measured ({} or {} did not run), {}: short", target.name,
                        target.measured, target.baseline, goal),
            false};
  }
  // With bytes on one side only, both sides fall back to operations a second, so the ratio never
  // mixes units.
  const bool throughput = measured->bytes > 0 && baseline->bytes > 0;
  const double speed = throughput ? measured->bytes / measured->seconds : 1 / measured->seconds;
  const double baseline_speed = throughput ? baseline->bytes / baseline->seconds : 1 / baseline->seconds;
  const double ratio = speed / baseline_speed;
  const bool inTime = target.within <= 0 || measured->seconds <= target.within;
  // The unrounded ratio decides: 0.2499 prints as 0.25x yet falls short of a goal of 0.25.
  const bool holds = ratio >= target.goal && inTime;
  const std::string within =
      target.within > 0 ? fmt::format(" and at most {}", Figure({.seconds = target.within}, false)) : "";
  return {fmt::format("target {}: {} ({:.3g}x) against {} {}, {}{}: {}", target.name,
                      Figure(*measured, throughput), ratio, target.baseline, Figure(*baseline, throughput),
                      goal, within, holds ? "holds" : "short"),
          holds};
}

int Report(std::span<const Target> targets, const Results& results) {
  int status = 0;
  for (const Target& target : targets) {
    const Verdict verdict = Judge(target, results);
    std::printf("%s\n", verdict.line.c_str());
    if (!verdict.holds) status = 1;
  }
  std::fflush(stdout);
  return status;
}

double TimePerCall(const std::function<void()>& operation, double min_seconds) {
  const auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  const double start = now();
  long calls = 0;
  double elapsed = 0;
  // The operation runs at least once, so the division below has a nonzero count even when
  // min_seconds is 0.
  do {
    operation();
    ++calls;
    elapsed = now() - start;
  } while (elapsed < min_seconds);
  return elapsed / static_cast<double>(calls);
}

}  // namespace tarvik::bench
