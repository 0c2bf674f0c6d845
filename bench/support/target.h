// Speed targets for the benchmark programs. A target compares what one benchmark measured with a
// baseline measured in the same run on the same machine, so that a verdict does not depend on how
// fast the machine is, and prints one line:
//
//   target NAME: FIGURE against BASELINE, goal GOAL: holds      (or ": short")
//
// which bench/run gathers at the end of `make bench`.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace benchmark {
class State;
}

namespace tarvik::bench {

// What one run of a benchmark measured, per operation.
struct Measurement {
  // Time of one operation: CPU time, steadier than wall time on a busy machine, unless the
  // benchmark asked for real or manual time (UseRealTime, UseManualTime).
  double seconds = 0;
  double bytes = 0;  // bytes one operation handles; 0 when it is not a throughput
};

// `measured` holds when its speed is at least `goal` times the speed of `baseline`. Speed is bytes
// a second when both benchmarks handle bytes, else operations a second.
struct Target {
  std::string name;
  std::string measured;
  std::string baseline;
  double goal = 1;
  // Above 0: one operation of `measured` must also take at most this many seconds, for targets
  // that set a time as well as a ratio (the baseline then only shows what the time is made of).
  double within = 0;
};

// Every run of every benchmark of one program, by benchmark name.
class Results {
 public:
  void Add(std::string_view benchmark, Measurement run);
  // The run of median time, or nothing when the benchmark did not run.
  std::optional<Measurement> Find(std::string_view benchmark) const;

 private:
  std::map<std::string, std::vector<Measurement>, std::less<>> runs_;
};

struct Verdict {
  std::string line;
  bool holds = false;
};

Verdict Judge(const Target& target, const Results& results);

// Prints the verdict of each target; returns the exit code, 1 when any falls short.
int Report(std::span<const Target> targets, const Results& results);

// Plain timing, for a program that does not use Google Benchmark: calls `operation` until at
// least `min_seconds` of this thread's CPU time have passed and returns the CPU time of one call.
double TimePerCall(const std::function<void()>& operation, double min_seconds = 0.5);

// For a Google benchmark that handles bytes: each operation handles `bytes`. Call it once the
// benchmark's loop is done; it also makes the console show the throughput.
void SetBytes(benchmark::State& state, double bytes);

// Runs the registered Google benchmarks, by default three interleaved repetitions of each so that
// a target and its baseline share the machine's moods, then reports the targets. Command-line
// flags of Google Benchmark pass through.
int RunBenchmarks(int argc, char** argv, std::span<const Target> targets);

}  // namespace tarvik::bench
