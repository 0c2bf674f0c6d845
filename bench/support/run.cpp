// The Google Benchmark side of the support library: a console reporter that also keeps every run
// for the targets.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/target.h"

namespace tarvik::bench {
namespace {

constexpr const char* kBytesCounter = "bytes_per_op";

class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  // No colours: bench/run copies the output and picks out the verdict lines.
  explicit KeepingReporter(Results& results) : ConsoleReporter(OO_Tabular), results_(results) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      Measurement measured;
      // A benchmark that asked for real or manual time gets it; the others are judged on CPU time.
      const bool own_time = !run.run_name.time_type.empty();
      const double seconds = own_time ? run.real_accumulated_time : run.cpu_accumulated_time;
      measured.seconds = seconds / static_cast<double>(run.iterations);
      if (const auto bytes = run.counters.find(kBytesCounter); bytes != run.counters.end()) {
        measured.bytes = bytes->second.value;
      }
      results_.Add(run.run_name.str(), measured);
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  Results& results_;
};

}  // namespace

void SetBytes(benchmark::State& state, double bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(bytes * static_cast<double>(state.iterations())));
  state.counters[kBytesCounter] = bytes;
}

int RunBenchmarks(int argc, char** argv, std::span<const Target> targets) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=3";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> all = {args.front(), repetitions.data(), interleave.data()};
  all.insert(all.end(), args.begin() + 1, args.end());  // later flags win
  int count = static_cast<int>(all.size());
  benchmark::Initialize(&count, all.data());
  if (benchmark::ReportUnrecognizedArguments(count, all.data())) return 2;

  Results results;
  KeepingReporter reporter(results);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return Report(targets, results);
}

}  // namespace tarvik::bench
