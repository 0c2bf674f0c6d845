// How fast the frame decoder turns a stream of mixed server frames into messages: one core must
// keep up with 5 million frames a second. Beside it, copying the same bytes, for scale.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/support/target.h"
#include "wire/protocol/actions.h"
#include "wire/protocol/session.h"
#include "wire/protocol/world.h"

namespace {

using namespace tarvik::protocol;

constexpr size_t kFrames = 4096;
constexpr double kGoalPerSecond = 5e6;

// What a busy server sends while the player walks through a crowded town: mostly moves, then
// looks, chat, spawns, numbers over heads, sounds, statistics and the odd ground change.
std::vector<uint8_t> MixedFrames() {
  const Look look{56, 4, 2, 12, 3, kLookCriminal, 0};
  std::vector<uint8_t> frames;
  uint32_t state = 7;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  const auto add = [&](MessageRef message) {
    auto body = Encode(message);
    if (!body) {
      std::fprintf(stderr, "protocol bench: %s\n", body.error().Text().c_str());
      std::exit(2);
    }
    frames.push_back(uint8_t(body->size()));
    frames.push_back(uint8_t(body->size() >> 8));
    frames.insert(frames.end(), body->begin(), body->end());
  };
  for (size_t i = 0; i < kFrames; ++i) {
    const uint32_t id = next() % 500 + 1;
    const uint16_t x = uint16_t(next() % 100 + 1), y = uint16_t(next() % 100 + 1);
    switch (next() % 16) {
      case 0:
        add(Spawn{id, "Guardia de Ullathorpe", x, y, 3, look, "<Legión>"});
        break;
      case 1:
        add(Chat{id, kSpeak, "Ana", "¡Vendo espada larga, buen precio!"});
        break;
      case 2:
        add(CharacterLook{id, 2, look});
        break;
      case 3:
        add(Damage{id, next() % 300, 1});
        break;
      case 4:
        add(Sound{uint16_t(next() % 200), x, y});
        break;
      case 5:
        add(Effect{id, uint16_t(next() % 40), 1});
        break;
      case 6:
        add(Stats{{310, 320}, {90, 400}, {100, 100}, {80, 100}, {75, 100}, 12000, 3400, 5000, 18, 18, 19});
        break;
      case 7:
        add(Ground{{{x, y, 1204, false, 0}, {uint16_t(x + 1), y, 9, true, 3}}});
        break;
      case 8:
        add(Position{x, y, 1});
        break;
      case 9:
        add(Despawn{id});
        break;
      default:
        add(CharacterMove{id, x, y});
        break;
    }
  }
  return frames;
}

const std::vector<uint8_t>& Shared() {
  static const std::vector<uint8_t> frames = MixedFrames();
  return frames;
}

void DecodeMixedFrames(benchmark::State& state) {
  const std::vector<uint8_t>& frames = Shared();
  for (auto _ : state) {
    size_t at = 0;
    while (at < frames.size()) {
      const size_t size = frames[at] | size_t(frames[at + 1]) << 8;
      auto message = Decode(std::span(frames).subspan(at + 2, size));
      if (!message) {
        state.SkipWithError("a frame did not decode");
        return;
      }
      benchmark::DoNotOptimize(message->Opcode());
      at += 2 + size;
    }
  }
  tarvik::bench::SetBytes(state, double(frames.size()));
  state.counters["frames_per_second"] =
      benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The time the goal allows for the same frames, as a benchmark of its own so that the target
// compares like with like.
void GoalOfFiveMillionFrames(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(double(kFrames) / kGoalPerSecond);
}

void CopyMixedFrames(benchmark::State& state) {
  const std::vector<uint8_t>& frames = Shared();
  std::vector<uint8_t> out(frames.size());
  for (auto _ : state) {
    std::memcpy(out.data(), frames.data(), frames.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  tarvik::bench::SetBytes(state, double(frames.size()));
}

BENCHMARK(DecodeMixedFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(GoalOfFiveMillionFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(CopyMixedFrames)->Unit(benchmark::kMicrosecond);

const tarvik::bench::Target kTargets[] = {
    {.name = "decoding mixed frames at 5 million a second",
     .measured = "DecodeMixedFrames",
     .baseline = "GoalOfFiveMillionFrames/manual_time",
     .goal = 1},
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
