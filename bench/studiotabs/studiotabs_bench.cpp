// The studio's tabs. The studio's share of a play screen's tick and frame (the session, the panel's
// state and its kit engine) with 300 messages and 40 history rows, nothing changing and then the
// Juego list scrolling 3 rows each frame, measured as the difference from the same frame with
// studio mode off, taken beside it in each iteration. And the Game tab's file tree: the Archivos
// sub-tab's rows and state over a base of 2,000 files in 80 folders of two levels, every folder
// open, beside the state of the catalogue sub-tab with its window of 80 rows held. The tabs are
// fed by an editor that answers at once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <fmt/format.h>

#include "bench/support/driver_time.h"
#include "bench/support/hidden_window.h"
#include "bench/support/play_session.h"
#include "bench/support/target.h"
#include "foundation/json/json.h"
#include "ui/studio/game_tab.h"
#include "ui/studio/mode.h"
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
  if (r.Op == "history") {
    studio::Reply reply{.OK = true};
    for (int64_t i = 40; i >= 1; --i)
      reply.Changes.push_back({.ID = i,
                               .Time = "2026-12-29T15:04:05Z",
                               .Who = "gm",
                               .Path = fmt::format("rules/r{}.toml", i),
                               .Action = "edit"});
    return json::Encode(reply).value();
  }
  return R"({"ok":true,"draft":true})";
}

studiomode::StudioOpener opener() {
  auto session = std::make_shared<studiomode::StudioSession>();
  session->Call = [](const tasks::StopToken&, std::string_view text) -> Result<std::string> {
    TRY(const studio::Request r, json::Decode<studio::Request>(text));
    return answer(r);
  };
  return [session](clientcore::Link&,
                   const tasks::StopToken&) -> Result<std::shared_ptr<studiomode::StudioSession>> {
    return session;
  };
}

// A play session with studio mode registered; `on` opens it on the tab "juego" with 300 messages
// and 40 history rows.
struct Played {
  studiomode::StudioPlayMode* mode = nullptr;
  std::unique_ptr<bench::Session> session;
  int scrolled = 0;

  explicit Played(bool on) {
    auto made = std::make_unique<studiomode::StudioPlayMode>(studiomode::Setup{.Opener = opener()});
    mode = made.get();
    play::PlayModes modes;
    modes.push_back(std::move(made));
    session = std::make_unique<bench::Session>(true, std::move(modes));
    for (int i = 0; i < 10; ++i) session->Frame(false);
    if (!on) return;
    studiomode::Studio& studio = mode->Session();
    studio.Toggle();
    frames([&] { return studio.On() && mode->SidePanel().Core().Running(); });
    // The frame is drawn into an image widened for the panel, as the window is, so that the
    // panel's painting counts too.
    const uilayout::Layout& layout = session->app->Layout();
    session->target =
        gfx::Image::New(int(layout.Screen.Width) + app::kStudioPanelWidth, int(layout.Screen.Height));
    for (int i = 0; i < 300; ++i)
      studio.Tell(i % 2 ? "agente" : "tu", fmt::format("mensaje {} de la conversación", i));
    mode->SidePanel().Press("studio:tab:cambios");
    frames([&] { return studio.History().size() == 40; });
    mode->SidePanel().Press("studio:tab:juego");
    for (int i = 0; i < 200; ++i) session->Frame(false);
  }
  void frames(const std::function<bool()>& done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
      session->Frame(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!done()) {
      std::fprintf(stderr, "studio tabs bench: studio mode did not open\n");
      std::exit(2);
    }
  }
  void Frame(bool scroll) {
    if (scroll) mode->SidePanel().Press(++scrolled % 2 ? "studio:list:3" : "studio:list:-3");
    session->Frame(false);
  }
};

Played& studioOn() {
  static Played p(true);
  return p;
}
Played& studioOff() {
  static Played p(false);
  return p;
}

// Each iteration times one frame with studio off and one with it on; the time kept is the
// difference, the studio's share, with the graphics driver's own time left out of both.
void share(benchmark::State& state, bool scroll) {
  Played& on = studioOn();
  Played& off = studioOff();
  for (auto _ : state) {
    const double without = bench::OutsideDriver([&] { off.Frame(false); });
    const double with = bench::OutsideDriver([&] { on.Frame(scroll); });
    state.SetIterationTime(std::max(with - without, 0.0));
  }
}

void StudioIdleShare(benchmark::State& state) { share(state, false); }
void StudioScrollShare(benchmark::State& state) { share(state, true); }
void StudioOffFrame(benchmark::State& state) {
  Played& off = studioOff();
  for (auto _ : state) state.SetIterationTime(bench::OutsideDriver([&] { off.Frame(false); }));
}

BENCHMARK(StudioIdleShare)->UseManualTime()->MinTime(0.3)->Unit(benchmark::kMicrosecond);
BENCHMARK(StudioScrollShare)->UseManualTime()->MinTime(0.3)->Unit(benchmark::kMicrosecond);
BENCHMARK(StudioOffFrame)->UseManualTime()->MinTime(0.3)->Unit(benchmark::kMicrosecond);

struct Tabs {
  std::shared_ptr<studiomode::StudioSession> session = std::make_shared<studiomode::StudioSession>();
  studiomode::Studio studio{
      studiomode::Setup{.Opener = [this](clientcore::Link&, const tasks::StopToken&)
                            -> Result<std::shared_ptr<studiomode::StudioSession>> { return session; }}};
  studiomode::Panel panel{studio};
  clientcore::Game game{clientcore::GameContent{}};
  studiomode::GameTab catalogue{studio, panel.Keyboard()};
  studiomode::GameTab files{studio, panel.Keyboard()};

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
      studio.Bind(game, reinterpret_cast<clientcore::Link*>(this));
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
    {.name = "the studio's share of a tick and frame, 300 messages and 40 history rows, nothing changed, "
             "within 1 ms",
     .measured = "StudioIdleShare/min_time:0.300/manual_time",
     .baseline = "StudioOffFrame/min_time:0.300/manual_time",
     .goal = 0,
     .within = 0.001},
    {.name = "the studio's share of a tick and frame while the Juego list scrolls, within 4 ms",
     .measured = "StudioScrollShare/min_time:0.300/manual_time",
     .baseline = "StudioOffFrame/min_time:0.300/manual_time",
     .goal = 0,
     .within = 0.004},
    {.name = "the Archivos tree of 2,000 files and its state, within 0.5 ms",
     .measured = "FileTreeState/min_time:0.300",
     .baseline = "CatalogueState/min_time:0.300",
     .goal = 0,
     .within = 0.0005},
};

}  // namespace

int main(int argc, char** argv) {
  return bench::InHiddenWindow([&] { return bench::RunBenchmarks(argc, argv, kTargets); });
}
