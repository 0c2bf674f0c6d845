// A frame's round trip through the script host (encode, pipe, the host's frame, pipe, decode,
// the client's checks) beside the same frame in process. The frame carries 100 actors in, and
// the scripts touch their interface every frame, so 1,000 draws come back each time (one of
// them changed, which is all that crosses the pipe; sent_bytes counts it; the AllChanged pair
// changes every item, so the whole list crosses). This
// program is its own script host when started as one.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "bench/support/target.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "scripting/clientscript/game.h"
#include "scripting/hostproc/host.h"
#include "scripting/hostproc/stream.h"

namespace {

using namespace tarvik;

// `every`: the scripts touch every item each frame, so the whole list crosses the pipe.
exchange::Package package(bool every) {
  const std::string main = std::string("local every = ") + (every ? "true" : "false") + R"(
    local gui = Instance.new("ScreenGui")
    local frames = {}
    for i = 1, 1000 do
      local f = Instance.new("Frame", gui)
      f.Position = UDim2.new(0, (i % 40) * 20, 0, (i // 40) * 20)
      f.Size = UDim2.new(0, 18, 0, 18)
      frames[i] = f
    end
    gui.Parent = game:GetService("Players").LocalPlayer.PlayerGui
    local n = 0
    game:GetService("RunService").RenderStepped:Connect(function()
      n = n + 1
      for i = 1, every and #frames or 1 do
        frames[i].BackgroundTransparency = (n % 2) / 2
      end
    end)
  )";
  exchange::Package p{.Owner = "base", .Name = "bench", .Permissions = {"ui"}};
  const auto* bytes = reinterpret_cast<const std::byte*>(main.data());
  p.Files.emplace("main.luau", fields::Bytes(bytes, bytes + main.size()));
  return p;
}

exchange::Input frame(int64_t tick) {
  exchange::Input in;
  in.View.Tick = tick;
  in.View.Ready = true;
  in.View.Screen = {0, 0, 800, 600};
  for (int i = 0; i < 100; ++i) {
    exchange::Actor actor;
    actor.Name = "actor " + std::to_string(i);
    actor.X = 1 + i % 100;
    actor.Y = 1 + i / 10;
    in.View.Actors.push_back(std::move(actor));
  }
  return in;
}

void run(benchmark::State& state, exchange::Engine& engine) {
  int64_t tick = 1;
  (void)engine.Frame(frame(tick++));  // the first frame lays everything out
  exchange::Output out;
  for (auto _ : state) {
    out = engine.Frame(frame(tick++));
    if (out.GUI.size() < 1000 || engine.Off()) throw std::runtime_error("the frame did not draw 1,000 items");
    benchmark::DoNotOptimize(out);
  }
  state.counters["answer_bytes"] = double(hostproc::Encode(out).size());
  // What crosses the pipe: the next frame's list against this one.
  std::vector<dmgui::Draw> last = out.GUI;
  state.counters["sent_bytes"] =
      double(hostproc::Encode(hostproc::Patch(engine.Frame(frame(tick)), last)).size());
  state.counters["input_bytes"] = double(hostproc::Encode(frame(tick)).size());
}

void inProcess(benchmark::State& state, bool every) {
  auto game = clientscript::InProcess({package(every)}, {}, std::nullopt);
  if (!game) throw std::runtime_error(game.error().Text());
  run(state, **game);
}

void host(benchmark::State& state, bool every) {
  auto path = os::ExecutablePath();
  if (!path) throw std::runtime_error(path.error().Text());
  auto host = hostproc::Host::StartWith(*path, {package(every)}, {}, std::nullopt, [](std::string_view) {});
  if (!host) throw std::runtime_error(host.error().Text());
  run(state, **host);
}

void InProcessFrame(benchmark::State& state) { inProcess(state, false); }
void HostFrame(benchmark::State& state) { host(state, false); }
void InProcessFrameAllChanged(benchmark::State& state) { inProcess(state, true); }
void HostFrameAllChanged(benchmark::State& state) { host(state, true); }

// Wall time: half of a round trip is spent in the other process.
BENCHMARK(InProcessFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(HostFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(InProcessFrameAllChanged)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(HostFrameAllChanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

const bench::Target kTargets[] = {
    {.name = "a frame with 100 actors and 1,000 draws through the script host within 0.5 ms",
     .measured = "HostFrame/real_time",
     .baseline = "InProcessFrame/real_time",
     .goal = 0,
     .within = 0.0005},
};

}  // namespace

int main(int argc, char** argv) {
  if (os::Getenv(std::string(hostproc::kHostVariable)) == "1") return hostproc::Serve();
  return bench::RunBenchmarks(argc, argv, kTargets);
}
