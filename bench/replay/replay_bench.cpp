// Watching a recording: seeking into a block that is not cached until the client has applied the
// snapshot, against zlib inflating that block alone; one minute served at speed 64 through the
// pipe and applied by the client, against decoding the same frames alone; and the recorded world
// of 200 characters brought forward one frame at speed 8 with every game ticked, against applying
// the same deliveries to one game. The recording, an hour of 200 bots on one map, is written by
// the sample's recorder when the program starts.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/target.h"
#include "foundation/archive/deflate.h"
#include "game/clientcore/game.h"
#include "game/clientcore/link.h"
#include "game/playback/server.h"
#include "game/playback/world.h"
#include "game/recording/recording.h"
#include "platform/net/pipe.h"
#include "sample/recorder.h"
#include "wire/protocol/extensions.h"

namespace {

using namespace tarvik;
using namespace std::chrono_literals;
using recording::Span;

constexpr int64_t kHour = 3'600'000;
constexpr int64_t kBlock = 30'000;

// Where each block's compressed bytes lie in the file, for the baseline that inflates them.
struct Packed {
  int64_t start = 0;
  std::string_view data;
  size_t plain = 0;
};

uint64_t varint(std::string_view bytes, size_t& at) {
  uint64_t v = 0;
  for (int shift = 0; at < bytes.size(); shift += 7) {
    const auto b = uint8_t(bytes[at++]);
    v |= uint64_t(b & 0x7f) << shift;
    if (!(b & 0x80)) break;
  }
  return v;
}

struct Data {
  grid::Grid map = grid::Grid::Sized(100, 100);
  std::string bytes;
  std::shared_ptr<recording::Recording> rec;
  std::vector<Packed> blocks;

  Data() {
    const auto begun = std::chrono::steady_clock::now();
    sample::BotsPlan plan{.Maps = {{1, "Campo", 1, &map}},
                          .Bots = 200,
                          .Millis = kHour,
                          .BlockMillis = kBlock,
                          .StepMillis = 1000};
    auto written = sample::RecordBots(plan);
    if (!written) fail(written.error().Text());
    bytes = std::move(*written);
    auto read = recording::Recording::FromBytes(bytes);
    if (!read) fail(read.error().Text());
    rec = *read;
    size_t at = 6;
    at += size_t(varint(bytes, at));
    while (at < bytes.size() && bytes[at] == 'B') {
      ++at;
      Packed p;
      p.start = int64_t(varint(bytes, at));
      (void)varint(bytes, at);
      const size_t size = size_t(varint(bytes, at));
      p.data = std::string_view(bytes).substr(at, size);
      p.plain = archive::Inflate(p.data, archive::Wrapping::kRaw, recording::kBlockCap).value_or("").size();
      blocks.push_back(p);
      at += size;
    }
    std::fprintf(stderr, "replay bench: an hour of 200 bots, %zu bytes in %zu blocks, written in %.1f s\n",
                 bytes.size(), blocks.size(),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
  }
  [[noreturn]] static void fail(const std::string& why) {
    std::fprintf(stderr, "replay bench: %s\n", why.c_str());
    std::exit(2);
  }
};

const Data& Shared() {
  static const Data data;
  return data;
}

clientcore::GameContent content(const Data& data) {
  clientcore::GameContent c;
  c.Maps[1] = std::make_shared<const grid::Grid>(data.map);
  c.Anim = std::make_shared<content::Anim>();
  c.Particles = std::make_shared<clientcore::ParticleSystems>();
  c.Effects = std::make_shared<clientcore::MapEffectsByMap>();
  return c;
}

// The block that the i-th seek goes to: far from the last few, so never in the cache.
size_t seekBlock(size_t i, size_t blocks) { return (i * 37 + 5) % blocks; }

double processSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A playback as the program runs one: the server on one end of the pipe, a client game on the other.
struct Watching {
  clientcore::Game game;
  std::unique_ptr<clientcore::Link> link;
  std::thread serving;

  Watching(const Data& data, Span at) : game(content(data)) {
    auto [client, server] = net::Pipe(playback::kPipeCapacity);
    serving = std::thread([&data, at, server = std::move(server)]() mutable {
      (void)playback::Serve(std::move(server), data.rec, "", at);
    });
    auto opened = clientcore::Link::Resume(std::move(client), game);
    if (!opened) Data::fail(opened.error().Text());
    link = std::move(*opened);
  }
  ~Watching() {
    link->Close();
    serving.join();
  }
  void say(protocol::MessageRef command) {
    if (!link->Send(command)) Data::fail("a command could not be sent");
  }
  // Applies what came in until the status says so.
  template <class Done>
  void until(Done done) {
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (!(game.Watch.Playback && done(*game.Watch.Playback))) {
      if (!link->Drain(game) || std::chrono::steady_clock::now() > limit) Data::fail("the playback stopped");
      std::this_thread::yield();
    }
  }
};

void Seek(benchmark::State& state) {
  const Data& data = Shared();
  Watching w(data, Span(0));
  w.say(protocol::PlaybackPause(false));
  w.until([](const protocol::Playback& p) { return p.Paused; });
  size_t i = 0;
  for (auto _ : state) {
    const Span target = recording::FromMillis(data.blocks[seekBlock(i++, data.blocks.size())].start + 1500);
    w.say(protocol::PlaybackGo(target));
    w.until([&](const protocol::Playback& p) { return p.At == target; });
  }
}

void InflateBlock(benchmark::State& state) {
  const Data& data = Shared();
  size_t i = 0;
  for (auto _ : state) {
    const Packed& p = data.blocks[seekBlock(i++, data.blocks.size())];
    std::string out(p.plain, '\0');
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p.data.data()));
    z.avail_in = uInt(p.data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
}

// One minute of recording at speed 64: the process's CPU time (server, pipe, client) while it plays.
void Speed64(benchmark::State& state) {
  const Data& data = Shared();
  int64_t minute = 5;
  for (auto _ : state) {
    const Span from = std::chrono::minutes(minute++);
    Watching w(data, from);
    w.say(protocol::PlaybackSpeed(64));
    w.until([](const protocol::Playback& p) { return p.Speed == 64; });
    const Span begun = w.game.Watch.Playback->At;
    const double cpu = processSeconds();
    w.until([&](const protocol::Playback& p) {
      std::this_thread::sleep_for(16ms);  // a frame loop's pace, not a spin
      return p.At >= begun + 60s;
    });
    state.SetIterationTime(processSeconds() - cpu);
  }
}

void Decode64(benchmark::State& state) {
  const Data& data = Shared();
  const auto events = data.rec->Events(data.rec->Cast(std::chrono::minutes(5)).front().ID,
                                       std::chrono::minutes(5), std::chrono::minutes(6));
  for (auto _ : state)
    for (const auto& e : events) benchmark::DoNotOptimize(protocol::Decode(e.Data.Span()));
  state.counters["messages"] = double(events.size());
}

constexpr Span kTick8 = Span(int64_t{8} * 1'000'000'000 / 60);

void WorldTick8(benchmark::State& state) {
  const Data& data = Shared();
  playback::RecordedWorld world(data.rec, [&] { return std::make_unique<clientcore::Game>(content(data)); });
  Span at = std::chrono::minutes(10);
  world.Sync(at);
  for (auto _ : state) {
    at += kTick8;
    world.Sync(at);
    world.Tick(1);
    if (at > std::chrono::minutes(50)) {
      state.PauseTiming();
      at = std::chrono::minutes(10);
      world.Sync(at);
      state.ResumeTiming();
    }
  }
  state.counters["games"] = double(world.Ids().size());
  size_t actors = 0;
  for (auto* g : world.Games()) actors += g->Actors.All().size();
  state.counters["actors"] = double(actors) / double(std::max<size_t>(1, world.Ids().size()));
}

void OneGame8(benchmark::State& state) {
  const Data& data = Shared();
  clientcore::Game game(content(data));
  Span at = std::chrono::minutes(10);
  size_t deliveries = 0, ticks = 0;
  for (auto _ : state) {
    const auto sent = data.rec->Sent(at, at + kTick8);
    for (const auto& d : sent) playback::Apply(game, d.Data.Span());
    deliveries += sent.size();
    ++ticks;
    at += kTick8;
    if (at > std::chrono::minutes(50)) at = std::chrono::minutes(10);
  }
  state.counters["deliveries"] = double(deliveries) / double(ticks);
}

BENCHMARK(Seek)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(InflateBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(Speed64)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(Decode64)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorldTick8)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneGame8)->Unit(benchmark::kMicrosecond);

// The goals are the times; the ratios only show what each figure is made of.
const bench::Target kTargets[] = {
    {.name = "replay-seek",
     .measured = "Seek/iterations:40/real_time",
     .baseline = "InflateBlock",
     .goal = 0,
     .within = 0.100},
    {.name = "replay-speed64",
     .measured = "Speed64/iterations:3/manual_time",
     .baseline = "Decode64",
     .goal = 0,
     .within = 0.094},
    {.name = "replay-world8", .measured = "WorldTick8", .baseline = "OneGame8", .goal = 0, .within = 0.0005},
};

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, kTargets); }
