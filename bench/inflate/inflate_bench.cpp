// How fast zlib inflates text-like data, against copying the same bytes: the floor under every
// archive and download the client unpacks.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "bench/support/target.h"

namespace {

constexpr size_t kSize = 8 << 20;

// Words drawn from a small vocabulary by a fixed generator: deflates to about a third, like the
// scripts and records that fill real archives.
std::vector<unsigned char> Sample() {
  constexpr std::string_view kWords[] = {"local ", "function ", "return ", "end\n", "tile", "map ",
                                         "= ",     "{ ",        "}, ",     "x",     "y",    "42",
                                         "-- ",    "sprite",    "layer ",  "\t"};
  std::vector<unsigned char> out;
  out.reserve(kSize);
  uint32_t state = 12345;
  while (out.size() < kSize) {
    state = state * 1664525u + 1013904223u;
    const std::string_view word = kWords[(state >> 24) % std::size(kWords)];
    out.insert(out.end(), word.begin(), word.end());
  }
  out.resize(kSize);
  return out;
}

struct Data {
  std::vector<unsigned char> plain = Sample();
  std::vector<unsigned char> packed = Deflate(plain);

  static std::vector<unsigned char> Deflate(const std::vector<unsigned char>& plain) {
    uLongf size = compressBound(plain.size());
    std::vector<unsigned char> packed(size);
    if (compress2(packed.data(), &size, plain.data(), plain.size(), Z_DEFAULT_COMPRESSION) != Z_OK) {
      std::fprintf(stderr, "inflate bench: compress2 failed\n");
      std::exit(2);
    }
    packed.resize(size);
    return packed;
  }
};

const Data& Shared() {
  static const Data data;
  return data;
}

void Inflate(benchmark::State& state) {
  const Data& data = Shared();
  std::vector<unsigned char> out(kSize);
  for (auto _ : state) {
    uLongf size = out.size();
    if (uncompress(out.data(), &size, data.packed.data(), data.packed.size()) != Z_OK || size != kSize) {
      state.SkipWithError("uncompress failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  tarvik::bench::SetBytes(state, kSize);
}

void Memcpy(benchmark::State& state) {
  const Data& data = Shared();
  std::vector<unsigned char> out(kSize);
  for (auto _ : state) {
    std::memcpy(out.data(), data.plain.data(), kSize);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  tarvik::bench::SetBytes(state, kSize);
}

BENCHMARK(Inflate)->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);

const tarvik::bench::Target kTargets[] = {
    {.name = "inflate", .measured = "Inflate", .baseline = "Memcpy", .goal = 0.02},
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
