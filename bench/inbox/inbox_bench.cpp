// How fast the game folds in a full inbox: the link holds at most 1,024 messages, and the play
// screen applies them all in one frame, then ticks. The whole frame must take under 1 ms. Beside
// it, decoding the same messages from their frames, which the link has already paid for.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/support/target.h"
#include "game/clientcore/game.h"
#include "wire/protocol/codec.h"

namespace {

using namespace tarvik;
using namespace tarvik::protocol;

constexpr size_t kInbox = 1024;
constexpr double kGoalSeconds = 1e-3;
constexpr uint32_t kPlayer = 1;

clientcore::GameContent Town() {
  auto shape = std::make_shared<grid::Shape>(grid::DefaultShape());
  grid::Grid town = grid::Grid::Sized(100, 100);
  town.SetShape(shape);
  auto anim = std::make_shared<content::Anim>();
  for (int64_t g = 1; g <= 40; ++g) anim->Graphics[g] = content::Graphic{.Sheet = 1, .W = 32, .H = 32};
  anim->FXs.resize(41);
  for (int64_t fx = 1; fx <= 40; ++fx) anim->FXs[fx].Graphic = fx;
  auto systems = std::make_shared<clientcore::ParticleSystems>();
  particles::ParticleSystem sparks;
  sparks.Particles = 20;
  sparks.Graphics = {1, 2, 3};
  sparks.X1 = -16;
  sparks.X2 = 16;
  sparks.VY1 = -4;
  sparks.VY2 = -1;
  sparks.Life = {10, 30};
  sparks.Friction = 2;
  sparks.LifeCounter = 60;
  (*systems)[1] = sparks;
  clientcore::GameContent content;
  content.Maps[1] = std::make_shared<const grid::Grid>(std::move(town));
  content.Anim = anim;
  content.Particles = systems;
  return content;
}

// What a busy server sends while the player stands in a crowded town: mostly moves of 60
// characters, then looks, chat, numbers over heads, effects, sounds, statistics, ground items and
// particles.
std::vector<Message> Inbox() {
  const Look look{56, 4, 2, 12, 3, kLookCriminal, 0};
  std::vector<Message> inbox;
  uint32_t state = 7;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  std::vector<uint16_t> xs(61, 50), ys(61, 50);
  while (inbox.size() < kInbox) {
    const uint32_t id = next() % 60 + 2;
    const auto x = uint16_t(40 + next() % 20), y = uint16_t(40 + next() % 20);
    switch (next() % 20) {
      case 0:
        inbox.emplace_back(Spawn{id, "Guardia de Ullathorpe", x, y, 3, look, "<Legión>"});
        break;
      case 1:
        inbox.emplace_back(Chat{id, 0, "Ana", "¡Vendo espada larga, buen precio!"});
        break;
      case 2:
        inbox.emplace_back(CharacterLook{id, 2, look});
        break;
      case 3:
        inbox.emplace_back(Damage{id, next() % 300, 1});
        break;
      case 4:
        inbox.emplace_back(Sound{uint16_t(next() % 200), x, y});
        break;
      case 5:
        inbox.emplace_back(Effect{id, uint16_t(next() % 40 + 1), 1});
        break;
      case 6:
        inbox.emplace_back(
            Stats{{310, 320}, {90, 400}, {100, 100}, {80, 100}, {75, 100}, 12000, 3400, 5000, 18, 18, 19});
        break;
      case 7:
        inbox.emplace_back(Ground{{{x, y, 12, false, 0}, {uint16_t(x + 1), y, 9, true, 1}}});
        break;
      case 8:
        inbox.emplace_back(CharacterParticle{id, 1, 0, false});
        break;
      case 9:
        inbox.emplace_back(Notice{.Key = "unstuck_wait", .Speaker = id});
        break;
      default: {
        // A step to a neighbouring tile, as walking characters make.
        const int step = static_cast<int>(next() % 4);
        xs[id - 1] = uint16_t(xs[id - 1] + (step == 1) - (step == 3));
        ys[id - 1] = uint16_t(ys[id - 1] + (step == 2) - (step == 0));
        inbox.emplace_back(CharacterMove{id, xs[id - 1], ys[id - 1]});
        break;
      }
    }
  }
  return inbox;
}

std::unique_ptr<clientcore::Game> Entered() {
  auto game = std::make_unique<clientcore::Game>(Town());
  Schema schema;
  schema.Inventory = 30;
  schema.Spells = 30;
  game->Use(schema);
  game->Apply(EnterWorld{kPlayer});
  game->Apply(ChangeMap{.Map = 1, .Name = "Ullathorpe"});
  game->Apply(Spawn{.ID = kPlayer, .Name = "yo", .X = 50, .Y = 50, .Heading = 3});
  for (uint32_t id = 2; id <= 61; ++id)
    game->Apply(Spawn{.ID = id, .Name = "vecino", .X = 50, .Y = 50, .Heading = 3, .Look = {.Body = 56}});
  return game;
}

void ApplyFullInbox(benchmark::State& state) {
  const std::vector<Message> inbox = Inbox();
  auto game = Entered();
  for (auto _ : state) {
    for (const Message& message : inbox) game->Apply(message);
    game->Tick();
    benchmark::DoNotOptimize(game->TakeHeard());
  }
  state.counters["actors"] = double(game->Actors.All().size());
}

// The time the goal allows for one inbox, as a benchmark of its own so that the target compares
// like with like.
void GoalOfOneMillisecond(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kGoalSeconds);
}

void DecodeFullInbox(benchmark::State& state) {
  std::vector<Bytes> bodies;
  for (const Message& message : Inbox()) {
    auto body = Encode(message);
    if (!body) {
      std::fprintf(stderr, "inbox bench: %s\n", body.error().Text().c_str());
      std::exit(2);
    }
    bodies.push_back(std::move(*body));
  }
  for (auto _ : state) {
    for (const Bytes& body : bodies) benchmark::DoNotOptimize(Decode(body));
  }
}

BENCHMARK(ApplyFullInbox)->Unit(benchmark::kMicrosecond);
BENCHMARK(GoalOfOneMillisecond)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeFullInbox)->Unit(benchmark::kMicrosecond);

const bench::Target kTargets[] = {
    {.name = "a full inbox of 1,024 messages applied in under 1 ms",
     .measured = "ApplyFullInbox",
     .baseline = "GoalOfOneMillisecond/manual_time",
     .goal = 1},
};

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, kTargets); }
