// A self-update of a 40 MB program through its gzip form, served by the stand-in update server
// over loopback: counted, inflated, hashed and written beside the program. Its baseline is the
// bare download and inflate of the same bytes through the same client, nothing checked or kept.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "foundation/archive/deflate.h"
#include "online/selfupdate/download.h"
#include "platform/http/client.h"
#include "sample/artifacts/store.h"

namespace {

using namespace tarvik;

// Both benchmarks draw on one Served, so they work from the same generated program and the same
// published gzip. Served starts the server, publishes the program and fills the release record
// that Download follows, while the baseline fetches just that record's GzipURL. Each pass counts
// as kSize unpacked bytes, which makes the two speeds directly comparable in the target that main
// passes on.
constexpr size_t kSize = 40 << 20;

// Like a program: stretches of noise (code, packed data) between runs of repeated text (tables,
// strings); deflates to about half.
std::string program() {
  std::string out;
  out.reserve(kSize);
  // A fixed seed gives the same bytes on every run. It must not be zero, since the shifts and xors
  // below would then yield zero forever.
  uint32_t state = 2463534242u;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  while (out.size() < kSize) {
    // Lengths run from 256 to 4351, so the last stretch can pass kSize; the resize after the loop
    // trims it.
    const uint32_t length = 256 + next() % 4096;
    if (next() % 2) {
      for (uint32_t i = 0; i < length; ++i) out += static_cast<char>(next() & 0xff);
    } else {
      const std::string_view words = "skarnclient tile sprite map layer render ";
      // The length also sets where the 41-character text starts: a length of 300 begins at index
      // 13, "ile sprite".
      for (uint32_t i = 0; i < length; ++i) out += words[(i + length) % words.size()];
    }
  }
  out.resize(kSize);
  return out;
}

struct Served {
  bench::ScratchFolder folder{"selfupdate"};
  std::string bytes = program();
  std::unique_ptr<storestandin::FileServer> server;
  selfupdate::Release release;
  http::Client client;

  Served() {
    auto started = storestandin::FileServer::Start();
    bench::Must(started);
    server = std::move(*started);
    storestandin::PublishUpdate(*server, "cliente", "v2", "2026-01-01T00:00:00Z", {{"linux-amd64", bytes}});
    const std::string gzip = *server->Get("cliente/skarnclient-linux-amd64.gz");
    const std::string base = server->Url() + "/cliente/skarnclient-linux-amd64";
    // The hash and first size describe the unpacked program; Packed holds the size of the gzip.
    release = {"v2", base, base + ".gz",
               selfupdate::File{"skarnclient-linux-amd64", storestandin::Sha256Hex(bytes), int64_t(kSize),
                                selfupdate::Packed{"skarnclient-linux-amd64.gz", int64_t(gzip.size())}}};
  }
};

// Built on the first call, which both benchmarks make ahead of their loops, so setup stays
// untimed.
Served& shared() {
  static Served served;
  return served;
}

void SelfUpdateDownload(benchmark::State& state) {
  Served& s = shared();
  for (auto _ : state) {
    auto path =
        selfupdate::Download({}, &s.client, s.folder.Root(), std::chrono::seconds(20), nullptr, s.release);
    if (!path) {
      state.SkipWithError(path.error().Text().c_str());
      break;
    }
    std::filesystem::remove(*path);
  }
  bench::SetBytes(state, kSize);
}

void BareDownloadAndInflate(benchmark::State& state) {
  Served& s = shared();
  std::string out(1 << 16, '\0');
  for (auto _ : state) {
    auto response = s.client.Send({.url = s.release.GzipURL});
    if (!response) {
      state.SkipWithError(response.error().Text().c_str());
      break;
    }
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer. The zeroed z
    // selects its default allocators.
    inflateInit2(&z, 16 + MAX_WBITS);
    uint8_t in[1 << 16];
    size_t total = 0;
    int code = Z_OK;
    while (code != Z_STREAM_END) {
      auto got = response->Read(in);
      if (!got) break;
      z.next_in = in;
      z.avail_in = static_cast<uInt>(*got);
      // One read can inflate to more than the 64 KiB buffer, so inflate repeats, overwriting out,
      // until the input is used up.
      while (z.avail_in > 0 && code != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        code = inflate(&z, Z_NO_FLUSH);
        if (code != Z_OK && code != Z_STREAM_END) break;
        total += out.size() - z.avail_out;
      }
      // The break above leaves just the inner loop; this one ends the reading. The short total
      // then reports the failure, after inflateEnd has freed the state.
      if (code != Z_OK && code != Z_STREAM_END) break;
    }
    inflateEnd(&z);
    if (total != kSize) {
      state.SkipWithError("the inflated size differs");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  bench::SetBytes(state, kSize);
}

// UseRealTime also appends "/real_time" to the names, which kTargets must match.
BENCHMARK(SelfUpdateDownload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareDownloadAndInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

// Within 1.5 times the baseline's time: at least 1/1.5 of its speed.
const bench::Target kTargets[] = {
    {.name = "selfupdate",
     .measured = "SelfUpdateDownload/real_time",
     .baseline = "BareDownloadAndInflate/real_time",
     .goal = 1 / 1.5},
};

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, kTargets); }
