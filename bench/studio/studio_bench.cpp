// The editor's writes, edits and checks beside the work they cannot avoid: a direct write in a
// large base against the three synced atomic writes it makes (its blob, the file, the listing)
// plus 20 ms; one value set in a long commented rules file against the strict TOML reader alone;
// the check of a 4 MiB JSON file against the JSON reader alone. The data is made at run time in a
// temporary folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/support/scratch.h"
#include "bench/support/target.h"
#include "creator/studio/check.h"
#include "creator/studio/tomldoc.h"
#include "creator/studio/workspace.h"
#include "foundation/files/file.h"
#include "foundation/json/json.h"
#include "foundation/toml/toml.h"
#include "model/base/listing.h"

namespace {

using tarvik::bench::Must;
using tarvik::files::Path;

constexpr int kListedFiles = 10000;
constexpr int kHistoryLines = 100000;
constexpr int kRulesLines = 3000;
constexpr size_t kJsonBytes = size_t{4} << 20;

tarvik::bench::ScratchFolder& scratch() {
  static tarvik::bench::ScratchFolder made("studio");
  return made;
}

// A base whose listing names 10,000 files, with a history of 100,000 lines.
const tarvik::studio::Workspace& workspace() {
  static const tarvik::studio::Workspace w = [] {
    tarvik::studio::Workspace made;
    made.Dir = scratch().Root() / "base";
    made.State = scratch().Root() / "state";
    made.Direct = true;
    made.Check = [](std::string_view, std::string_view) { return std::vector<tarvik::studio::Problem>{}; };
    tarvik::base::Files listing;
    for (int i = 0; i < kListedFiles; ++i) {
      listing[fmt::format("shared/data/{:05}.json", i)] =
          tarvik::base::Entry{tarvik::studio::Sum(std::to_string(i)), 100 + i, i % 3 == 0};
    }
    Must(tarvik::files::MakeFolders(made.Dir));
    Must(tarvik::base::Write(listing, made.Dir));
    std::string history;
    for (int i = 1; i <= kHistoryLines; ++i) {
      history += fmt::format(
          R"({{"id":{},"time":"2026-03-04T05:06:07.25Z","who":"CREAR SERVIDOR","path":"rules/r{}.toml","action":"edit","before":"{}","after":"{}"}})",
          i, i % 50, tarvik::studio::Sum("b"), tarvik::studio::Sum("a"));
      history += '\n';
    }
    Must(tarvik::files::MakeFolders(made.State));
    Must(tarvik::files::WriteInPlace(made.State / "history.jsonl", history));
    Must(made.Write("bench", "rules/edited.toml", "n = 0\n", ""));
    return made;
  }();
  return w;
}

void DirectWrite(benchmark::State& state) {
  const auto& w = workspace();
  static int64_t n = 0;
  std::string current = fmt::format("n = {}\n", n);
  for (auto _ : state) {
    const std::string next = fmt::format("n = {}\n", ++n);
    auto written = w.Write("bench", "rules/edited.toml", next, tarvik::studio::Sum(current));
    if (!written || written->ID == 0) {
      state.SkipWithError(written ? "nothing written" : written.error().Text().c_str());
      break;
    }
    current = next;
  }
}

// The three writes a direct write cannot do without, synced as it syncs them, plus 20 ms.
void ThreeAtomicWritesAnd20ms(benchmark::State& state) {
  const auto& w = workspace();
  const std::string listing = tarvik::files::Read(w.Dir / "assets.manifest").value();
  const Path other = scratch().Root() / "alone";
  int64_t n = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string bytes = fmt::format("n = {}\n", ++n);
    const std::string hash = tarvik::studio::Sum(bytes);
    Must(tarvik::studio::WriteAtomic(other / "blobs" / hash.substr(0, 2) / hash, bytes));
    Must(tarvik::studio::WriteAtomic(other / "rules" / "edited.toml", bytes));
    Must(tarvik::studio::WriteAtomic(other / "assets.manifest", listing));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count() + 0.020);
  }
}

// The listing's part of a direct write, read and written back, to show where its time goes.
void ListingReadAndEncode(benchmark::State& state) {
  const auto& w = workspace();
  for (auto _ : state) {
    auto listing = tarvik::base::ReadFiles(w.Dir / "assets.manifest");
    auto encoded =
        listing ? tarvik::base::Encode(*listing) : tarvik::Result<std::string>(tarvik::Fail(listing.error()));
    if (!encoded) {
      state.SkipWithError(encoded.error().Text().c_str());
      break;
    }
    benchmark::DoNotOptimize(encoded->data());
  }
}

// A rules file of 3,000 lines: tables of commented keys, a comment above each and one behind.
const std::string& rulesFile() {
  static const std::string text = [] {
    std::string out = "# The rules of a large game.\n\n";
    int lines = 2;
    for (int table = 0; lines < kRulesLines; ++table) {
      out += fmt::format("# Section {} and what it governs.\n[section_{}]\n", table, table);
      lines += 2;
      for (int key = 0; key < 24 && lines < kRulesLines; ++key) {
        out += fmt::format("# How much of thing {} the game gives.\nvalue_{} = {} # at most {}\n", key, key,
                           key * 37, key * 100);
        lines += 2;
      }
      out += "\n";
      ++lines;
    }
    return out;
  }();
  return text;
}

void ParseDocAndSet(benchmark::State& state) {
  for (auto _ : state) {
    auto doc = tarvik::studio::ParseDoc(rulesFile());
    auto out = doc ? doc->Set("section_30", "value_12", 0, "4444")
                   : tarvik::Result<std::string>(tarvik::Fail(doc.error()));
    if (!out) {
      state.SkipWithError(out.error().Text().c_str());
      break;
    }
    benchmark::DoNotOptimize(out->data());
  }
  tarvik::bench::SetBytes(state, double(rulesFile().size()));
}

void StrictTomlReader(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tarvik::toml::Parse(rulesFile()).has_value());
  tarvik::bench::SetBytes(state, double(rulesFile().size()));
}

// 4 MiB of server data: a list of items with names, numbers and prices.
const std::string& jsonFile() {
  static const std::string text = [] {
    std::string out = "{\n \"items\": [\n";
    for (int i = 0; out.size() < kJsonBytes - 200; ++i) {
      if (i > 0) out += ",\n";
      out += fmt::format(
          R"(  {{"id": {}, "name": "espada de hierro {}", "graphic": {}, "price": {{"oro": {}}}, "flags": [true, false], "weight": {}.5}})",
          i, i, 1000 + i % 5000, i % 700, i % 40);
    }
    out += "\n ]\n}";
    out.resize(kJsonBytes, ' ');
    return out;
  }();
  return text;
}

void CheckJson(benchmark::State& state) {
  for (auto _ : state) {
    const auto problems = tarvik::studio::Check("server/data.json", jsonFile());
    if (!problems.empty()) {
      state.SkipWithError(problems[0].Message.c_str());
      break;
    }
  }
  tarvik::bench::SetBytes(state, double(jsonFile().size()));
}

void JsonReader(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tarvik::json::Parse(jsonFile()).has_value());
  tarvik::bench::SetBytes(state, double(jsonFile().size()));
}

BENCHMARK(DirectWrite)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ThreeAtomicWritesAnd20ms)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ListingReadAndEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseDocAndSet)->Unit(benchmark::kMillisecond);
BENCHMARK(StrictTomlReader)->Unit(benchmark::kMillisecond);
BENCHMARK(CheckJson)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonReader)->Unit(benchmark::kMillisecond);

const tarvik::bench::Target kTargets[] = {
    {.name = "a direct write in a base of 10,000 listed files and 100,000 history lines",
     .measured = "DirectWrite/real_time",
     .baseline = "ThreeAtomicWritesAnd20ms/manual_time",
     .goal = 1},
    {.name = "ParseDoc and Set of one value in a 3,000-line rules file",
     .measured = "ParseDocAndSet",
     .baseline = "StrictTomlReader",
     .goal = 0.25},
    {.name = "the check of a 4 MiB JSON file",
     .measured = "CheckJson",
     .baseline = "JsonReader",
     .goal = 1 / 1.5},
};

}  // namespace

int main(int argc, char** argv) {
  std::printf("base: %d listed files, %d history lines; rules file: %d lines, %zu bytes; JSON: %zu bytes\n",
              kListedFiles, kHistoryLines, kRulesLines, rulesFile().size(), jsonFile().size());
  workspace();
  return tarvik::bench::RunBenchmarks(argc, argv, kTargets);
}
