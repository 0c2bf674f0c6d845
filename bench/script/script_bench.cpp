// Speed of the script data model as scripts use it: reading and writing a property of an
// instance from Luau, each against a plain call of one of Luau's own C functions made the same
// way (through a table field, so the compiler cannot turn it into a built-in).
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "bench/support/target.h"
#include "foundation/clock/clock.h"
#include "scripting/dm/data_model.h"
#include "scripting/script/runtime.h"

namespace {

constexpr int kLoop = 100000;

// One runtime with a frame in the workspace; each benchmark runs a loop of kLoop operations.
struct Bench {
  tarvik::clock::SystemMonotonic clock;
  tarvik::dm::DataModel model;
  tarvik::script::Runtime runtime{model, {.Clock = &clock, .Statistics = false}};

  Bench() {
    runtime.Steps = 0;
    runtime.Call = 0;
    run("local f = Instance.new('Frame') f.Name = 'F' f.Parent = workspace");
  }
  void run(const std::string& source) {
    auto done = runtime.Run(source, "bench");
    if (!done) throw std::runtime_error(done.error().Text());
  }
  void loop(benchmark::State& state, std::string_view setup, std::string_view body) {
    const std::string source =
        std::string(setup) + " for i = 1, " + std::to_string(kLoop) + " do " + std::string(body) + " end";
    for (auto _ : state) run(source);
    state.SetItemsProcessed(state.iterations() * kLoop);
  }
};

void CFunctionCall(benchmark::State& state) {
  Bench b;
  b.loop(state, "local m = {abs = math.abs} local x = 0", "x = m.abs(-1.5)");
}

void PropertyRead(benchmark::State& state) {
  Bench b;
  b.loop(state, "local f = workspace.F local x", "x = f.BackgroundTransparency");
}

void PropertyWrite(benchmark::State& state) {
  Bench b;
  b.loop(state, "local f = workspace.F", "f.BackgroundTransparency = i");
}

BENCHMARK(CFunctionCall)->Unit(benchmark::kMillisecond);
BENCHMARK(PropertyRead)->Unit(benchmark::kMillisecond);
BENCHMARK(PropertyWrite)->Unit(benchmark::kMillisecond);

const tarvik::bench::Target kTargets[] = {
    {.name = "property read from Luau within 3x a C function call",
     .measured = "PropertyRead",
     .baseline = "CFunctionCall",
     .goal = 1.0 / 3},
    {.name = "property write from Luau within 3x a C function call",
     .measured = "PropertyWrite",
     .baseline = "CFunctionCall",
     .goal = 1.0 / 3},
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
