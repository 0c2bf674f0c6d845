// The start of a game's script engine: one with React-Lua loaded and a component rendered,
// ready for its first frame, beside a bare engine whose main script does nothing.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "bench/support/target.h"
#include "scripting/clientscript/game.h"

namespace {

using tarvik::exchange::Package;

// Puts the script in memory as the package's only file, main.luau. Both benchmarks go through
// here, so their packages have the same owner, name and permission and differ only in the script
// text.
Package package(const std::string& main) {
  Package p{.Owner = "base", .Name = "bench", .Permissions = {"ui"}};
  const auto* bytes = reinterpret_cast<const std::byte*>(main.data());
  p.Files.emplace("main.luau", tarvik::fields::Bytes(bytes, bytes + main.size()));
  return p;
}

tarvik::exchange::Input frame() {
  tarvik::exchange::Input in;
  in.View.Tick = 1;
  in.View.Screen = {0, 0, 800, 600};
  return in;
}

// One iteration builds a whole engine and runs its first frame. `game` dies at the end of the loop
// body with the timer still running, so tearing the engine down counts in the time too. An engine
// that fails to start throws rather than being timed.
void start(benchmark::State& state, const Package& p) {
  for (auto _ : state) {
    auto game = tarvik::clientscript::Game::NewWith({p}, {}, std::nullopt);
    if (!game) throw std::runtime_error(game.error().Text());
    benchmark::DoNotOptimize((*game)->Frame(frame()));
  }
}

void BareEngine(benchmark::State& state) { start(state, package("local x = 1")); }

void ReactEngine(benchmark::State& state) {
  start(state, package(R"(
    local React = require("@pkg/@jsdotlua/react")
    local ReactRoblox = require("@pkg/@jsdotlua/react-roblox")
    local gui = Instance.new("ScreenGui")
    gui.Parent = game:GetService("Players").LocalPlayer.PlayerGui
    ReactRoblox.createRoot(gui):render(React.createElement("TextLabel", {Text = "listo"}))
  )"));
}

BENCHMARK(BareEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(ReactEngine)->Unit(benchmark::kMillisecond);

const tarvik::bench::Target kTargets[] = {
    {.name = "an engine with React-Lua loaded ready within 150 ms",
     .measured = "ReactEngine",
     .baseline = "BareEngine",
     .goal = 0,
     .within = 0.150},
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
