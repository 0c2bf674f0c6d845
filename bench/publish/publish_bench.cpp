// Publishing one changed file of a cloned game to its outside origin (a bare repository over
// file://) beside the git work it cannot avoid: a fetch from the origin and a push of the change.
// The base is made at run time: 600 text files of 4 KB with their listing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/commands.h"
#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "creator/localgame/library.h"
#include "creator/localgame/publish.h"
#include "foundation/files/file.h"
#include "model/base/listing.h"
#include "platform/os/process.h"

namespace {

namespace bench = tarvik::bench;
using tarvik::bench::Must;
using tarvik::files::Path;

constexpr int kFiles = 600;
constexpr size_t kFileBytes = 4096;

// Made at first use and kept until the program ends, so the origin, the library's games and the
// plain clone all lie under one root.
tarvik::bench::ScratchFolder& scratch() {
  static tarvik::bench::ScratchFolder made("publish");
  return made;
}

// The origin: a bare repository holding one version of the base.
const std::string& origin() {
  // Runs once, however often the address is asked for. Both benchmarks therefore push to the same
  // bare repository, and each finds the other's commits there.
  static const std::string address = [] {
    const Path dir = scratch().Root() / "arriba";
    for (int i = 0; i < kFiles; ++i) {
      std::string text;
      while (text.size() < kFileBytes) text += fmt::format("{{\"id\": {}, \"n\": {}}}\n", i, text.size());
      // The loop adds whole lines, the second of file 0 being id 0 with n 18, and stops past the
      // limit. The cut then makes each file exactly 4,096 bytes, possibly in the middle of a line.
      text.resize(kFileBytes);
      Must(tarvik::files::MakeFolders(dir / fmt::format("shared/datos/{:02}", i % 20)));
      Must(tarvik::files::WriteInPlace(dir / fmt::format("shared/datos/{:02}/{:04}.json", i % 20, i), text));
    }
    Must(tarvik::files::MakeFolders(dir / "scripts"));
    Must(tarvik::files::WriteInPlace(dir / "scripts/main.lua", "print(0)\n"));
    Must(tarvik::files::WriteInPlace(dir / "base.toml",
                                     "id = \"mundo\"\nversion = \"1.0.0\"\nname = \"Mundo\"\n"
                                     "engine = \">=1.0, <2.0\"\n\n[assets]\nmode = \"bundled\"\n"));
    // The scan has to follow the last file written and come before the commit, so that the listing
    // covers the whole base and is part of the first version.
    auto listing = tarvik::base::Scan(dir);
    Must(listing);
    Must(tarvik::base::Write(*listing, dir));
    const Path bare = scratch().Root() / "origen.git";
    bench::Git(scratch().Root(), {"init", "-q", "--bare", "-b", "main", tarvik::files::ToUtf8(bare)});
    bench::Git(dir, {"init", "-q", "-b", "main"});
    bench::Git(dir, {"add", "-A"});
    bench::Git(dir, {"commit", "-q", "-m", "primera"});
    const std::string url = "file://" + tarvik::files::ToUtf8(bare);
    bench::Git(dir, {"push", "-q", url, "main"});
    return url;
  }();
  return address;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void PublishOneChange(benchmark::State& state) {
  const tarvik::localgame::Library library{.Dir = scratch().Root() / "juegos"};
  // Static, so a further call of this function goes on with the same clone instead of opening the
  // game again. Opening is never timed.
  static const Path base = [&] {
    auto game = library.OpenRepo({}, origin(), nullptr);
    Must(game);
    return game->BaseDir();
  }();
  int round = 0;
  for (auto _ : state) {
    // The origin starts with print(0) and the rounds count from 1, so every write differs from the
    // text before it and there is a change to publish. The write stays outside the clock.
    Must(tarvik::files::WriteInPlace(base / "scripts/main.lua", fmt::format("print({})\n", ++round)));
    const auto start = std::chrono::steady_clock::now();
    Must(tarvik::localgame::UploadOrigin({}, base, "b", "b@b.invalid", nullptr, ""));
    state.SetIterationTime(seconds(start));
  }
}

// git fetch and git push of one changed file from a plain clone (the commit is not timed).
void FetchAndPush(benchmark::State& state) {
  const Path clone = scratch().Root() / "clon";
  if (!tarvik::files::Exists(clone))
    bench::Git(scratch().Root(), {"clone", "-q", origin(), tarvik::files::ToUtf8(clone)});
  // The other benchmark may have pushed since this clone was made. Without catching up first, the
  // pushes below would be refused as not fast-forward.
  bench::Git(clone, {"pull", "-q", "--rebase", "origin", "main"});
  int round = 0;
  for (auto _ : state) {
    // A different file from the one PublishOneChange edits, so the rebase above meets no conflict.
    // The growing number also matters: git commit fails when nothing has changed.
    Must(tarvik::files::WriteInPlace(clone / "shared/datos/00/0000.json", fmt::format("{}\n", ++round)));
    bench::Git(clone, {"commit", "-q", "-am", "cambio"});
    const auto start = std::chrono::steady_clock::now();
    bench::Git(clone, {"fetch", "-q", "origin", "main"});
    bench::Git(clone, {"push", "-q", "origin", "HEAD:refs/heads/main"});
    state.SetIterationTime(seconds(start));
  }
}

BENCHMARK(PublishOneChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(FetchAndPush)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The names must match the registered ones with their suffixes: changing Iterations(20) above
// means changing both strings here.
const tarvik::bench::Target kTargets[] = {
    {.name = "publishing one changed file to the file:// origin",
     .measured = "PublishOneChange/iterations:20/manual_time",
     .baseline = "FetchAndPush/iterations:20/manual_time",
     .goal = 1.0 / 3},
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
