// Content packs: opening a large pack against hashing its file, listing many packs against reading
// the head of each, and composing a game against copying its sheets while hashing them, the
// second composition against hashing the game's sheets.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "foundation/crypto/sha256.h"
#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "foundation/text/encoding.h"
#include "model/packs/compose.h"
#include "model/packs/pack.h"
#include "model/packs/refs.h"
#include "sample/ustar.h"

namespace {

namespace fs = std::filesystem;
using namespace tarvik;

// Times the pack library on synthetic packs, each operation paired with a plain read, hash or copy
// of comparable data. The packs hold deterministic noise and are written to one scratch folder;
// functions with local statics build each set on first use, so a benchmark and its baseline share
// the same files. A benchmark has to ask for its data before its timing loop, or the first
// iteration would also pay for generating up to 300 MB. The table at the end joins each pair by
// name and sets how far apart they may be.
constexpr int64_t kSheetBytes = 500'000;
constexpr int kSheets = 600;         // 300 MB
constexpr int kFramesPerSheet = 50;  // 30,000 frames
// Must divide kSheets exactly. With 7, each pack would get 85 sheets, 595 in all, and HashSheets
// would still ask for 600 files.
constexpr int kComposed = 5;         // packs of 120 sheets each
constexpr int kListed = 200;
constexpr int64_t kListedBytes = 1'000'000;
constexpr size_t kPiece = 1 << 20;

// Built on the first call, which comes from inside the initialisers of the other statics. It is
// therefore complete before they are and destroyed after them, so the folder object outlives the
// packs held open in ComposedPacks.
bench::ScratchFolder& Scratch() {
  static bench::ScratchFolder scratch("packs");
  return scratch;
}

std::string noise(int64_t size, uint32_t seed) {
  std::string out(static_cast<size_t>(size), '\0');
  for (char& c : out) {
    // Unsigned arithmetic wraps modulo 2^32, giving a linear congruential sequence that depends on
    // the seed alone.
    seed = seed * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after very short
    // periods.
    c = static_cast<char>(seed >> 24);
  }
  return out;
}

// The same arguments give the same bytes, which lets writePack make a sheet once to hash it and
// again to write it. Consecutive pack seeds start 7919 apart, more than the 600 sheets of the
// largest pack, so their sheets start from different states.
std::string sheetOf(uint32_t seed, int s, int64_t bytes) {
  return noise(bytes, seed * 7919u + static_cast<uint32_t>(s));
}

// A pack of sheets of noise with still frames on each, streamed to disk.
fs::path writePack(const fs::path& path, const std::string& id, int sheets, int64_t sheetBytes,
                   uint32_t seed) {
  packs::Assets assets;
  for (int s = 1; s <= sheets; ++s) {
    for (int f = 0; f < kFramesPerSheet; ++f) {
      // Sheets count from 1, so sheet 1 takes numbers 50 to 99 and sheet 2 takes 100 to 149: no
      // name repeats within a pack. For seed 1, the first is a-000001000032.
      const std::string asset = fmt::format("a-{:06x}{:06x}", seed & 0xffffff, s * kFramesPerSheet + f);
      assets.Orden.push_back(asset);
      assets.Cuadros[asset] = {s, f * 32, 0, 32, 32};
    }
  }
  const std::string assetsText = json::Encode(assets, json::kContent).value();
  // The manifest has no sum here, since it carries the hash computed from this list.
  std::vector<packs::EntrySum> sums{
      {"assets.json", std::ssize(assetsText), text::Hex(crypto::Sha256Of(assetsText))}};
  for (int s = 1; s <= sheets; ++s) {
    // One sheet is held at a time, so memory stays near 500 KB even for the 300 MB pack.
    const std::string sheet = sheetOf(seed, s, sheetBytes);
    sums.push_back({fmt::format("hojas/{}.png", s), sheetBytes, text::Hex(crypto::Sha256Of(sheet))});
  }
  packs::Manifest manifest;
  manifest.Format = 1;
  manifest.ID = id;
  manifest.Version = "1.0.0";
  manifest.Nombre = id;
  manifest.Licencia = "CC0";
  manifest.Hojas = sheets;
  // This needs the sum of every sheet, yet the manifest is the first entry written. That is why
  // the sheets are generated in two passes.
  manifest.Contenido = packs::ContentHash(sums);
  const std::string manifestText = json::Encode(manifest, json::kContent).value();

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // A tar entry is a header stating the size, the bytes, then padding up to a multiple of 512. A
  // sheet of 500,000 bytes ends 288 bytes into its last block and needs 224 more.
  const auto entry = [&](const std::string& name, const std::string& bytes) {
    out << sample::UstarHeader(name, std::ssize(bytes)).value() << bytes
        << sample::UstarPadding(std::ssize(bytes));
  };
  entry("pack.json", manifestText);
  entry("assets.json", assetsText);
  for (int s = 1; s <= sheets; ++s) entry(fmt::format("hojas/{}.png", s), sheetOf(seed, s, sheetBytes));
  out << sample::UstarEnd();
  // Stream errors stick, so this one check after the flush also catches a failure in any earlier
  // write.
  if (!out.flush()) bench::Must(Result<void>(Fail("cannot write {}", path.string())));
  return path;
}

const fs::path& BigPack() {
  static const fs::path path =
      writePack(Scratch().Root() / "grande.skarnpack", "bench/grande", kSheets, kSheetBytes, 1);
  return path;
}

// The packs get a folder of their own because ReadHeads opens every entry in it and FindPacks
// expects exactly kListed results.
const fs::path& ListedFolder() {
  static const fs::path folder = [] {
    const fs::path dir = Scratch().Root() / "lista";
    fs::create_directories(dir);
    for (int i = 0; i < kListed; ++i) {
      writePack(dir / fmt::format("p{:03}.skarnpack", i), fmt::format("bench/p{:03}", i), 2, kListedBytes / 2,
                100 + i);
    }
    return dir;
  }();
  return folder;
}

const std::vector<packs::Pack>& ComposedPacks() {
  static const std::vector<packs::Pack> opened = [] {
    std::vector<packs::Pack> out;
    for (int i = 0; i < kComposed; ++i) {
      const fs::path path = writePack(Scratch().Root() / fmt::format("c{}.skarnpack", i),
                                      fmt::format("bench/c{}", i), kSheets / kComposed, kSheetBytes, 200 + i);
      Result<packs::Pack> pack = packs::Open(path);
      // Checked before the result is dereferenced on the next line.
      bench::Must(pack);
      out.push_back(std::move(*pack));
    }
    return out;
  }();
  return opened;
}

void hashFile(const fs::path& path) {
  files::File file = files::File::Open(path).value();
  std::vector<std::byte> buffer(kPiece);
  crypto::Sha256 hash;
  for (;;) {
    // A read may return less than the buffer holds, and zero marks the end. Only the bytes just
    // read are hashed, as the rest of the buffer may be left from the previous piece.
    const size_t got = file.Read(buffer).value();
    if (got == 0) break;
    hash.Update(std::span(buffer.data(), got));
  }
  benchmark::DoNotOptimize(hash.Finish());
}

void OpenPack(benchmark::State& state) {
  const fs::path& path = BigPack();
  for (auto _ : state) {
    // The pack is destroyed at the end of each iteration, so closing it is timed as well.
    Result<packs::Pack> pack = packs::Open(path);
    if (!pack) state.SkipWithError(pack.error().Text().c_str());
    benchmark::DoNotOptimize(pack);
  }
  tarvik::bench::SetBytes(state, static_cast<double>(fs::file_size(path)));
}

void HashPack(benchmark::State& state) {
  const fs::path& path = BigPack();
  for (auto _ : state) hashFile(path);
  tarvik::bench::SetBytes(state, static_cast<double>(fs::file_size(path)));
}

void FindPacks(benchmark::State& state) {
  const std::vector<fs::path> folders{ListedFolder()};
  for (auto _ : state) {
    const std::vector<packs::Info> found = packs::Find(folders);
    // Find returns a plain list with no error, so a short count is the only sign that packs were
    // missed, which would make the timing look better than it is.
    if (std::ssize(found) != kListed) state.SkipWithError("not every pack was listed");
    benchmark::DoNotOptimize(found);
  }
}

void ReadHeads(benchmark::State& state) {
  const fs::path& folder = ListedFolder();
  // 4096 bytes are eight tar blocks, enough to reach the pack.json entry that writePack puts
  // first.
  std::vector<std::byte> head(4096);
  for (auto _ : state) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      files::File file = files::File::Open(entry.path()).value();
      benchmark::DoNotOptimize(files::ReadFull(file, head).value());
    }
  }
}

// For the five packs this is 5 * 120 * 500,000 = 300,000,000 bytes. The compose benchmarks and
// their baselines all report this figure.
int64_t sheetBytesOf(const std::vector<packs::Pack>& opened) {
  return std::ssize(opened) * (kSheets / kComposed) * kSheetBytes;
}

void ComposeNew(benchmark::State& state) {
  const std::vector<packs::Pack>& opened = ComposedPacks();
  const fs::path game = Scratch().Root() / "juego-nuevo";
  for (auto _ : state) {
    state.PauseTiming();
    // Without the removal, every iteration after the first would find the game already composed
    // and measure what ComposeAgain measures. Deleting 300 MB is kept off the clock.
    fs::remove_all(game);
    state.ResumeTiming();
    Result<packs::Composed> composed = packs::Compose(game, "bench/juego", opened, std::nullopt);
    if (!composed) state.SkipWithError(composed.error().Text().c_str());
  }
  tarvik::bench::SetBytes(state, static_cast<double>(sheetBytesOf(opened)));
}

// Copying each pack's sheet bytes into files of their own while hashing them.
void CopySheets(benchmark::State& state) {
  const std::vector<packs::Pack>& opened = ComposedPacks();
  const fs::path folder = Scratch().Root() / "copia";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder);
    state.ResumeTiming();
    // Runs on across the packs, so the second pack starts at 121.png instead of overwriting the
    // first pack's files. It restarts with each iteration, after the folder is emptied.
    int64_t n = 0;
    for (const packs::Pack& pack : opened) {
      const Result<void> copied = pack.Sheets([&](int64_t, files::Reader& reader) -> Result<void> {
        std::ofstream file(folder / fmt::format("{}.png", ++n), std::ios::binary);
        std::vector<std::byte> buffer(kPiece);
        crypto::Sha256 hash;
        for (;;) {
          TRY(const size_t got, reader.Read(buffer));
          if (got == 0) break;
          hash.Update(std::span(buffer.data(), got));
          file.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(got));
        }
        benchmark::DoNotOptimize(hash.Finish());
        return {};
      });
      if (!copied) state.SkipWithError(copied.error().Text().c_str());
    }
  }
  tarvik::bench::SetBytes(state, static_cast<double>(sheetBytesOf(opened)));
}

const fs::path& ComposedGame() {
  static const fs::path game = [] {
    // A different folder from ComposeNew's, which is deleted on each of its iterations.
    const fs::path dir = Scratch().Root() / "juego";
    bench::Must(packs::Compose(dir, "bench/juego", ComposedPacks(), std::nullopt));
    return dir;
  }();
  return game;
}

void ComposeAgain(benchmark::State& state) {
  // The game is composed here, before the loop, so even the first timed pass finds it in place.
  // The packs were opened along the way, so calling ComposedPacks inside the loop only returns a
  // reference.
  const fs::path& game = ComposedGame();
  for (auto _ : state) {
    Result<packs::Composed> composed = packs::Compose(game, "bench/juego", ComposedPacks(), std::nullopt);
    if (!composed) state.SkipWithError(composed.error().Text().c_str());
  }
  tarvik::bench::SetBytes(state, static_cast<double>(sheetBytesOf(ComposedPacks())));
}

void HashSheets(benchmark::State& state) {
  const fs::path& game = ComposedGame();
  const int64_t count = kSheets;
  for (auto _ : state) {
    // Relies on the composed game numbering its sheets from 1 without gaps, across all the packs;
    // a missing file makes hashFile fail on its value() call.
    for (int64_t n = 1; n <= count; ++n) hashFile(game / "graphics" / fmt::format("{}.png", n));
  }
  tarvik::bench::SetBytes(state, static_cast<double>(sheetBytesOf(ComposedPacks())));
}

// Wall time is used because waiting on the disk does not count as CPU time. UseRealTime also adds
// "/real_time" to the reported name, which the strings in kTargets must match.
BENCHMARK(OpenPack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HashPack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FindPacks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadHeads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ComposeNew)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopySheets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ComposeAgain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HashSheets)->Unit(benchmark::kMillisecond)->UseRealTime();

// A goal is the baseline's time divided by the measured time. At 1 / 1.3, an open may take 1.3 s
// where hashing the file takes 1 s; at 1 / 3.0, listing may take three times as long as reading
// the heads.
const tarvik::bench::Target kTargets[] = {
    {.name = "packs open",
     .measured = "OpenPack/real_time",
     .baseline = "HashPack/real_time",
     .goal = 1 / 1.3},
    {.name = "packs find",
     .measured = "FindPacks/real_time",
     .baseline = "ReadHeads/real_time",
     .goal = 1 / 3.0},
    {.name = "packs compose",
     .measured = "ComposeNew/real_time",
     .baseline = "CopySheets/real_time",
     .goal = 1 / 1.3},
    {.name = "packs recompose",
     .measured = "ComposeAgain/real_time",
     .baseline = "HashSheets/real_time",
     .goal = 1 / 1.3},
};

}  // namespace

// The BENCHMARK lines register themselves during static initialisation, before main runs, so only
// the targets are passed.
int main(int argc, char** argv) { return tarvik::bench::RunBenchmarks(argc, argv, kTargets); }
