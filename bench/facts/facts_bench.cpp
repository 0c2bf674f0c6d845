// What the own-games tab reads of 20 games of 500 media files each, a second time (the media's
// hashes are known from the first), beside the git commands that reading runs, alone. The second
// pass must hash nothing: it may read no more than a sliver of the media's bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>

#include "bench/support/commands.h"
#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "creator/localgame/bases.h"
#include "creator/localgame/git.h"
#include "creator/localgame/repository.h"
#include "foundation/files/file.h"
#include "platform/os/process.h"

namespace {

namespace bench = tarvik::bench;
using tarvik::bench::Must;
using tarvik::files::Path;

constexpr int kGames = 20;
constexpr int kMedia = 500;
constexpr size_t kMediaBytes = 8 * 1024;

tarvik::bench::ScratchFolder& scratch() {
  static tarvik::bench::ScratchFolder made("facts");
  return made;
}

// The library with its games, each a repository with one version and its media beside it.
const tarvik::localgame::Library& library() {
  static const tarvik::localgame::Library made = [] {
    tarvik::localgame::Library lib{.Dir = scratch().Root() / "juegos"};
    std::mt19937_64 random(5);
    std::string bytes(kMediaBytes, '\0');
    for (int g = 0; g < kGames; ++g) {
      tarvik::localgame::Game game{.ID = fmt::format("juego-{:02}", g),
                                   .Name = fmt::format("Juego {}", g),
                                   .From = "vacio",
                                   .World = "ferrow",
                                   .Version = "1.0.0"};
      game.Dir = lib.Dir / game.ID;
      const Path base = game.BaseDir();
      Must(tarvik::files::MakeFolders(base / "scripts"));
      Must(tarvik::files::WriteInPlace(base / "scripts/main.lua", "print(1)\n"));
      for (int m = 0; m < kMedia; ++m) {
        for (char& c : bytes) c = char(random());
        const Path file = base / fmt::format("graficos/{:02}/{:03}.png", m % 20, m);
        Must(tarvik::files::MakeFolders(file.parent_path()));
        Must(tarvik::files::WriteInPlace(file, bytes));
      }
      Must(tarvik::files::WriteInPlace(base / ".gitignore", "graficos/\n"));
      bench::Git(base, {"init", "-q", "-b", "main"});
      bench::Git(base, {"add", "-A"});
      bench::Git(base, {"commit", "-q", "-m", "primera"});
      Must(tarvik::localgame::Save(game));
    }
    // The first look hashes every media file once.
    for (int g = 0; g < kGames; ++g) Must(lib.Facts({}, fmt::format("juego-{:02}", g), {}));
    return lib;
  }();
  return made;
}

// Bytes this process has read through system calls so far.
int64_t bytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void FactsAgain(benchmark::State& state) {
  const tarvik::localgame::Library& lib = library();
  for (auto _ : state) {
    const int64_t before = bytesRead();
    const auto start = std::chrono::steady_clock::now();
    for (int g = 0; g < kGames; ++g) {
      auto facts = lib.Facts({}, fmt::format("juego-{:02}", g), {});
      Must(facts);
      if (facts->Own.size() != size_t(kMedia)) {
        std::fprintf(stderr, "game %d: %zu own media, not %d\n", g, facts->Own.size(), kMedia);
        std::exit(1);
      }
    }
    state.SetIterationTime(seconds(start));
    const int64_t read = bytesRead() - before;
    state.counters["read_bytes"] = double(read);
    // A hashed file reads all of its bytes: reading one game's media would already pass this.
    if (read >= int64_t(kMedia * kMediaBytes)) {
      std::fprintf(stderr, "the second pass read %lld bytes: it hashed media again\n", (long long)read);
      std::exit(1);
    }
  }
}

// The two commands the facts run for each game: its origin, then its upload remote.
void GitAlone(benchmark::State& state) {
  const tarvik::localgame::Library& lib = library();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int g = 0; g < kGames; ++g) {
      const tarvik::localgame::Git run{.Dir = lib.Dir / fmt::format("juego-{:02}", g) / "base"};
      (void)run.Run({}, {"remote", "get-url", "origin"});
      (void)run.Run({}, {"remote", "get-url", "tarvik"});
    }
    state.SetIterationTime(seconds(start));
  }
}

BENCHMARK(FactsAgain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(GitAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

const tarvik::bench::Target kTargets[] = {
    {.name = "facts of 20 games of 500 media files, second pass",
     .measured = "FactsAgain/iterations:5/manual_time",
     .baseline = "GitAlone/iterations:5/manual_time",
     .goal = 1 / 1.5},
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
