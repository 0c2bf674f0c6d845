// The launcher while a game process plays: its window is hidden, so it must draw nothing and
// idle under 1% of a core, beside what the same launcher costs shown and idle on its log-in
// screen. The real shell runs in the real frame loop (60 ticks a second); the game launcher is
// a stand-in that holds the play open until the hidden phase has been measured.
#include <time.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "bench/support/target.h"
#include "foundation/clock/clock.h"
#include "foundation/log/log.h"
#include "platform/font/builtin.h"
#include "platform/gfx/window.h"
#include "ui/shell/shell.h"

namespace {

using namespace tarvik;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A directory that issues tickets and knows nothing else.
class Tickets final : public shell::Directory {
 public:
  Result<std::vector<idclient::Character>> Characters(const shell::Context&, const std::string&) override {
    return Fail("none");
  }
  Result<std::string> CreateAccount(const shell::Context&, const std::string&, const std::string&,
                                    const std::string&) override {
    return Fail("none");
  }
  Result<std::string> Entry(const shell::Context&, const std::string&, const std::string&) override {
    return std::string("ticket");
  }
  Result<void> Forgot(const shell::Context&, const std::string&) override { return Fail("none"); }
  Result<idclient::Session> LogIn(const shell::Context&, const std::string&, const std::string&) override {
    return Fail("none");
  }
  Result<void> LogOut(const shell::Context&, const std::string&) override { return Fail("none"); }
  Result<void> Reset(const shell::Context&, const std::string&, const std::string&,
                     const std::string&) override {
    return Fail("none");
  }
  Result<shell::Server> Lookup(const shell::Context&, const std::string&) override { return Fail("none"); }
  Result<std::vector<shell::Server>> Servers(const shell::Context&) override { return Fail("none"); }
  Result<void> Verify(const shell::Context&, const std::string&, const std::string&) override {
    return Fail("none");
  }
};

// CPU seconds a second and frames shown over one stretch of ticks.
struct Stretch {
  double cpu = 0;
  double wall = 0;
  uint64_t frames = 0;
  double share() const { return wall > 0 ? cpu / wall : 0; }
};

constexpr int kSettle = 60;    // ticks before a stretch starts
constexpr int kMeasure = 600;  // ticks measured: ten seconds

// The shell with a clock of ticks: the play starts at once; once the hidden stretch is measured
// the play ends, and after the shown stretch the loop ends.
class Timed final : public gfx::Game {
 public:
  Timed(shell::Shell& sh, gfx::Window& window, std::atomic<bool>& played)
      : sh_(sh), window_(window), played_(played) {}

  Result<> Update(const gfx::Input& input) override {
    ++ticks_;
    if (phase_ == 0 && !window_.Visible()) {
      phase_ = 1;
      startsAt_ = ticks_ + kSettle;
    } else if ((phase_ == 1 || phase_ == 3) && ticks_ == startsAt_) {
      begin();
      ++phase_;
    } else if (phase_ == 2 && ticks_ == startsAt_ + kMeasure) {
      hidden = end();
      played_ = true;
      ++phase_;
      startsAt_ = ticks_ + kSettle;
    } else if (phase_ == 4 && ticks_ == startsAt_ + kMeasure) {
      shown = end();
      ok = window_.Visible();
      return Fail(gfx::End());
    } else if (ticks_ > 60 * 60) {
      return Fail("the play never hid the launcher's window");
    }
    return sh_.Update(input);
  }
  void Draw(gfx::Image& screen) override { sh_.Draw(screen); }
  gfx::Size Layout(int w, int h) override { return sh_.Layout(w, h); }

  Stretch hidden;
  Stretch shown;
  bool ok = false;

 private:
  void begin() {
    cpu_ = cpuSeconds();
    wall_ = wallSeconds();
    frames_ = window_.FramesShown();
  }
  Stretch end() const {
    return {cpuSeconds() - cpu_, wallSeconds() - wall_, window_.FramesShown() - frames_};
  }

  shell::Shell& sh_;
  gfx::Window& window_;
  std::atomic<bool>& played_;
  int phase_ = 0;
  int ticks_ = 0;
  int startsAt_ = 0;
  double cpu_ = 0;
  double wall_ = 0;
  uint64_t frames_ = 0;
};

}  // namespace

int main() {
  auto opened = gfx::Window::Open({.Title = "Tarvik", .Width = 1024, .Height = 600, .VSync = false});
  if (!opened) {
    std::fprintf(stderr, "window: %s\n", opened.error().Text().c_str());
    return 2;
  }
  std::unique_ptr<gfx::Window> window = std::move(*opened);
  auto faces = font::LoadBuiltin();
  if (!faces) return 2;
  clock::SystemWall wall;
  log::Logger log(wall);
  std::atomic<bool> played = false;
  shell::ShellConfig cfg;
  cfg.Dir = std::make_shared<Tickets>();
  cfg.Launch = [&played](const shell::Context& context, const shell::Engine&,
                         const entry::Entrega&) -> Result<entry::PlayResult> {
    while (!played && !context.StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return entry::PlayResult{.Kind = std::string(entry::kVolver), .Played = true};
  };
  shell::Shell sh(std::move(cfg), std::move(*faces), log, shell::ControlOf(*window));
  sh.Play({}, "Ana", false, {.ID = "bench", .Key = "00", .Name = "Banco", .Address = "127.0.0.1:1"});
  Timed timed(sh, *window, played);
  if (auto ran = window->Run(timed, {.TicksPerSecond = 60}); !ran) {
    std::fprintf(stderr, "loop: %s\n", ran.error().Text().c_str());
    return 2;
  }
  if (!timed.ok) {
    std::fprintf(stderr, "the launcher's window did not come back\n");
    return 2;
  }
  std::printf("hidden: %.3f%% of a core over %.1f s, %llu frames; shown: %.3f%% over %.1f s, %llu frames\n",
              100 * timed.hidden.share(), timed.hidden.wall,
              static_cast<unsigned long long>(timed.hidden.frames), 100 * timed.shown.share(),
              timed.shown.wall, static_cast<unsigned long long>(timed.shown.frames));
  const bool drewNothing = timed.hidden.frames == 0;
  std::printf("target the hidden launcher draws nothing: %llu frames in %.1f s, goal 0: %s\n",
              static_cast<unsigned long long>(timed.hidden.frames), timed.hidden.wall,
              drewNothing ? "holds" : "short");
  bench::Results results;
  results.Add("hidden", {.seconds = timed.hidden.share()});
  results.Add("shown", {.seconds = timed.shown.share()});
  const bench::Target targets[] = {
      {.name = "the hidden launcher's idle while a game process plays, CPU seconds a second, within 1% of a "
               "core (shown and idle as the baseline)",
       .measured = "hidden",
       .baseline = "shown",
       .goal = 1,
       .within = 0.01}};
  const int verdict = bench::Report(targets, results);
  return verdict != 0 || !drewNothing ? 1 : 0;
}
