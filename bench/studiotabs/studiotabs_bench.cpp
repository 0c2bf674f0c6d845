// The Game tab's file tree: the Archivos sub-tab's rows and state over a base of 2,000 files in
// 80 folders of two levels, every folder open, beside the state of the catalogue sub-tab with its
// window of 80 rows held. The tab is fed by a studio over an editor that answers at once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <fmt/format.h>

#include "bench/support/target.h"
#include "foundation/json/json.h"
#include "ui/studio/game_tab.h"
#include "ui/studio/panel.h"
#include "ui/studio/studio.h"

namespace {

using namespace tarvik;

constexpr int kFolders = 40, kSubfolders = 2, kFilesEach = 25;  // 2,000 files

std::string answer(const studio::Request& r) {
  if (r.Op == "files") {
    studio::Reply reply{.OK = true};
    for (int f = 0; f < kFolders; ++f)
      for (int s = 0; s < kSubfolders; ++s)
        for (int i = 0; i < kFilesEach; ++i)
          reply.Files.push_back({.Path = fmt::format("carpeta{:02}/sub{}/archivo{:03}.toml", f, s, i)});
    return json::Encode(reply).value();
  }
  if (r.Op == "list") {
    studio::Reply reply{.OK = true, .Total = 500, .Kinds = {"npc", "item", "spell", "quest"}};
    for (int64_t n = r.Offset; n < r.Offset + r.Limit; ++n)
      reply.Entries.push_back({.Num = n + 1,
                               .Name = fmt::format("Criatura {}", n),
                               .Look = {.Body = 3},
                               .Summary = "vida 40 · oro 8"});
    return json::Encode(reply).value();
  }
  return R"({"ok":true,"draft":true})";
}

struct Tabs {
  std::shared_ptr<studiomode::StudioSession> session = std::make_shared<studiomode::StudioSession>();
  studiomode::Studio studio{
      studiomode::Setup{.Opener = [this](clientcore::Link&, const tasks::StopToken&)
                            -> Result<std::shared_ptr<studiomode::StudioSession>> { return session; }}};
  studiomode::Panel panel{studio};
  clientcore::Game game{clientcore::GameContent{}};
  studiomode::GameTab catalogue{studio, panel.Keyboard()};
  studiomode::GameTab files{studio, panel.Keyboard()};
  int64_t tick = 0;

  Tabs() {
    session->Call = [](const tasks::StopToken&, std::string_view text) -> Result<std::string> {
      TRY(const studio::Request r, json::Decode<studio::Request>(text));
      return answer(r);
    };
    settle([&] { return false; }, 1);
    studio.Toggle();
    settle([&] { return studio.On(); }, 30000, "entering");
    catalogue.Open(studio);
    settle([&] { return catalogue.State().Rows.size() == 40; }, 30000, "the list");
    files.ShowSub(studio, "file");
    settle([&] { return files.State().Total == kFolders; }, 30000, "the files");
    for (int f = 0; f < kFolders; ++f) {
      files.Press(studio, fmt::format("folder:carpeta{:02}", f));
      for (int s = 0; s < kSubfolders; ++s)
        files.Press(studio, fmt::format("folder:carpeta{:02}/sub{}", f, s));
    }
    files.ScrollList(studio, 1000);  // the window of 40 rows shown halfway down
    if (files.Tree().size() != size_t(kFolders * (1 + kSubfolders * (1 + kFilesEach))))
      fail("the tree is not whole");
  }
  ~Tabs() { studio.Close(); }
  void settle(const std::function<bool()>& done, int rounds = 30000, const char* what = "") {
    for (int i = 0; i < rounds && !done(); ++i) {
      studio.Bind(game, reinterpret_cast<clientcore::Link*>(this), ++tick);
      studio.Settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (rounds > 1 && !done()) {
      std::fprintf(stderr, "studio tabs bench: no answer for %s\n", what);
      std::exit(2);
    }
  }
  [[noreturn]] static void fail(const char* why) {
    std::fprintf(stderr, "studio tabs bench: %s\n", why);
    std::exit(2);
  }
};

Tabs& tabs() {
  static Tabs t;
  return t;
}

void stateOf(benchmark::State& state, const studiomode::GameTab& tab) {
  for (auto _ : state) {
    exchange::StudioGame g = tab.State();
    benchmark::DoNotOptimize(json::Encode(g));
  }
}

void FileTreeState(benchmark::State& state) { stateOf(state, tabs().files); }
void CatalogueState(benchmark::State& state) { stateOf(state, tabs().catalogue); }

BENCHMARK(FileTreeState)->MinTime(0.3)->Unit(benchmark::kMicrosecond);
BENCHMARK(CatalogueState)->MinTime(0.3)->Unit(benchmark::kMicrosecond);

const bench::Target kTargets[] = {
    {.name = "the Archivos tree of 2,000 files and its state, within 0.5 ms",
     .measured = "FileTreeState/min_time:0.300",
     .baseline = "CatalogueState/min_time:0.300",
     .goal = 0,
     .within = 0.0005},
};

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, kTargets); }
