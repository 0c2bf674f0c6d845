/*
 * Steps a shell built by NewGameShell frame by frame, over a fake window, a visit that installs
 * nothing and a stub in-game screen. The fixture's callbacks read its flags and its greeting when
 * they are called, so a test steers the run by setting them before make. The cases cover entering
 * and leaving a game, Escape while connecting, the three endings of a come-back and the error
 * texts.
 */
#include "ui/shell/game_shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "foundation/files/memory_tree.h"
#include "game/clientcore/refused.h"
#include "ui/shell/resume_screen.h"
#include "ui/widgets/problem.h"

namespace tarvik::shell {
namespace {

using namespace std::chrono_literals;

// Reports a fixed position, size and fullscreen state, which results must repeat, and keeps the
// last SetSize so that a test can see whether the shell resized the window.
class FakeWindow final : public WindowControl {
 public:
  bool Fullscreen() const override { return true; }
  void SetFullscreen(bool) override {}
  void Show() override {}
  void Hide() override {}
  bool Visible() const override { return true; }
  gfx::Point Position() const override { return {40, 30}; }
  void SetPosition(int, int) override {}
  gfx::Size GetSize() const override { return {1100, 700}; }
  void SetSize(int w, int h) override { sized = {w, h}; }
  gfx::Size sized;
};

// A visit with nothing to download and one script, whose hash is the consent that the first test
// expects to find recorded.
class Installed final : public ServerVisit {
 public:
  std::string Licenses() const override { return ""; }
  int64_t Missing() const override { return 0; }
  size_t Scripts() const override { return 1; }
  std::string ScriptsHash() const override { return "h1"; }
  Result<void> Install(const Context&, const std::string&, tasks::ReportProgress) const override {
    return {};
  }
};

// An in-game screen that only says which session it was given.
class Stub final : public app::Screen {
 public:
  explicit Stub(app::ScreenKind kind) : kind_(kind) {}
  app::ScreenKind Kind() const override { return kind_; }
  Result<> Update(const gfx::Input&) override { return {}; }
  void Draw(const render::Canvas&) override {}
  void Close() override {}

 private:
  app::ScreenKind kind_;
};

class GameShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = font::LoadBuiltin();
    ASSERT_TRUE(loaded.has_value());
    faces = *loaded;
    request.Server = {.ID = "srv", .Name = "Orvane", .Address = "127.0.0.1:1", .Key = "00"};
    request.Ticket = "t.k";
    request.Character = "Ana";
  }

  // Builds a real App over an empty file tree, with the stub as its entering screen. The greeting
  // is copied in at this moment, so a test that needs another one must assign it before make.
  Result<app::Opened> openGame() {
    app::GameAssets assets;
    assets.Files = std::make_shared<files::MemoryTree>();
    app::ScreenFactories screens{
        .Enter = [this](app::App&, std::string character, bool) -> std::unique_ptr<app::Screen> {
          // Kept so that a test can check which character the shell asked to enter.
          entered = std::move(character);
          return std::make_unique<Stub>(app::ScreenKind::Enter);
        }};
    TRY(std::unique_ptr<app::App> made, app::App::New(std::move(assets), std::move(screens), {}, log));
    return app::Opened{.App = std::move(made), .Greet = greet};
  }

  ShellConfig config() {
    ShellConfig cfg;
    cfg.Visit = [this](const Context& context, const Server&) -> Result<std::shared_ptr<const ServerVisit>> {
      // Counted before the wait below, so a held visit counts too. While hold is set the visit
      // sleeps in short steps, and a cancelled context makes Sleep fail, which leaves the loop.
      ++visits;
      while (hold) TRY_VOID(context.Sleep(5 * clock::kMillisecond));
      if (visitFails) return Fail(clientcore::Refused(14));
      return std::make_shared<Installed>();
    };
    cfg.Open = [this](const Server&) { return openGame(); };
    return cfg;
  }

  void make() {
    auto window = std::make_unique<FakeWindow>();
    // The shell takes ownership of the window on the next line; this pointer is good only while
    // that shell lives.
    shownWindow = window.get();
    sh = NewGameShell(config(), request, faces, log, std::move(window), &realWall);
  }

  // Steps at the window's pace until the shell has an application or a result, or the limit: the
  // panel's half second is then as long as a player would wait, which a sanitized build's opening
  // of the game stays well within.
  Result<> settle() {
    Result<> out;
    // At most 2000 steps of 16 ms, about 32 seconds. PlayOutcome gives kSalir as long as no result
    // is stored, so any other kind means that the play has ended.
    for (int i = 0; i < 2000 && out && !sh->App() && sh->PlayOutcome().Kind == entry::kSalir; ++i) {
      std::this_thread::sleep_for(16ms);
      out = sh->Update({});
    }
    return out;
  }

  font::Typefaces faces;
  clock::SystemWall realWall;
  log::Logger log{realWall};
  entry::Entrega request;
  enter::Greet greet = [](const std::string&,
                          const std::string&) -> Result<std::unique_ptr<clientcore::Link>> {
    return Fail("connection refused");
  };
  // Atomic because the visit runs in the shell's background job while the test reads and sets
  // these on its own thread.
  std::atomic<int> visits = 0;
  std::atomic<bool> hold = false;
  std::atomic<bool> visitFails = false;
  std::string entered;
  FakeWindow* shownWindow = nullptr;
  // Declared last, so it is destroyed first, while the log, the clock and the flags its callbacks
  // use still exist.
  std::unique_ptr<Shell> sh;
};

TEST_F(GameShellTest, TheHandedServerIsVisitedOpenedAndEnteredWithTheHandedSound) {
  request.Sound = {.MuteMusic = true, .Music = 0.125, .Sounds = 1};
  request.Scripts = "h1";
  request.Window = {.X = 40, .Y = 30, .Width = 1100, .Height = 700};
  make();
  ASSERT_TRUE(dynamic_cast<PrepareScreen*>(sh->Current()));
  ASSERT_TRUE(settle());
  ASSERT_NE(sh->App(), nullptr);
  // The connecting screen stays the shell's current screen while the app runs, so it can still be
  // asked whether its panel appeared.
  EXPECT_FALSE(dynamic_cast<PrepareScreen*>(sh->Current())->PanelShown())
      << "a quick connection shows no panel";
  EXPECT_EQ(visits, 1);
  EXPECT_EQ(entered, "Ana");
  // A handed volume of 0.125 leaves 87.5 percent to take away, held as 88; the full volume of the
  // sounds leaves 0.
  EXPECT_EQ(sh->App()->Prefs().QuietMusic, 88);
  EXPECT_EQ(sh->App()->Prefs().QuietSound, 0);
  EXPECT_TRUE(sh->App()->Prefs().MuteMusic);
  EXPECT_EQ(sh->App()->Scripts().ID, "server:srv");
  EXPECT_FALSE(sh->App()->Scripts().Declined);
  // The consent the install met is recorded on the frame loop, in the one store the App uses.
  EXPECT_EQ(sh->Prefs().Scripts.at("server:srv"), "h1");
  // Compares addresses, not contents: a change made through either one is seen by both.
  EXPECT_EQ(&sh->Prefs(), &sh->App()->Prefs());
  EXPECT_EQ(shownWindow->sized, (gfx::Size{})) << "the window stays as the launcher placed it";

  // A departure that is no restart records the result and ends the loop.
  sh->App()->Leave({.FromGame = true, .Message = "Adiós."});
  EXPECT_EQ(sh->App(), nullptr);
  const entry::PlayResult r = sh->PlayOutcome();
  EXPECT_EQ(r.Kind, entry::kVolver);
  EXPECT_EQ(r.Message, "Adiós.");
  EXPECT_TRUE(r.Played);
  // Written as a number on purpose of the format: raising kHandoffVersion makes this line fail.
  EXPECT_EQ(r.Version, 1);
  ASSERT_TRUE(r.Window);
  EXPECT_EQ(r.Window->Width, 1100);
  EXPECT_TRUE(r.Window->Fullscreen);
  // Leave stores the result at once, but the loop learns of the end only on the next Update.
  auto ended = sh->Update({});
  ASSERT_FALSE(ended);
  EXPECT_TRUE(ended.error().Is(gfx::kEnd));
}

TEST_F(GameShellTest, EscapeWhileConnectingEndsWithTheCancelText) {
  // Keeps the visit waiting, so the job cannot finish before the key is pressed.
  hold = true;
  make();
  EXPECT_EQ(sh->PlayOutcome().Kind, entry::kSalir);
  EXPECT_EQ(sh->PlayOutcome().Character, "");
  // Passes the 30 frames after which the panel shows. No stage has given a total, so the count of
  // frames alone brings it up.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(sh->Update({}));
  EXPECT_TRUE(dynamic_cast<PrepareScreen*>(sh->Current())->PanelShown());
  gfx::Input escape;
  // Sets both the list of presses and a tick count of 1, as for a key that went down on this very
  // frame.
  escape.Pressed.push_back(gfx::Key::Escape);
  escape.KeyTicks[size_t(gfx::Key::Escape)] = 1;
  ASSERT_TRUE(sh->Update(escape));
  // The result is already there, so this returns without taking a step.
  ASSERT_TRUE(settle());
  const entry::PlayResult r = sh->PlayOutcome();
  EXPECT_EQ(r.Kind, entry::kError);
  EXPECT_EQ(r.Message, "Cancelaste la entrada al servidor.");
  EXPECT_FALSE(r.Played);
}

TEST_F(GameShellTest, AComeBackInTheGameProcessEndsInAResultForTheLauncher) {
  struct Case {
    const char* name;
    Result<std::unique_ptr<clientcore::Link>> greeting;
    std::string_view kind;
    std::string reason;
    // Whether Update itself returns the end of the loop, which EndComingBack does only when it
    // hands over to another engine.
    bool ends;
  };
  Case cases[] = {
      {"ticket spent", Fail(enter::kTicketSpentKind, "{}", enter::kTicketSpent), entry::kRelanzar, "entrar",
       false},
      {"a final refusal", Fail(clientcore::Refused(14)), entry::kError, "", false},
      {"a newer client", Fail(clientcore::Refused(1)), entry::kRelanzar, "motor", true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto error = c.greeting.error();
    greet = [error](const std::string&, const std::string&) -> Result<std::unique_ptr<clientcore::Link>> {
      return Fail(error);
    };
    // A minute ahead, far beyond the loop's 2000 short sleeps, so the deadline should not decide a
    // case.
    const text::Time until = text::Time::FromUnixNanos(realWall.Now().UnixNanos).Add(60s);
    request.Resume = entry::HandedResume{.Token = {std::byte{7}}, .Until = until};
    make();
    ASSERT_NE(sh->Resuming(), nullptr);
    Result<> out;
    // Stops when the shell is no longer resuming or when Update fails, which is the expected end
    // of the third case.
    for (int i = 0; i < 2000 && out && sh->Resuming(); ++i) {
      std::this_thread::sleep_for(1ms);
      out = sh->Update({});
    }
    EXPECT_EQ(out.has_value(), !c.ends);
    const entry::PlayResult r = sh->PlayOutcome();
    EXPECT_EQ(r.Kind, c.kind);
    EXPECT_EQ(r.Character, "Ana");
    EXPECT_TRUE(r.Played);
    if (c.reason.empty()) {
      EXPECT_EQ(r.Message, "No se pudo volver a Orvane. " + std::string(clientcore::RefusalText(14)));
      EXPECT_FALSE(r.Relaunch);
    } else {
      ASSERT_TRUE(r.Relaunch);
      EXPECT_EQ(r.Relaunch->Reason, c.reason);
      // Only a change of engine hands the token on; after a spent ticket there is nothing left to
      // resume with.
      EXPECT_EQ(r.Relaunch->Resume.has_value(), c.reason == "motor");
      if (r.Relaunch->Resume) {
        EXPECT_EQ(r.Relaunch->Resume->Until.UnixNanos(), until.UnixNanos());
      }
    }
    // Drops this shell before the next case assigns a new greeting and request.
    sh.reset();
  }
}

TEST(PreparedProblemTest, TheOriginalsAndACancelHaveTheirOwnTexts) {
  // The wrap shows that the kind is found beneath added context.
  EXPECT_EQ(PreparedProblem(Error(kNeedsOriginals, "x").Wrap("install")), kNeedsOriginals.name);
  EXPECT_EQ(PreparedProblem(Error(kCancelled, "cancelled")), "Cancelaste la entrada al servidor.");
  EXPECT_EQ(PreparedProblem(Error("x")), widgets::DownloadProblem(Error("x")));
}

}  // namespace
}  // namespace tarvik::shell
