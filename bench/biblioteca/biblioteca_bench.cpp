// The asset library's lookups against the plain work they stand on: `Where` among 100,000 ids
// against std::lower_bound over the same 8-byte records, with no allocation per id; `Find` over
// 10,000 search entries (list and folders loaded) against folding each entry's name once.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/allocations.h"
#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "model/biblioteca/library.h"
#include "model/biblioteca/words.h"

namespace {

namespace bib = tarvik::biblioteca;
using Record = std::array<uint8_t, 8>;

// Entry i borrows id i, so kEntries must not exceed kIds.
constexpr int kIds = 100'000, kEntries = 10'000;
const char* const kFolders[] = {"terreno/pasto", "construcciones/edificios", "naturaleza/arboles",
                                "pueblo/mercado"};
const char* const kNames[] = {"Casa de piedra",     "Árbol grande de otoño", "Puesto del mercado",
                              "Pasto alto",         "Edificio con portón",   "Roble viejo",
                              "Fuente de la plaza", "Camino empedrado"};

struct Data {
  // Declared first and so destroyed last: the folder outlives the library opened on it.
  tarvik::bench::ScratchFolder scratch{"biblioteca"};
  std::vector<std::string> ids;  // in a shuffled order
  std::vector<Record> records;   // sorted, as in ids.bin
  std::vector<bib::Hit> hits;
  std::unique_ptr<bib::Library> library;
};

// The odd multiplier scatters consecutive numbers, and the shift keeps the top 48 bits as 12 hex
// digits: 0 gives a-000000000000 and 1 gives a-9e3779b97f4a.
std::string idAt(uint64_t i) { return fmt::format("a-{:012x}", (i * 0x9E3779B97F4A7C15ull) >> 16); }

// Builds the data on the first call and returns the same object afterwards, so the benchmarks and
// main share one loaded library.
Data& Make() {
  static const std::unique_ptr<Data> data = [] {
    auto made = std::make_unique<Data>();
    Data& d = *made;
    const auto& root = d.scratch.Root();
    bib::Root top{.Version = 1};
    for (const char* folder : kFolders) top.Carpetas.push_back({.Ruta = folder, .Fichas = kEntries});
    tarvik::bench::Must(
        tarvik::files::WriteInPlace(root / "biblioteca.json", tarvik::json::Encode(top).value()));
    for (int i = 0; i < kIds; ++i) {
      d.ids.push_back(idAt(uint64_t(i)));
      Record r{};
      // The key goes at the front of the record and byte 7 takes i % 4, the same folder choice as
      // for the entries below. Bytes that neither covers stay zero.
      const auto key = *bib::KeyOf(d.ids.back());
      std::copy(key.begin(), key.end(), r.begin());
      r[7] = uint8_t(i % 4);
      d.records.push_back(r);
    }
    // Binary search needs the records in byte order. The ids keep their scattered order, so
    // successive lookups jump about the table instead of walking along it.
    std::sort(d.records.begin(), d.records.end());
    std::string table = "BIBIDS1\n";
    // The count is written lowest byte first: 100,000 is 0x186A0, so the bytes are A0 86 01 00.
    for (int i = 0; i < 4; ++i) table += char((uint32_t(kIds) >> (8 * i)) & 0xff);
    for (const auto& r : d.records) table.append(reinterpret_cast<const char*>(r.data()), r.size());
    tarvik::bench::Must(tarvik::files::WriteInPlace(root / "ids.bin", table));
    // Search entries whose first members are the first ids, each in its folder.
    std::vector<bib::Index> indexes(std::size(kFolders));
    for (int i = 0; i < kEntries; ++i) {
      const size_t folder = size_t(i % 4);
      // The number at the end makes each name unique, such as "Roble viejo 5", while the eight
      // base names repeat.
      const std::string name = fmt::format("{} {}", kNames[i % 8], i);
      d.hits.push_back({.G = fmt::format("g-{:012x}", i),
                        .C = kFolders[folder],
                        .N = name,
                        .P = bib::Words({name}),
                        .U = i % 97,
                        .L = int64_t(1 + i % 4),
                        .M = {"ferrow"},
                        .F = d.ids[size_t(i)],
                        .V = 1});
      indexes[folder].Carpeta = kFolders[folder];
      // The folder's index gets the same id and name as the search entry, so the two files agree.
      indexes[folder].Fichas.push_back({.Id = d.ids[size_t(i)], .Nombre = name, .Carpeta = kFolders[folder]});
    }
    for (size_t f = 0; f < indexes.size(); ++f) {
      const auto dir = root / kFolders[f];
      tarvik::bench::Must(tarvik::files::MakeFolders(dir));
      tarvik::bench::Must(
          tarvik::files::WriteInPlace(dir / "indice.json", tarvik::json::Encode(indexes[f]).value()));
    }
    tarvik::bench::Must(
        tarvik::files::WriteInPlace(root / "buscar.json", tarvik::json::Encode(d.hits).value()));
    d.library = bib::Library::Open(root).value();
    // One lookup, each folder and one search run here, so that loading done on first use falls
    // outside the timings and the allocation count.
    tarvik::bench::Must(d.library->Where(d.ids.front()));
    for (const char* folder : kFolders) tarvik::bench::Must(d.library->Folder(folder));
    if (d.library->Find({.Texto = "casa"}).Err) std::exit(2);
    return made;
  }();
  return *data;
}

// One pass looks up all 100,000 ids, so the reported time is for the whole set. Summing Own gives
// the compiler a result that it must keep.
void Where(benchmark::State& state) {
  Data& d = Make();
  for (auto _ : state) {
    size_t own = 0;
    for (const auto& id : d.ids) own += d.library->Where(id)->Own;
    benchmark::DoNotOptimize(own);
  }
}

// Does by hand what a lookup needs at the least: parse the id, search the sorted records in about
// 17 steps, and confirm the match.
void LowerBound(benchmark::State& state) {
  Data& d = Make();
  for (auto _ : state) {
    size_t own = 0;
    for (const auto& id : d.ids) {
      const auto key = *bib::KeyOf(id);
      const auto it = std::lower_bound(
          d.records.begin(), d.records.end(), key,
          [](const Record& r, const bib::IDKey& k) { return std::memcmp(r.data(), k.data(), k.size()) < 0; });
      // lower_bound returns the first record not below the key, which may be the end or another
      // id's record, so both are ruled out before byte 7 is read.
      own += it != d.records.end() && std::memcmp(it->data(), key.data(), key.size()) == 0 && (*it)[7] < 128;
    }
    benchmark::DoNotOptimize(own);
  }
}

void Find(benchmark::State& state) {
  Data& d = Make();
  for (auto _ : state) {
    const auto found = d.library->Find({.Texto = "roble viejo", .Limite = 20});
    // An empty result counts as a failure: 1,250 of the 10,000 names begin with "Roble viejo", so
    // the search has plenty to find.
    if (found.Err || found.Results.empty()) {
      state.SkipWithError("the search failed");
      break;
    }
    benchmark::DoNotOptimize(found.Results.data());
  }
}

// Folds each name once and adds up the lengths so that the work is not optimized away.
void FoldNames(benchmark::State& state) {
  Data& d = Make();
  for (auto _ : state) {
    size_t bytes = 0;
    for (const auto& hit : d.hits) bytes += bib::Fold(hit.N).size();
    benchmark::DoNotOptimize(bytes);
  }
}

// Registered without UseRealTime, so the names carry no ending and kTargets uses the bare function
// names.
BENCHMARK(Where)->Unit(benchmark::kMillisecond);
BENCHMARK(LowerBound)->Unit(benchmark::kMillisecond);
BENCHMARK(Find)->Unit(benchmark::kMillisecond);
BENCHMARK(FoldNames)->Unit(benchmark::kMillisecond);

const tarvik::bench::Target kTargets[] = {
    {.name = "library Where among 100,000 ids", .measured = "Where", .baseline = "LowerBound", .goal = 0.5},
    {.name = "library Find over 10,000 entries",
     .measured = "Find",
     .baseline = "FoldNames",
     .goal = 1.0 / 3},
};

}  // namespace

int main(int argc, char** argv) {
  Data& d = Make();
  bool quiet = tarvik::bench::CounterCounts();
  // Taken after Make, so that building the data is not counted, and before RunBenchmarks, whose
  // own allocations would spoil the difference.
  const long before = tarvik::bench::Allocations();
  size_t own = 0;
  for (const auto& id : d.ids) own += d.library->Where(id)->Own;
  benchmark::DoNotOptimize(own);
  quiet &= tarvik::bench::NoAllocations("library Where allocates nothing per id",
                                        tarvik::bench::Allocations() - before, "100,000 lookups");
  const int timed = tarvik::bench::RunBenchmarks(argc, argv, kTargets);
  // The timings run even if the allocation check has failed, so both outcomes are known; the exit
  // code is 0 when both hold.
  return quiet && timed == 0 ? 0 : 1;
}
