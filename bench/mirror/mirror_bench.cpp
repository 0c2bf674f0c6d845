// An upload with nothing changed: the mirror walks and hashes every file and sends nothing. It
// runs after every run of the assistant, so it should cost little more than hashing the files
// with the system's own tool.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "creator/agent/mirror.h"
#include "foundation/files/file.h"

namespace {

using tarvik::bench::Must;

constexpr int kFiles = 2000;
// 50,000,000 / 2,000 gives 25,000 bytes a file with no remainder, so the byte totals below are
// exact.
constexpr size_t kFileSize = 50 * 1000 * 1000 / kFiles;  // 50 MB in all

// A carrier that must never be called: nothing changed.
class Silent final : public tarvik::studio::assist::Caller {
 public:
  tarvik::Result<std::string> Call(const tarvik::tasks::StopToken&, std::string_view) override {
    // Counted before failing, so a call shows in the count even if its error goes no further.
    ++calls;
    return tarvik::Fail("nothing should be sent");
  }
  int calls = 0;
};

const tarvik::bench::ScratchFolder& scratch() {
  static const tarvik::bench::ScratchFolder folder("mirror");
  return folder;
}

// 2,000 rule files, already synchronised.
const tarvik::files::Path& mirrorFolder() {
  // Built once, on the first call; both benchmarks ask for it before their timed loops, so the
  // writing is never measured.
  static const tarvik::files::Path dir = [] {
    const tarvik::files::Path made = scratch().Root() / "espejo";
    Silent silent;
    tarvik::agent::Mirror mirror(made, silent);
    tarvik::agent::Record record;
    // The fixed seed gives the same bytes on every run, and the state carries on from file to
    // file, so contents differ.
    uint32_t state = 11;
    std::string bytes(kFileSize, ' ');
    for (int i = 0; i < kFiles; ++i) {
      for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = char('a' + (state >> 24) % 26);
      }
      const std::string path = fmt::format("rules/grupo{}/regla{}.toml", i / 100, i);
      Must(tarvik::agent::WriteFile(mirror.PathOf(path), bytes));
      // Hashed from the written file, so the write must come first.
      record[path] = tarvik::agent::HashOf(mirror.PathOf(path));
    }
    // UpUnchanged makes a new Mirror from the folder alone, so the record has to be kept there for
    // the files to count as unchanged.
    Must(mirror.Keep(record));
    return made;
  }();
  return dir;
}

void UpUnchanged(benchmark::State& state) {
  Silent silent;
  tarvik::agent::Mirror mirror(mirrorFolder(), silent);
  for (auto _ : state) {
    std::vector<tarvik::agent::Sent> sent;
    if (!mirror.Up({}, sent) || !sent.empty() || silent.calls != 0) {
      state.SkipWithError("the upload sent something");
      break;
    }
  }
  tarvik::bench::SetBytes(state, double(kFiles) * double(kFileSize));
}

void Sha256sum(benchmark::State& state) {
  // Only rules is searched, which leaves out anything else kept in the mirror's folder.
  const std::string command = fmt::format("find '{}/rules' -type f -print0 | xargs -0 sha256sum > /dev/null",
                                          tarvik::files::ToUtf8(mirrorFolder()));
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("sha256sum failed");
      break;
    }
  }
  tarvik::bench::SetBytes(state, double(kFiles) * double(kFileSize));
}

// Wall time, because sha256sum works in child processes whose CPU time is not this process's. It
// also adds the "/real_time" that the target's names need.
BENCHMARK(Sha256sum)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(UpUnchanged)->UseRealTime()->Unit(benchmark::kMillisecond);

// The goal is a ratio of speeds: if sha256sum takes 30 ms, the upload may take 45 ms.
const tarvik::bench::Target kTargets[] = {
    {.name = "mirror up, nothing changed",
     .measured = "UpUnchanged/real_time",
     .baseline = "Sha256sum/real_time",
     .goal = 1 / 1.5},
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
