// Loading a large map file against inflating its bytes alone: the reader's own work (checking,
// decoding records into tiles, growing the grid) must stay within the time zlib takes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/target.h"
#include "model/grid/map_file.h"

namespace {

using tarvik::grid::Grid;
using tarvik::grid::Tile;

constexpr int64_t kSide = 1000;
constexpr size_t kP4Header = 13;
constexpr size_t kRecordBytes = 2 + 4 * 2;

// Ground in patches of a few graphics, scattered objects, blocked rocks and an odd roof: a map
// that deflates about as well as a drawn one.
Grid SampleMap() {
  Grid grid = Grid::Sized(kSide, kSide);
  uint32_t state = 2024;
  for (int64_t y = 1; y <= kSide; ++y) {
    for (int64_t x = 1; x <= kSide; ++x) {
      state = state * 1664525u + 1013904223u;
      Tile tile;
      tile.Layers[0] = 1000 + uint32_t((x / 24 + y / 17) % 6) * 4 + (state >> 30);
      if ((state >> 20 & 31) == 0) tile.Layers[2] = 3000 + (state >> 8 & 63);
      if ((state >> 12 & 63) == 0) tile.Blocked = true;
      if (x % 100 < 8 && y % 100 < 6) tile.Layers[3] = 5000 + uint32_t(x % 100), tile.Trigger = 1;
      grid.Set(x, y, tile);
    }
  }
  return grid;
}

const std::string& File() {
  static const std::string file = tarvik::grid::EncodeGrid(SampleMap());
  return file;
}

void ReadP4(benchmark::State& state) {
  const std::string& file = File();
  for (auto _ : state) {
    auto grid = tarvik::grid::ReadGrid(file, nullptr);
    if (!grid || grid->TileCount() != size_t(kSide * kSide)) {
      state.SkipWithError("the map did not read");
      break;
    }
    benchmark::DoNotOptimize(grid->Tiles().data());
  }
}

void InflateOnly(benchmark::State& state) {
  const std::string& file = File();
  std::vector<unsigned char> out(size_t(kSide * kSide) * kRecordBytes);
  for (auto _ : state) {
    uLongf size = out.size();
    const auto* packed = reinterpret_cast<const Bytef*>(file.data()) + kP4Header;
    if (uncompress(out.data(), &size, packed, uLong(file.size() - kP4Header)) != Z_OK || size != out.size()) {
      state.SkipWithError("uncompress failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(ReadP4)->Unit(benchmark::kMillisecond);
BENCHMARK(InflateOnly)->Unit(benchmark::kMillisecond);

// Within twice the time: at least half the speed.
const tarvik::bench::Target kTargets[] = {
    {.name = "p4 map 1000x1000", .measured = "ReadP4", .baseline = "InflateOnly", .goal = 0.5},
};

}  // namespace

int main(int argc, char** argv) {
  std::printf("map file: %zu bytes for %lld tiles\n", File().size(), static_cast<long long>(kSide) * kSide);
  return tarvik::bench::RunBenchmarks(argc, argv, kTargets);
}
