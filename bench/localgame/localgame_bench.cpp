// Creating an own game from a large base beside the work it cannot avoid: copying the base
// (cp -r), hashing every byte of the copy (sha256sum) and making its first version (git add -A
// and a commit under the same ignore file). The base is made at run time: 10,000 files of 500 MB,
// 4,000 pictures of incompressible bytes (which the ignore file keeps out of git) and 6,000 text
// files of data.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>

#include "bench/support/commands.h"
#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "creator/localgame/bases.h"
#include "creator/localgame/library.h"
#include "creator/localgame/repository.h"
#include "foundation/files/file.h"
#include "model/base/listing.h"
#include "platform/os/process.h"

namespace {

namespace bench = tarvik::bench;
using tarvik::bench::Must;
using tarvik::files::Path;

constexpr int kPictures = 4000;
constexpr int kTexts = 6000;
constexpr size_t kPictureBytes = 100 * 1000;    // 400 MB of pictures
constexpr size_t kTextBytes = 16 * 1000 + 667;  // and 100 MB of text

tarvik::bench::ScratchFolder& scratch() {
  static tarvik::bench::ScratchFolder made("localgame");
  return made;
}

const Path& base() {
  static const Path folder = [] {
    const Path dir = scratch().Root() / "bases" / "grande";
    std::mt19937_64 random(7);
    std::string bytes(kPictureBytes, '\0');
    for (int i = 0; i < kPictures; ++i) {
      for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        const uint64_t word = random();
        std::memcpy(bytes.data() + at, &word, 8);
      }
      Must(tarvik::files::MakeFolders(dir / fmt::format("shared/graficos/{:02}", i % 40)));
      Must(tarvik::files::WriteInPlace(dir / fmt::format("shared/graficos/{:02}/{:05}.png", i % 40, i),
                                       bytes));
    }
    for (int i = 0; i < kTexts; ++i) {
      std::string text;
      while (text.size() < kTextBytes)
        text += fmt::format("{{\"id\": {}, \"valor\": {}, \"nombre\": \"cosa {}\"}}\n", i, random() % 100000,
                            text.size());
      text.resize(kTextBytes);
      Must(tarvik::files::MakeFolders(dir / fmt::format("shared/datos/{:02}", i % 60)));
      Must(tarvik::files::WriteInPlace(dir / fmt::format("shared/datos/{:02}/{:05}.json", i % 60, i), text));
    }
    Must(tarvik::files::MakeFolders(dir / "scripts"));
    Must(tarvik::files::WriteInPlace(dir / "scripts/main.lua", "print(\"grande\")\n"));
    Must(tarvik::files::WriteInPlace(dir / "base.toml",
                                     "id = \"grande\"\nversion = \"1.0.0\"\nname = \"Grande\"\n"
                                     "engine = \">=1.0, <2.0\"\n\n[assets]\nmode = \"bundled\"\n"));
    auto listing = tarvik::base::Scan(dir);
    Must(listing);
    Must(tarvik::base::Write(*listing, dir));
    return dir;
  }();
  return folder;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void CreateFromBase(benchmark::State& state) {
  const tarvik::localgame::Library library{.Dir = scratch().Root() / "juegos"};
  const std::vector<tarvik::localgame::Source> sources{
      {.ID = "grande", .Version = "1.0.0", .Dir = base(), .Ready = true}};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto game =
        library.Create({}, tarvik::localgame::Spec{.Name = "Grande", .From = "grande"}, sources, nullptr);
    Must(game);
    state.SetIterationTime(seconds(start));
    if (!tarvik::localgame::HasRepo(game->BaseDir())) {
      std::fprintf(stderr, "the game got no repository\n");
      std::exit(1);
    }
    Must(tarvik::files::RemoveAll(game->Dir));
  }
}

// cp -r, sha256sum of every file of the copy, git add -A and commit under the same ignore file.
void CopyHashCommit(benchmark::State& state) {
  const Path copy = scratch().Root() / "copia";
  const std::string ignore = tarvik::localgame::Gitignore();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bench::MustRun({"cp", "-r", tarvik::files::ToUtf8(base()), tarvik::files::ToUtf8(copy)});
    bench::MustRun({"sh", "-c", "find . -type f -print0 | xargs -0 sha256sum > /dev/null"}, copy);
    Must(tarvik::files::WriteInPlace(copy / ".gitignore", ignore));
    bench::Git(copy, {"init", "-q"});
    bench::Git(copy, {"add", "-A"});
    bench::Git(copy, {"commit", "-q", "-m", "x"});
    state.SetIterationTime(seconds(start));
    Must(tarvik::files::RemoveAll(copy));
  }
}

BENCHMARK(CreateFromBase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CopyHashCommit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

const tarvik::bench::Target kTargets[] = {
    {.name = "creating a game from a base of 10,000 files (500 MB)",
     .measured = "CreateFromBase/iterations:1/manual_time",
     .baseline = "CopyHashCommit/iterations:1/manual_time",
     .goal = 1 / 1.5},
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
