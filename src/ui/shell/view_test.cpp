// The shell's own screens drawn through the shell on a real GPU image at scales 1 and 2: the
// log-in modes with their notices, the update screen and the launch screen's progress panels.
// With TARVIK_SHELL_PICTURES naming a folder, each picture is also written there as a PNG.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"
#include "platform/image/codec.h"
#include "ui/shell/game_shell.h"
#include "ui/shell/launch.h"
#include "ui/shell/login.h"
#include "ui/shell/resume_screen.h"
#include "ui/shell/update_screen.h"

namespace tarvik::shell {
namespace {

using namespace std::chrono_literals;

class ShellViewTest : public gfx::testing::GfxTest {
 protected:
  void SetUp() override {
    auto loaded = font::LoadBuiltin();
    ASSERT_TRUE(loaded.has_value());
    faces_ = *loaded;
  }
  void TearDown() override {
    *release_ = true;
    sh_.reset();
  }

  image::Picture draw(double scale, std::string_view name) {
    const gfx::Size size = sh_->Layout(int(1024 * scale), int(600 * scale));
    EXPECT_EQ(size.Width, int(1024 * scale));
    gfx::Image screen = gfx::Image::New(size.Width, size.Height);
    sh_->Draw(screen);
    image::Picture picture = gfx::ReadPixels(screen);
    if (const char* folder = std::getenv("TARVIK_SHELL_PICTURES")) {
      if (auto bytes = image::EncodePng(picture)) {
        std::ofstream(
            std::string(folder) + "/" + std::string(name) + "@" + std::to_string(int(scale)) + ".png",
            std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
      }
    }
    return picture;
  }

  // Pixels of the colour's hue family in the logical rectangle.
  static int count(const image::Picture& p, gfx::Rect r, double scale, bool (*match)(gfx::Color)) {
    int n = 0;
    for (int y = int(r.Y0 * scale); y < int(r.Y1 * scale); ++y) {
      for (int x = int(r.X0 * scale); x < int(r.X1 * scale); ++x) n += match(p.At(x, y)) ? 1 : 0;
    }
    return n;
  }
  static bool gold(gfx::Color c) { return c.R > 200 && c.G > 150 && c.B < 140; }
  static bool red(gfx::Color c) { return c.R > 200 && c.G < 140 && c.B < 140; }

  font::Typefaces faces_;
  clock::SystemWall wall_;
  log::Logger log_{wall_};
  std::shared_ptr<std::atomic<bool>> release_ = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<Shell> sh_;
};

TEST_F(ShellViewTest, LogInModesAtBothScales) {
  auto bind = window_->Bind();
  sh_ = std::make_unique<Shell>(ShellConfig{}, faces_, log_);
  auto* login = dynamic_cast<LoginScreen*>(sh_->Current());
  ASSERT_TRUE(login);
  for (double scale : {1.0, 2.0}) {
    const image::Picture first = draw(scale, "login");
    EXPECT_GT(count(first, login->Submit().Rect, scale, gold), 2000 * scale * scale) << "the gilded button";
    // The notice that no account service is set is red, under the panel.
    const gfx::Rect notice{200, login->Panel().Y1 + 42, 824, login->Panel().Y1 + 74};
    EXPECT_GT(count(first, notice, scale, red), 50 * scale * scale);
  }
  // The other modes; the cursor is in device pixels of the last layout.
  (void)sh_->Layout(2048, 1200);
  gfx::Input press;
  press.ButtonPressed[0] = true;
  const gfx::Rect sw = login->SwitchMode().Rect;
  press.Cursor = {sw.X0 + sw.X1, sw.Y0 + sw.Y1};
  (void)sh_->Update(press);
  ASSERT_EQ(login->Mode(), LoginMode::Create);
  for (double scale : {1.0, 2.0}) {
    const image::Picture create = draw(scale, "login-create");
    EXPECT_GT(count(create, login->Submit().Rect, scale, gold), 2000 * scale * scale);
  }
  gfx::Input f2;
  f2.Pressed.push_back(gfx::Key::F2);
  f2.KeyTicks[size_t(gfx::Key::F2)] = 1;
  (void)sh_->Update(f2);
  ASSERT_EQ(login->Mode(), LoginMode::Confirm);
  for (double scale : {1.0, 2.0}) draw(scale, "login-confirm");
}

// The launcher's loop shows the backdrop alone first, from the picture painted ahead, before
// the shell exists; the shell is built on the next tick, keeps that picture as its backdrop and
// draws the screen from the next frame on. At scale 2 the shell is built for the first frame.
TEST_F(ShellViewTest, BackdropFirstThenTheScreen) {
  auto bind = window_->Bind();
  const gfx::Color marker{1, 2, 3, 255};
  const auto painted = [marker] {
    return std::async(std::launch::deferred, [marker] {
      image::Picture p(1024, 600);
      p.Fill(marker);
      return p;
    });
  };
  int builds = 0;
  const auto build = [&]() -> Result<Shell*> {
    ++builds;
    sh_ = std::make_unique<Shell>(ShellConfig{}, faces_, log_);
    return sh_.get();
  };
  BackdropFirst loop(painted(), [] { return 1.0; }, build);
  ASSERT_TRUE(loop.Update({}));
  ASSERT_EQ(loop.Layout(1024, 600).Width, 1024);
  gfx::Image screen = gfx::Image::New(1024, 600);
  loop.Draw(screen);
  EXPECT_EQ(builds, 0) << "the first frame needs no shell";
  const image::Picture first = gfx::ReadPixels(screen);
  for (gfx::Point p : {gfx::Point{0, 0}, gfx::Point{512, 300}, gfx::Point{1023, 599}}) {
    EXPECT_EQ(first.At(p.X, p.Y), marker) << p.X << "," << p.Y;
  }
  ASSERT_TRUE(loop.Update({}));
  ASSERT_EQ(builds, 1);
  auto* login = dynamic_cast<LoginScreen*>(sh_->Current());
  ASSERT_TRUE(login);
  ASSERT_EQ(loop.Layout(1024, 600).Width, 1024);
  loop.Draw(screen);
  const image::Picture second = gfx::ReadPixels(screen);
  EXPECT_GT(count(second, login->Submit().Rect, 1, gold), 2000) << "the screen, over that backdrop";
  EXPECT_EQ(second.At(1023, 0), marker) << "the backdrop beneath";
  ASSERT_TRUE(loop.Update({}));
  EXPECT_EQ(builds, 1);

  // At scale 2 (a window twice the size) the picture painted at scale 1 does not fit: the shell
  // paints its own backdrop.
  BackdropFirst doubled(painted(), [] { return 1.0; }, build);
  ASSERT_TRUE(doubled.Update({}));
  ASSERT_EQ(doubled.Layout(2048, 1200).Width, 2048);
  gfx::Image large = gfx::Image::New(2048, 1200);
  doubled.Draw(large);
  EXPECT_EQ(builds, 2);
  EXPECT_NE(gfx::ReadPixels(large).At(1024, 600), marker);

  // A shell that cannot be built ends the loop with its error.
  BackdropFirst failing(painted(), [] { return 1.0; }, []() -> Result<Shell*> { return Fail("no shell"); });
  (void)failing.Layout(1024, 600);
  failing.Draw(screen);
  const Result<> ended = failing.Update({});
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error().Text(), "no shell");
}

TEST_F(ShellViewTest, UpdateAndLaunchPanelsAtBothScales) {
  auto bind = window_->Bind();
  ShellConfig cfg;
  cfg.Update = [release = release_](const Context& c, const tasks::ReportProgress& report) -> Result<bool> {
    report({.Stage = "Actualizando el cliente...", .Done = 12'000'000, .Total = 30'000'000});
    while (!*release && !c.StopRequested()) std::this_thread::sleep_for(1ms);
    return false;
  };
  cfg.ChooseEngine = [release = release_](const Context& c, const Server&, const std::string&,
                                          const tasks::ReportProgress& report) -> Result<Engine> {
    report({.Stage = "Bajando el juego de este servidor...", .Done = 5'000'000, .Total = 20'000'000});
    while (!*release && !c.StopRequested()) std::this_thread::sleep_for(1ms);
    return Fail(kCancelled, "cancelled");
  };
  sh_ = std::make_unique<Shell>(std::move(cfg), faces_, log_);
  auto* update = dynamic_cast<UpdateScreen*>(sh_->Current());
  ASSERT_TRUE(update);
  for (int i = 0; i < 400 && !update->Shown(); ++i) {
    std::this_thread::sleep_for(1ms);
    (void)sh_->Update({});
  }
  ASSERT_TRUE(update->Shown());
  for (double scale : {1.0, 2.0}) {
    const image::Picture shot = draw(scale, "update");
    // The bar's done share is drawn gold-ish at its left end.
    EXPECT_GT(count(shot, {356, 296, 400, 306}, scale, gold), 20 * scale * scale) << "the progress bar";
  }

  Server server;
  server.ID = "s1";
  server.Name = "Ferrow Eterno";
  for (bool resume : {false, true}) {
    LaunchScreen::Setup setup{.Server = server, .Character = "Lira"};
    if (resume) setup.Resume = entry::HandedResume{};
    LaunchScreen::Begin(*sh_, std::move(setup));
    (void)sh_->Update({});
    auto* launch = dynamic_cast<LaunchScreen*>(sh_->Current());
    ASSERT_TRUE(launch);
    for (int i = 0; i < 400 && !launch->PanelShown(); ++i) {
      std::this_thread::sleep_for(1ms);
      (void)sh_->Update({});
    }
    ASSERT_TRUE(launch->PanelShown());
    for (double scale : {1.0, 2.0}) {
      const image::Picture shot = draw(scale, resume ? "launch-resume" : "launch");
      EXPECT_GT(count(shot, {282, 200, 742, 236}, scale, gold), 100 * scale * scale) << "the gold title";
    }
  }
}

// A visit that reports a download and holds until released.
class HeldVisit final : public ServerVisit {
 public:
  explicit HeldVisit(std::shared_ptr<std::atomic<bool>> release) : release_(std::move(release)) {}
  std::string Licenses() const override { return ""; }
  int64_t Missing() const override { return 0; }
  size_t Scripts() const override { return 0; }
  std::string ScriptsHash() const override { return ""; }
  Result<void> Install(const Context& c, const std::string&, tasks::ReportProgress report) const override {
    report({.Stage = "x", .Done = 9'000'000, .Total = 24'000'000});
    while (!*release_ && !c.StopRequested()) std::this_thread::sleep_for(1ms);
    return Fail(kCancelled, "cancelled");
  }

 private:
  std::shared_ptr<std::atomic<bool>> release_;
};

TEST_F(ShellViewTest, ComeBackAndConnectingPanelsAtBothScales) {
  auto bind = window_->Bind();
  ShellConfig cfg;
  cfg.Visit = [release = release_](const Context&,
                                   const Server&) -> Result<std::shared_ptr<const ServerVisit>> {
    return std::make_shared<HeldVisit>(release);
  };
  entry::Entrega request;
  request.Server = {.ID = "s1", .Name = "Ferrow Eterno", .Address = "127.0.0.1:1", .Key = "00"};
  for (bool resume : {false, true}) {
    if (resume) request.Resume = entry::HandedResume{.Until = text::Time::FromUnix(4'000'000'000)};
    sh_ = NewGameShell(cfg, request, faces_, log_);
    const auto shown = [&] {
      if (ResumeScreen* r = sh_->Resuming()) return r->Words() == "Bajando lo nuevo del servidor...";
      auto* prepare = dynamic_cast<PrepareScreen*>(sh_->Current());
      return prepare && prepare->PanelShown();
    };
    for (int i = 0; i < 400 && !shown(); ++i) {
      std::this_thread::sleep_for(1ms);
      (void)sh_->Update({});
    }
    ASSERT_TRUE(shown());
    for (double scale : {1.0, 2.0}) {
      const image::Picture shot = draw(scale, resume ? "comeback" : "connecting");
      const gfx::Rect title = resume ? gfx::Rect{282, 205, 742, 240} : gfx::Rect{322, 210, 702, 245};
      EXPECT_GT(count(shot, title, scale, gold), 100 * scale * scale) << "the gold title";
      const gfx::Rect bar = resume ? gfx::Rect{316, 296, 360, 306} : gfx::Rect{356, 296, 400, 306};
      EXPECT_GT(count(shot, bar, scale, gold), 20 * scale * scale) << "the progress bar's done share";
    }
    *release_ = true;
    sh_.reset();
    *release_ = false;
  }
}

class ShownOrNot final : public WindowControl {
 public:
  bool Fullscreen() const override { return false; }
  void SetFullscreen(bool) override {}
  void Show() override { visible = true; }
  void Hide() override { visible = false; }
  bool Visible() const override { return visible; }
  gfx::Point Position() const override { return {}; }
  void SetPosition(int, int) override {}
  gfx::Size GetSize() const override { return {1024, 600}; }
  void SetSize(int, int) override {}
  bool visible = true;
};

TEST_F(ShellViewTest, TheHiddenLauncherDrawsNothing) {
  auto bind = window_->Bind();
  auto owned = std::make_unique<ShownOrNot>();
  ShownOrNot* window = owned.get();
  sh_ = std::make_unique<Shell>(ShellConfig{}, faces_, log_, std::move(owned));
  window->visible = false;
  const image::Picture hidden = draw(1, "hidden");
  window->visible = true;
  const image::Picture shown = draw(1, "shown");
  EXPECT_EQ(hidden.At(512, 300).A, 0);
  EXPECT_EQ(shown.At(512, 300).A, 255);
}

}  // namespace
}  // namespace tarvik::shell
