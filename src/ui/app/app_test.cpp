/*
 * Drives an App through its public calls, with fake screens on the test window, and checks sizing,
 * the end of a session, screen changes, interfaces and preferences. The fixture's factories give
 * each FakeScreen a reference to a Record that the fixture owns, so the counts can be read after
 * the App has dropped the screen. A test acts in the middle of an update through onUpdate, then
 * reads the records, the captured fullscreen states and the console text. Resume has to come
 * before any use of playing, since the Play factory sets that pointer.
 */
#include "ui/app/app.h"

#include <gtest/gtest.h>

#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/memory_tree.h"
#include "foundation/files/scratch.h"
#include "foundation/files/stream.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"

namespace tarvik::app {
namespace {

// A screen that records what the application asks of it.
struct Record {
  int updates = 0, draws = 0, closes = 0, interfaces = 0;
  std::optional<double> drawnScale;  // the lens's scale at the last draw; none: one to one
};

// Holds its Record by reference, so the record must outlive the screen; two screens given the same
// record add to the same counts.
class FakeScreen : public Screen {
 public:
  FakeScreen(Record& r, ScreenKind kind, Framing framing = Framing::Game)
      : r_(r), kind_(kind), framing_(framing) {}
  ScreenKind Kind() const override { return kind_; }
  Framing Frame() const override { return framing_; }
  Result<> Update(const gfx::Input&) override {
    ++r_.updates;
    // The update is counted before the hook runs, so a hook that reads the count finds its own
    // call included, and a failing update counts too.
    if (onUpdate) return onUpdate();
    return {};
  }
  void Draw(const render::Canvas& canvas) override {
    ++r_.draws;
    // A draw without a lens resets the value, so a scale left by an earlier draw is not taken for
    // that of the last one.
    r_.drawnScale = canvas.LensOf() ? std::optional(canvas.LensOf()->Scale) : std::nullopt;
  }
  void Close() override { ++r_.closes; }
  void InterfaceChanged() override { ++r_.interfaces; }
  // Set by a test once the screen exists; while it is empty, every update succeeds.
  std::function<Result<>()> onUpdate;

 private:
  Record& r_;
  ScreenKind kind_;
  Framing framing_;
};

// On the test window, for the draws.
class AppTest : public gfx::testing::GfxTest {
 protected:
  files::ScratchFolder scratch{"app"};
  files::Path folder = scratch.Root();
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log{wall, &console};
  mixer::Mixer mixer;
  audio::Context sound{mixer};
  Record enter, play;
  // Borrowed: the App owns the screen. Null until the Play factory first runs, and pointed at the
  // new screen each time it runs again.
  FakeScreen* playing = nullptr;
  std::vector<bool> fullscreen;  // each state the window was given
  // The Play factory reads this when it is called, not when the App is made, so it has to be set
  // before Resume.
  Framing framing = Framing::Game;

  // The factories and the window function capture the fixture, so the App must not outlive the
  // test. Without withSound, Assets().Sound stays null and a test must not reach through it.
  std::unique_ptr<App> make(bool withSound = false) {
    GameAssets assets;
    assets.Files = std::make_shared<files::MemoryTree>();
    if (withSound) assets.Sound = std::make_unique<audio::Player>(assets.Files, sound, log);
    ScreenFactories screens{
        .Enter = [this](App&, const std::string&,
                        bool) { return std::make_unique<FakeScreen>(enter, ScreenKind::Enter); },
        .Play =
            [this](App&, std::unique_ptr<clientcore::Link>, std::unique_ptr<clientcore::Game>,
                   const std::string&) {
              auto s = std::make_unique<FakeScreen>(play, ScreenKind::Play, framing);
              playing = s.get();
              return s;
            }};
    auto app = App::New(std::move(assets), std::move(screens),
                        {.SetFullscreen = [this](bool on) { fullscreen.push_back(on); }}, log);
    EXPECT_TRUE(app.has_value()) << app.error().Text();
    return std::move(*app);
  }
  // Each key is entered in both forms: a tick count of 1 in KeyTicks and an entry in Pressed. Two
  // keys in one call make a chord held in the same tick.
  static gfx::Input pressing(std::initializer_list<gfx::Key> keys) {
    gfx::Input in;
    for (gfx::Key k : keys) {
      in.KeyTicks[static_cast<size_t>(k)] = 1;
      in.Pressed.push_back(k);
    }
    return in;
  }
};

TEST_F(AppTest, TheLogicalScreenFollowsHowThePlayScreenFramesTheGame) {
  struct Case {
    Framing framing;
    int w, h;
    gfx::Size want, view;
  };
  // Watching at 800 x 500 widens to 1024 and keeps the window's shape: 1024 / 800 = 1.28 and 500 *
  // 1.28 = 640. At 1300 x 900 the window's size is taken as it is. Studio stays at 1180 x 600 for
  // both windows, while StudioWorld starts there and follows the larger window. The game's view is
  // the layout's 800 x 600 except when watching, where it is the whole screen.
  const Case cases[] = {
      {Framing::Game, 1600, 1200, {800, 600}, {800, 600}},
      {Framing::Watching, 800, 500, {1024, 640}, {1024, 640}},
      {Framing::Watching, 1300, 900, {1300, 900}, {1300, 900}},
      {Framing::Studio, 800, 500, {1180, 600}, {800, 600}},
      {Framing::Studio, 3000, 2000, {1180, 600}, {800, 600}},
      {Framing::StudioWorld, 800, 500, {1180, 600}, {800, 600}},
      {Framing::StudioWorld, 1500, 900, {1500, 900}, {800, 600}},
  };
  for (const Case& c : cases) {
    framing = c.framing;
    auto app = make();
    EXPECT_EQ(app->LayoutScreen(c.w, c.h), (gfx::Size{800, 600})) << "no screen yet: the layout's";
    app->Resume({}, {}, nullptr, nullptr, "Ana");
    EXPECT_EQ(app->LayoutScreen(c.w, c.h), c.want) << int(c.framing) << " " << c.w;
    EXPECT_EQ(app->GameView(), c.view) << int(c.framing) << " " << c.w;
  }
  // Only a play screen frames the game otherwise.
  framing = Framing::Watching;
  auto app = make();
  app->Start({}, {}, "Ana", false);
  EXPECT_EQ(app->LayoutScreen(2000, 2000), (gfx::Size{800, 600}));
}

TEST_F(AppTest, DrawsAtTheScaleOfTheLastLayout) {
  auto app = make();
  app->Resume({}, {}, nullptr, nullptr, "Ana");
  // Named so that it lives to the end of the test, across both images and both draws.
  auto binding = window_->Bind();
  gfx::Image image = gfx::Image::New(800, 600);
  app->Draw(image);
  EXPECT_EQ(play.drawnScale, std::nullopt) << "before any layout: one to one";
  // The scale is 1200 / 800 = 900 / 600 = 1.5, and the next Draw hands it to the screen as the
  // canvas's lens.
  EXPECT_EQ(app->Layout(1200, 900), (gfx::Size{1200, 900}));
  EXPECT_EQ(app->Outer(), (gfx::Size{800, 600}));
  gfx::Image big = gfx::Image::New(1200, 900);
  app->Draw(big);
  EXPECT_EQ(play.drawnScale, 1.5);
  // The cursor is divided by the same scale: 301 / 1.5 = 200.67, cut to 200, and 150 / 1.5 = 100.
  EXPECT_EQ(app->CursorAt({301, 150}), (gfx::Point{200, 100}));
}

TEST_F(AppTest, TheSessionEndsTheLoopOnlyWithoutALeaveFunction) {
  auto app = make();
  app->Resume({}, {}, nullptr, nullptr, "Ana");
  ASSERT_TRUE(app->Update({}).has_value());
  playing->onUpdate = [&] {
    app->Leave({.Message = "bye"});
    return Result<>();
  };
  auto ended = app->Update({});
  ASSERT_FALSE(ended.has_value());
  EXPECT_TRUE(ended.error().Is(gfx::kEnd)) << "the screen's update succeeded, the session is over";
  EXPECT_EQ(play.closes, 1) << "nothing outlives the loop";

  std::vector<Departure> left;
  // A second Resume on the same App begins a new session with a new play screen, so the hook has
  // to be set again on the new playing.
  app->Resume({}, [&](Departure d) { left.push_back(std::move(d)); }, nullptr, nullptr, "Ana");
  playing->onUpdate = [&] {
    app->Leave({.FromGame = true, .Message = "bye"});
    return Result<>();
  };
  // With a leave function the departure goes there, once, and the update succeeds, so a loop
  // around it would go on.
  EXPECT_TRUE(app->Update({}).has_value());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].FromGame);
  EXPECT_FALSE(app->Over());
}

TEST_F(AppTest, RunningTheLoopClosesTheApplicationAtItsEnd) {
  auto app = make(true);
  app->Resume({}, {}, nullptr, nullptr, "Ana");
  // Music has to be playing first: the ID is 0 on a closed player, and the check after the loop
  // would prove nothing if it had never been anything else.
  app->Assets().Sound->Music(7);
  playing->onUpdate = [&] {
    if (play.updates == 3) app->Leave({});
    return Result<>();
  };
  // Run turns the end of a session into success, where Update alone reports it as the kEnd error.
  ASSERT_TRUE(app::Run(*window_, *app, {.TicksPerSecond = 480}).has_value())
      << "the session's end is a normal end";
  EXPECT_EQ(play.updates, 3);
  // A lower bound, because a screen may be closed more than once and FakeScreen counts each call.
  EXPECT_GE(play.closes, 1);
  EXPECT_EQ(app->Assets().Sound->MusicID(), 0);

  // The App can be resumed after a loop has closed it. This time the screen itself fails, and Run
  // returns that error with its text unchanged.
  app->Resume({}, {}, nullptr, nullptr, "Ana");
  playing->onUpdate = [] { return Result<>(Fail("lost")); };
  auto failed = app::Run(*window_, *app, {.TicksPerSecond = 480});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().Text(), "lost");
}

TEST_F(AppTest, AScreenErrorEndsTheLoopAfterEverythingIsReleased) {
  auto app = make(true);
  app->Resume({}, {}, nullptr, nullptr, "Ana");
  app->Assets().Sound->Music(7);
  playing->onUpdate = [] { return Result<>(Fail("the link broke")); };
  // No Run surrounds this call, so the closed screen and the silent player below are the work of
  // Update itself.
  auto ended = app->Update({});
  ASSERT_FALSE(ended.has_value());
  EXPECT_EQ(ended.error().Text(), "the link broke");
  EXPECT_EQ(play.closes, 1);
  EXPECT_EQ(app->Assets().Sound->MusicID(), 0) << "the sound player was closed";
  app->Close();  // again: harmless for the player; the screen's own Close does nothing twice
  EXPECT_EQ(app->Assets().Sound->MusicID(), 0);
}

TEST_F(AppTest, AScreenTakesOverAfterTheUpdateThatShowedIt) {
  auto app = make(true);
  app->Start({}, {}, "Ana", false);
  Record creation;
  FakeScreen* entering = static_cast<FakeScreen*>(app->Current());
  entering->onUpdate = [&] {
    // Replacing the screen at once would destroy the entering screen, and with it the very
    // function that is running, so Show only sets the new one waiting.
    app->Show(std::make_unique<FakeScreen>(creation, ScreenKind::Creation));
    EXPECT_EQ(app->Current(), entering) << "the showing screen finishes its update";
    return Result<>();
  };
  // The change happens before this call returns, but the new screen gets its first update only
  // from the next call, hence the count of 0 and then 1.
  ASSERT_TRUE(app->Update({}).has_value());
  EXPECT_EQ(app->Current()->Kind(), ScreenKind::Creation);
  EXPECT_EQ(creation.updates, 0);
  ASSERT_TRUE(app->Update({}).has_value());
  EXPECT_EQ(creation.updates, 1);
  EXPECT_EQ(app->Assets().Sound->MusicID(), 2) << "the creation screen's music";
}

TEST_F(AppTest, AnInterfaceIsTakenWholeOrNotAtAll) {
  auto app = make();
  app->Resume({}, {}, nullptr, nullptr, "Ana");
  uilayout::Layout layout = uilayout::BuiltinLayout();
  layout.Screen = {1024, 768};
  uilayout::Keys keys = uilayout::BuiltinKeys();
  keys.Sheets["nowhere"] = {"F5"};  // a sheet the layout lacks
  // The keys are checked against the layout that comes with them. One unknown sheet refuses both,
  // so the 1024 x 768 screen is not taken either, though nothing is wrong with it.
  EXPECT_FALSE(app->UseInterface(layout, keys).has_value());
  EXPECT_EQ(app->Layout().Screen.Width, 800) << "nothing changed";
  EXPECT_EQ(play.interfaces, 0);

  keys.Sheets.clear();
  // The list replaces the built-in chords instead of adding to them, which is why F11 stops
  // working below.
  keys.Fullscreen = std::vector<std::string>{"F9"};
  ASSERT_TRUE(app->UseInterface(layout, keys).has_value());
  EXPECT_EQ(app->LayoutScreen(2000, 2000), (gfx::Size{1024, 768}));
  EXPECT_EQ(play.interfaces, 1) << "the play screen hears of it";
  ASSERT_TRUE(app->Update(pressing({gfx::Key::F11})).has_value());
  EXPECT_FALSE(app->Prefs().Fullscreen) << "F11 is no longer bound";
  ASSERT_TRUE(app->Update(pressing({gfx::Key::F9})).has_value());
  EXPECT_TRUE(app->Prefs().Fullscreen);
}

TEST_F(AppTest, ThePreferencesReachTheSoundAndTheWindow) {
  auto app = make(true);
  app->UsePrefs({}, nullptr);  // no file: changes are applied, never saved
  struct Case {
    int64_t quiet;
    double level;
  };
  // The setting is how much quieter the music is, in percent: 40 gives a level of 1 - 40 / 100 =
  // 0.6. Values outside 0 to 100 are clamped, so -5 plays at full level and 150 is as silent as
  // 100.
  for (const Case c : {Case{-5, 1.0}, Case{0, 1.0}, Case{40, 0.6}, Case{100, 0.0}, Case{150, 0.0}}) {
    app->Change([&](clientcore::Prefs& p) { p.QuietMusic = c.quiet; });
    EXPECT_DOUBLE_EQ(app->Assets().Sound->MusicGain(), audio::GainOf(c.level)) << c.quiet;
  }
  app->Change([](clientcore::Prefs& p) {
    p.MuteMusic = true;
    p.Fullscreen = true;
  });
  EXPECT_FALSE(app->Assets().Sound->MusicOn());
  EXPECT_TRUE(app->Assets().Sound->SoundOn());
  // Only the last state counts here, since the window may have been given others before it.
  EXPECT_EQ(fullscreen.back(), true);
}

TEST_F(AppTest, AnAdjustmentIsAppliedButNotSavedUntilTheNextChange) {
  const files::Path path = folder / "options.json";
  auto app = make(true);
  app->UsePrefs(path, nullptr);
  app->Adjust([](clientcore::Prefs& p) {
    p.QuietMusic = 40;
    p.MuteSound = true;
  });
  EXPECT_DOUBLE_EQ(app->Assets().Sound->MusicGain(), audio::GainOf(0.6));
  EXPECT_FALSE(app->Assets().Sound->SoundOn());
  EXPECT_FALSE(files::Exists(path));
  // Change writes all the preferences, so the music level adjusted earlier reaches the file along
  // with the fullscreen setting.
  app->Change([](clientcore::Prefs& p) { p.Fullscreen = true; });
  // A missing file reads as empty text, so the test fails on the search instead of on an absent
  // value.
  EXPECT_NE(files::Read(path).value_or("").find("\"quietMusic\": 40"), std::string::npos);
}

TEST_F(AppTest, TheFullscreenChordFlipsAndSavesTheSetting) {
  const files::Path path = folder / "options.json";
  auto app = make();
  app->UsePrefs(path, nullptr);
  ASSERT_TRUE(app->Update(pressing({gfx::Key::F11})).has_value());
  EXPECT_TRUE(app->Prefs().Fullscreen);
  EXPECT_EQ(fullscreen.back(), true);
  auto saved = files::Read(path);
  ASSERT_TRUE(saved.has_value());
  EXPECT_NE(saved->find("\"fullscreen\": true"), std::string::npos) << *saved;
  // The options hold the session: the user's alone. Windows has no mode bits, only "read-only",
  // and keeps the file as private as its folder's access list: there it stays writable.
  auto info = files::Info(path);
  ASSERT_TRUE(info.has_value()) << info.error().Text();
#ifdef _WIN32
  EXPECT_EQ(info->ModeBits, 0666u);
#else
  EXPECT_EQ(info->ModeBits, 0600u);
#endif

  // The other chord for the same setting, which turns off what F11 turned on.
  ASSERT_TRUE(app->Update(pressing({gfx::Key::LeftAlt, gfx::Key::Return})).has_value());
  EXPECT_FALSE(app->Prefs().Fullscreen);
  EXPECT_EQ(fullscreen.back(), false);
}

TEST_F(AppTest, ABrokenPreferencesFileIsKeptBeforeTheFirstSaveOverIt) {
  const files::Path path = folder / "options.json";
  ASSERT_TRUE(files::MakeFolders(folder).has_value());
  // The text ends right after a key, so it is no complete JSON document and cannot be parsed.
  ASSERT_TRUE(files::WriteInPlace(path, "{\"name\": \"Ana\", \"session\": ").has_value());
  auto app = make();
  app->UsePrefs(path, nullptr);
  EXPECT_NE(console.Text().find("preferences: "), std::string::npos) << console.Text();
  // The name stands whole in the file, yet nothing is taken from a document that fails to parse.
  EXPECT_EQ(app->Prefs().Name, "");
  app->Change([](clientcore::Prefs& p) { p.HideNames = true; });
  // Appended to the text of the path, because the / operator would look for a child of
  // options.json.
  auto kept = files::Read(files::Path(path.string() + ".damaged"));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(*kept, "{\"name\": \"Ana\", \"session\": ");
  auto saved = files::Read(path);
  ASSERT_TRUE(saved.has_value());
  EXPECT_NE(saved->find("hideNames"), std::string::npos);
}

TEST_F(AppTest, AFailedSaveIsLoggedAndTheChangeStays) {
  ASSERT_TRUE(files::MakeFolders(folder).has_value());
  // A plain file where the save needs a folder makes the save fail without relying on permissions.
  ASSERT_TRUE(files::WriteInPlace(folder / "file", "").has_value());
  auto app = make();
  app->UsePrefs(folder / "file" / "options.json", nullptr);
  app->Change([](clientcore::Prefs& p) { p.HideTips = true; });
  EXPECT_TRUE(app->Prefs().HideTips);
  EXPECT_NE(console.Text().find("preferences: "), std::string::npos);
}

}  // namespace
}  // namespace tarvik::app
