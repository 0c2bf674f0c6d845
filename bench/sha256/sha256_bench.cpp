// SHA-256 throughput, streamed in the 64 KiB pieces in which files are read, against copying the
// same bytes: every content hash of a base, a pack and a download goes through it.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "bench/support/target.h"
#include "foundation/crypto/sha256.h"

namespace {

constexpr size_t kSize = 8 << 20;
constexpr size_t kPiece = 64 << 10;

const std::vector<std::byte>& Bytes() {
  static const std::vector<std::byte> bytes = [] {
    std::vector<std::byte> out(kSize);
    uint32_t state = 7;
    for (std::byte& b : out) {
      state = state * 1664525u + 1013904223u;
      b = std::byte(state >> 24);
    }
    return out;
  }();
  return bytes;
}

void Sha256(benchmark::State& state) {
  const std::span<const std::byte> bytes = Bytes();
  tarvik::crypto::Sha256 hasher;
  for (auto _ : state) {
    for (size_t at = 0; at < bytes.size(); at += kPiece) hasher.Update(bytes.subspan(at, kPiece));
    benchmark::DoNotOptimize(hasher.Finish());
  }
  tarvik::bench::SetBytes(state, kSize);
}

void Memcpy(benchmark::State& state) {
  const std::vector<std::byte>& bytes = Bytes();
  std::vector<std::byte> out(kSize);
  for (auto _ : state) {
    std::memcpy(out.data(), bytes.data(), kSize);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  tarvik::bench::SetBytes(state, kSize);
}

BENCHMARK(Sha256)->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);

const tarvik::bench::Target kTargets[] = {
    {.name = "sha256", .measured = "Sha256", .baseline = "Memcpy", .goal = 0.05},
};

}  // namespace

int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
