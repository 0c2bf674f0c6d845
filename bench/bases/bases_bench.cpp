// Scanning and hashing a base folder against the system's own SHA-256 tool over the same files,
// and opening a large base and composing its shared content against the half second that a
// game's start may spend on it. The data is made at run time in a temporary folder.
//
// TARVIK_BENCH_SCAN_MB sets the total size of the scanned files (500 by default); the file count
// stays 10,000.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "foundation/files/file.h"
#include "model/base/base.h"
#include "model/base/listing.h"
#include "model/grid/map_file.h"
#include "model/stack/compose.h"
#include "model/stack/stack.h"

namespace {

using tarvik::files::Path;

// The target names at the end spell these counts out as text, so change both together.
constexpr int kScanFiles = 10000;
constexpr int kMaps = 300;
constexpr int kGraphics = 40000;

tarvik::bench::ScratchFolder& scratch() {
  static tarvik::bench::ScratchFolder made("bases");
  return made;
}

using tarvik::bench::Must;

// Text that atoll cannot read counts as 0, so it falls back to 500 just as an unset, zero or
// negative setting does.
int64_t scanMegabytes() {
  const char* setting = std::getenv("TARVIK_BENCH_SCAN_MB");
  return setting != nullptr && std::atoll(setting) > 0 ? std::atoll(setting) : 500;
}

// 10,000 files in 100 folders, of sizes spread around the mean, filled with varied bytes.
struct ScanSet {
  Path dir;
  int64_t bytes = 0;
};

// Built on the first call and kept for the whole run, so ScanAndHash and OpensslDgst read the same
// files.
const ScanSet& scanSet() {
  static const ScanSet set = [] {
    ScanSet made{scratch().Root() / "scan"};
    // Megabytes are decimal: 500 MB over 10,000 files is a mean of 50,000 bytes.
    const int64_t mean = scanMegabytes() * 1000 * 1000 / kScanFiles;
    // Twice the mean leaves room for the slices cut below: at the default, the longest is 75,000
    // bytes from offset 96 at most, within 100,000.
    std::string block(size_t(2 * mean), '\0');
    uint64_t state = 88172645463325252ull;
    // A xorshift generator with a fixed start, so each run writes the same bytes.
    for (char& c : block) state ^= state << 13, state ^= state >> 7, state ^= state << 17, c = char(state);
    for (int i = 0; i < kScanFiles; ++i) {
      // Sizes run from half the mean to one and a half times it. With a mean of 50,000, file 0 has
      // 25,000 bytes, file 1 has 32,919, and file 7 wraps round to 30,432.
      const int64_t size = mean / 2 + (int64_t(i) * 7919) % (mean + 1);
      const Path file = made.dir / fmt::format("d{:02}", i % 100) / fmt::format("f{:05}.bin", i);
      Must(tarvik::files::MakeFolders(file.parent_path()));
      // The shifting start, i % 97, keeps neighbouring files from beginning with the same bytes.
      Must(tarvik::files::WriteInPlace(file, std::string_view(block).substr(size_t(i % 97), size_t(size))));
      made.bytes += size;
    }
    return made;
  }();
  return set;
}

void ScanAndHash(benchmark::State& state) {
  const ScanSet& set = scanSet();
  for (auto _ : state) {
    auto listing = tarvik::base::Scan(set.dir);
    // A listing that misses files would make the scan look faster than it is, so the count is
    // checked on each pass. SkipWithError does not leave the loop by itself, hence the break.
    if (!listing || listing->size() != size_t(kScanFiles)) {
      state.SkipWithError("the scan failed");
      break;
    }
    benchmark::DoNotOptimize(listing->begin()->second.SHA256.data());
  }
  tarvik::bench::SetBytes(state, double(set.bytes));
}

void OpensslDgst(benchmark::State& state) {
  const ScanSet& set = scanSet();
  // NUL-separated names pass through xargs unchanged, and xargs may split them over several
  // openssl runs. The shell returns xargs' status, which is not zero if one of those runs fails.
  const std::string command =
      fmt::format("find '{}' -type f -print0 | xargs -0 openssl dgst -sha256 > /dev/null",
                  tarvik::files::ToUtf8(set.dir));
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("openssl dgst failed");
      break;
    }
  }
  tarvik::bench::SetBytes(state, double(set.bytes));
}

// A base of 300 classic maps and 40,000 graphics, its listing written as a build would.
const Path& largeBase() {
  static const Path dir = [] {
    const Path made = scratch().Root() / "large";
    std::string anim = "{\"graphics\": {";
    for (int g = 1; g <= kGraphics; ++g) {
      // Graphics lie 256 to a sheet, in 16 columns and 16 rows of 32 pixels: number 300 is on
      // sheet 2 at x = 384, y = 64.
      anim += fmt::format("{}\"{}\": {{\"sheet\": {}, \"x\": {}, \"y\": {}, \"w\": 32, \"h\": 32}}",
                          g == 1 ? "" : ", ", g, 1 + g / 256, (g % 16) * 32, (g / 16 % 16) * 32);
    }
    anim += "}}";
    Must(tarvik::files::MakeFolders(made / "shared/maps"));
    Must(tarvik::files::WriteInPlace(made / "shared/anim.json", anim));
    tarvik::grid::Grid grid = tarvik::grid::Grid::Sized(100, 100);
    for (int64_t y = 1; y <= 100; ++y) {
      for (int64_t x = 1; x <= 100; ++x) {
        tarvik::grid::Tile tile;
        // Values stay within 1..400, inside the range of graphic numbers written above; tile (1,
        // 1) gets 49.
        tile.Layers[0] = uint32_t(1 + (x * 31 + y * 17) % 400);
        grid.Set(x, y, tile);
      }
    }
    // Encoded once: the map files differ in name, not in content.
    const std::string map = tarvik::grid::EncodeGrid(grid);
    for (int m = 1; m <= kMaps; ++m)
      Must(tarvik::files::WriteInPlace(made / fmt::format("shared/maps/{}.map", m), map));
    Must(tarvik::files::WriteInPlace(
        made / "base.toml",
        "id = \"large\"\nversion = \"1.0.0\"\nengine = \">=1.0\"\nname = \"Large\"\n"
        "[assets]\nmode = \"bundled\"\n"));
    // The scan comes after all the other writes, because a file added later would be missing from
    // the listing.
    auto listing = tarvik::base::Scan(made);
    Must(listing);
    Must(tarvik::base::Write(*listing, made));
    return made;
  }();
  return dir;
}

void OpenAndCompose(benchmark::State& state) {
  const std::string dir = tarvik::files::ToUtf8(largeBase());
  for (auto _ : state) {
    auto base = tarvik::base::Open(dir, "/bench");
    // Each step runs on the success of the one before and otherwise hands its error on, so the
    // single check below reports the first failure.
    auto stack = base ? tarvik::stack::Open(std::move(*base), {})
                      : tarvik::Result<tarvik::stack::Stack>(tarvik::Fail(base.error()));
    auto shared = stack ? tarvik::stack::ComposeShared(*stack)
                        : tarvik::Result<tarvik::content::Shared>(tarvik::Fail(stack.error()));
    // Both counts are checked so that a base loaded in part cannot pass for a fast one.
    if (!shared || shared->Maps.size() != size_t(kMaps) ||
        shared->Animations.Graphics.size() != size_t(kGraphics)) {
      state.SkipWithError(shared ? "wrong content" : shared.error().Text().c_str());
      break;
    }
    benchmark::DoNotOptimize(shared->Maps.begin()->second.Tiles().data());
  }
}

// The two halves of the above, to show where the time goes.
void OpenOnly(benchmark::State& state) {
  const std::string dir = tarvik::files::ToUtf8(largeBase());
  for (auto _ : state) benchmark::DoNotOptimize(tarvik::base::Open(dir, "/bench").has_value());
}

// Reads the content straight from the folder, with no base opened and no stack built.
void LoadSharedOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tarvik::content::LoadShared(largeBase()).has_value());
}

// Does no work: it reports a fixed 0.5 s per pass, which turns a time budget into a baseline that
// a target can name. It depends on UseManualTime in its registration.
void HalfASecond(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.5);
}

// Wall time is needed for the comparison with openssl, whose work happens in child processes that
// this process's CPU time leaves out. It also adds the "/real_time" ending to the names that
// kTargets looks up.
BENCHMARK(ScanAndHash)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OpensslDgst)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndCompose)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OpenOnly)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LoadSharedOnly)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HalfASecond)->UseManualTime()->Unit(benchmark::kMillisecond);

const tarvik::bench::Target kTargets[] = {
    {.name = "scanning and hashing 10,000 files",
     .measured = "ScanAndHash/real_time",
     .baseline = "OpensslDgst/real_time",
     .goal = 1},
    {.name = "opening a base of 300 maps and 40,000 graphics and composing its content",
     .measured = "OpenAndCompose/real_time",
     .baseline = "HalfASecond/manual_time",
     .goal = 1},
};

}  // namespace

// Both data sets are made here, before the benchmarks run, so that their long building falls
// outside the timings.
int main(int argc, char** argv) {
  std::printf("scan set: %d files, %lld MB (TARVIK_BENCH_SCAN_MB)\n", kScanFiles,
              static_cast<long long>(scanSet().bytes / 1000 / 1000));
  std::printf("large base: %d maps, %d graphics\n", kMaps, kGraphics);
  largeBase();
  return tarvik::bench::RunBenchmarks(argc, argv, kTargets);
}
