// Inflating text-like data through archive's bounded reader, against zlib's own one-call
// uncompress of the same stream (the price of the bounds and the streaming must stay small), and
// against copying the same bytes (what any unpacking costs at the least).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/target.h"
#include "foundation/archive/deflate.h"

namespace {

constexpr size_t kSize = 8 << 20;

// Words drawn from a small vocabulary by a fixed generator: deflates to about a third, like the
// scripts and records that fill real archives.
std::string Sample() {
  constexpr std::string_view kWords[] = {"local ", "function ", "return ", "end\n", "tile", "map ",
                                         "= ",     "{ ",        "}, ",     "x",     "y",    "42",
                                         "-- ",    "sprite",    "layer ",  "\t"};
  std::string out;
  out.reserve(kSize);
  uint32_t state = 12345;
  while (out.size() < kSize) {
    state = state * 1664525u + 1013904223u;
    out += kWords[(state >> 24) % std::size(kWords)];
  }
  out.resize(kSize);
  return out;
}

struct Data {
  std::string plain = Sample();
  std::string packed = Pack(plain);

  static std::string Pack(const std::string& plain) {
    auto packed = tarvik::archive::Deflate(plain, tarvik::archive::Wrapping::kZlib);
    if (!packed) {
      std::fprintf(stderr, "inflate bench: %s\n", packed.error().Text().c_str());
      std::exit(2);
    }
    return *std::move(packed);
  }
};

const Data& Shared() {
  static const Data data;
  return data;
}

void Inflate(benchmark::State& state) {
  const Data& data = Shared();
  for (auto _ : state) {
    auto out = tarvik::archive::Inflate(data.packed, tarvik::archive::Wrapping::kZlib, kSize);
    if (!out || out->size() != kSize) {
      state.SkipWithError("Inflate failed");
      break;
    }
    benchmark::DoNotOptimize(out->data());
  }
  tarvik::bench::SetBytes(state, kSize);
}

void ZlibUncompress(benchmark::State& state) {
  const Data& data = Shared();
  for (auto _ : state) {
    std::string out(kSize, '\0');  // allocated each time, as Inflate must
    uLongf size = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(data.packed.data()), data.packed.size()) != Z_OK ||
        size != kSize) {
      state.SkipWithError("uncompress failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  tarvik::bench::SetBytes(state, kSize);
}

void Memcpy(benchmark::State& state) {
  const Data& data = Shared();
  std::vector<char> out(kSize);
  for (auto _ : state) {
    std::memcpy(out.data(), data.plain.data(), kSize);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  tarvik::bench::SetBytes(state, kSize);
}

BENCHMARK(Inflate)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);

const tarvik::bench::Target kTargets[] = {
    {.name = "inflate", .measured = "Inflate", .baseline = "ZlibUncompress", .goal = 0.8},
    {.name = "inflate-floor", .measured = "Inflate", .baseline = "Memcpy", .goal = 0.02},
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
