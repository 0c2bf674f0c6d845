/*
 * Runs a real play screen against a server end held by the test, with the scripts' engines
 * replaced by fakes that record what they are given. The fixture builds the application once per
 * test; start() then links a client game to the server over an in-memory pipe, waits until the
 * player stands and puts the screen over it. A test feeds one Update per tick, then checks the
 * screen's state, the messages read at the server's end, or the records of hooks, engine inputs
 * and departures. Screens started in one test share those records. The last tests check plain
 * functions without the fixture.
 */
#include "ui/play/play_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "foundation/clock/clock.h"
#include "foundation/files/memory_tree.h"
#include "foundation/files/scratch.h"
#include "foundation/files/stream.h"
#include "game/clientcore/test_game.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"
#include "platform/net/pipe.h"
#include "wire/transport/conn.h"

namespace tarvik::play {
namespace {

using namespace std::chrono_literals;

// An engine that answers each frame with the next scripted output and keeps the inputs.
struct FakeEngine final : exchange::Engine {
  // Borrowed from the fixture, like `closes`; either may be null, and then nothing is recorded
  // there. The pointed-to records must outlive the engine.
  std::vector<exchange::Input>* inputs = nullptr;
  std::function<exchange::Output(const exchange::Input&)> answer;
  bool off = false;
  int* closes = nullptr;
  void Close() override {
    // Counts a close only while the engine is on: a second Close, or one after SwitchOff, finds
    // `off` set and adds nothing. Tests can therefore expect exactly 2 when a screen with two
    // engines ends.
    if (!off && closes) ++*closes;
    off = true;
  }
  exchange::Output Frame(const exchange::Input& in) override {
    // Recorded before the `off` check, so an input handed to a stopped engine still shows up in
    // the record.
    if (inputs) inputs->push_back(in);
    if (off || !answer) return exchange::Unanswered(in);
    exchange::Output out = answer(in);
    // Gives one flag per interface event. An answer that leaves `Taken` empty is padded with
    // false, so a test that says nothing about events takes none of them.
    out.Taken.resize(in.GUI.size());
    return out;
  }
  bool Off() const override { return off; }
  void SwitchOff() override { off = true; }
};

// A mode that records the hooks in the order they ran and may act in them.
struct Recorder final : PlayMode {
  // Must be set before the screen gets the mode: the hooks write through it without a check. The
  // two callbacks below may stay empty.
  std::vector<std::string>* calls = nullptr;
  std::function<void(PlayHost&)> onTick;
  std::function<bool(PlayHost&)> onInput;
  void Tick(PlayHost& host) override {
    calls->push_back("tick");
    if (onTick) onTick(host);
  }
  void Resize(PlayHost&) override { calls->push_back("resize"); }
  void Resized(PlayHost&) override { calls->push_back("resized"); }
  void Frame(PlayHost&, std::span<const dmgui::InputEvent>, std::vector<bool>&) override {
    calls->push_back("frame");
  }
  bool Input(PlayHost& host) override {
    calls->push_back("input");
    // Without a callback the answer is false, which leaves the tick's input to the screen.
    return onInput && onInput(host);
  }
  void Close(PlayHost&) override { calls->push_back("close"); }
  // What DrawInstead answers. The default claims nothing, so the next mode is asked and the world
  // is drawn as usual.
  DrawTurn turn = DrawTurn::None;
  std::string name;
  DrawTurn DrawInstead(PlayHost&, const render::Canvas&) override {
    calls->push_back("instead " + name);
    return turn;
  }
  void DrawOver(PlayHost&, const render::Canvas&) override { calls->push_back("over " + name); }
};

// A play session over an in-memory connection: the server's end is `server`, the player stands
// at 20, 20 on map 1 of the test content, and the application's scripts run in fake engines.
class PlayTest : public gfx::testing::GfxTest {
 protected:
  // Stands before `log`, as does `console`: the logger is built from both, and members are
  // initialized in the order they are declared.
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log{wall, &console};
  std::unique_ptr<transport::Conn> server;
  std::unique_ptr<app::App> app;
  std::vector<app::Departure> departures;
  // One entry per engine frame, oldest first. They keep growing over a whole test, so back() is
  // the latest tick and size() counts the frames so far.
  std::vector<exchange::Input> kitInputs, scriptInputs;
  std::function<exchange::Output(const exchange::Input&)> kitAnswer, scriptAnswer;
  bool kitFails = false;
  // Shared by the base interface's engine and the server scripts' engine, so a screen that ends
  // with both running adds 2.
  int closes = 0;
  // Counts attempts to start the base interface, the failed ones included.
  int kitStarts = 0;
  std::vector<std::string> calls;
  PlayModes modes;  // handed to the next play screen made
  // Holds a screen made as a first entry; it stays null when the application makes the screen
  // itself.
  std::unique_ptr<PlayScreen> own;
  std::function<void(clientcore::GameContent&)> shapeContent;  // changes the test content first
  std::function<void(app::Departure)> onLeave;
  std::vector<int> rates;           // the frame loop's ticks per second as set
  std::vector<std::string> titles;  // the window's titles as set

  // The screens close while everything they report to still stands: the members above are
  // destroyed in reverse order, the records of the hooks before the application.
  ~PlayTest() override {
    // This screen was built on `*app`, so it has to go before the application does.
    own.reset();
    app.reset();
  }

  void SetUp() override {
    app::GameAssets assets;
    assets.Files = std::make_shared<files::MemoryTree>();
    assets.Images = std::make_unique<render::Images>(*assets.Files);
    // The application makes the play screen itself, as the enter screen and the come-back have it.
    app::ScreenFactories screens{.Play = [this](app::App& a, std::unique_ptr<clientcore::Link> link,
                                                std::unique_ptr<clientcore::Game> game,
                                                const std::string&) -> std::unique_ptr<app::Screen> {
      // Moves the modes out, so they serve one screen; start() fills the member again before the
      // next one is made.
      return std::make_unique<PlayScreen>(a, std::move(link), std::move(game), std::move(modes), 1);
    }};
    app::WindowControl window{.SetTicksPerSecond = [this](int ticks) { rates.push_back(ticks); },
                              .SetTitle = [this](std::string title) { titles.push_back(std::move(title)); }};
    auto made = app::App::New(std::move(assets), std::move(screens), std::move(window), log);
    ASSERT_TRUE(made) << made.error().Text();
    app = std::move(*made);
    const auto& size = app->Layout().Screen;
    // Lays the application out at the layout's own screen size. That keeps the scale at 1, which
    // the click helpers rely on when they treat logical and device pixels as equal.
    app->Layout(static_cast<int>(size.Width), static_cast<int>(size.Height));
    // Two packages, one marked as the kit: the base interface and the server's scripts are started
    // separately, and the host below gets one call for each.
    app->UseScripts({{.Name = "kit", .Kit = true}, {.Name = "server"}}, "server:test", {});
    app->UseScriptHost(
        [this](const std::vector<exchange::Package>& packages, const exchange::Store&,
               const std::optional<exchange::UI>&) -> Result<std::unique_ptr<exchange::Engine>> {
          // The kit is told apart by arriving alone and marked; any other set of packages is taken
          // for the server's scripts.
          const bool kit = packages.size() == 1 && packages[0].Kit;
          // Counted before the forced failure, so a start that fails and a later one that works
          // make 2.
          if (kit) ++kitStarts;
          if (kit && kitFails) return Fail("boom");
          auto engine = std::make_unique<FakeEngine>();
          engine->inputs = kit ? &kitInputs : &scriptInputs;
          engine->closes = &closes;
          engine->answer = [this, kit](const exchange::Input& in) {
            // Looked up again on each frame, by reference to the fixture's member, so a test can
            // replace an answer between two ticks without restarting the engine.
            const auto& f = kit ? kitAnswer : scriptAnswer;
            return f ? f(in) : exchange::Unanswered(in);
          };
          return std::unique_ptr<exchange::Engine>(std::move(engine));
        });
  }

  // Starts the session: the server's greeting of the world, drained until the player stands,
  // then the application's play screen over it.
  PlayScreen* start(PlayModes with = {}, bool resumed = true) {
    // Has to be set before the screen is made, because both ways of making it take the modes from
    // this member.
    modes = std::move(with);
    auto [client, end] = net::Pipe();
    // Replaces the server's end of an earlier start(). From here on sent() reads the new
    // connection, and unread messages of the old one are gone.
    server = transport::NewConn(std::move(end));
    EXPECT_TRUE(server->Send(
        {protocol::EnterWorld{.ID = clientcore::kPlayer}, protocol::ChangeMap{.Map = 1, .Name = "town"},
         protocol::Spawn{.ID = clientcore::kPlayer, .Name = "me", .X = 20, .Y = 20, .Heading = 3}}));
    clientcore::GameContent content = clientcore::SessionContent();
    // The last moment to change the maps: the game takes the content over on the next line.
    if (shapeContent) shapeContent(content);
    auto game = std::make_unique<clientcore::Game>(std::move(content));
    protocol::Schema schema;
    schema.Inventory = 10;
    schema.Spells = 10;
    game->Use(schema);
    auto link = clientcore::Link::Resume(std::move(client), *game);
    EXPECT_TRUE(link) << link.error().Text();
    // Polls at most 200 times with a millisecond between, and stops as soon as the greeting has
    // been applied. Running out is not an error here; the check after the loop reports it.
    for (int i = 0; i < 200 && !game->Ready(); ++i) {
      (*link)->Drain(*game);
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(game->Ready());
    // On this path the screen belongs to the fixture and is not the application's current one. No
    // departure callback is passed either, so tests that count departures use the resumed path.
    if (!resumed) {  // a first entry, as the enter screen makes it
      own = std::make_unique<PlayScreen>(*app, std::move(*link), std::move(game), std::move(modes), 1);
      return own.get();
    }
    app->Resume(
        {},
        [this](app::Departure d) {
          // Recorded before `onLeave` runs, so a callback that closes the application finds the
          // departure already counted.
          departures.push_back(d);
          if (onLeave) onLeave(std::move(d));
        },
        std::move(*link), std::move(game), "me");
    // The cast holds because the fixture's factory makes nothing but PlayScreen. The application
    // owns the screen, and the pointer is good until another start() replaces it.
    return static_cast<PlayScreen*>(app->Current());
  }

  // Waits until the screen's game sees the server's messages sent so far.
  void settle(PlayScreen& screen, const std::function<bool()>& until) {
    gfx::Input none;
    // A departure also ends the wait. A test that starts several sessions must clear `departures`
    // first, or this loop would not run at all.
    for (int i = 0; i < 200 && !until() && departures.empty(); ++i) {
      ASSERT_TRUE(screen.Update(none));
      std::this_thread::sleep_for(1ms);
    }
  }

  // The messages the client sent, read without waiting past a short quiet.
  std::vector<protocol::Message> sent() {
    std::vector<protocol::Message> out;
    (void)server->SetReadDeadline(net::After(50ms));
    // The deadline was set once before the loop, which ends at the first failed read, whether from
    // the deadline or from a closed connection. Pings are skipped because they would otherwise
    // turn up among the messages a test lists exactly.
    for (;;) {
      auto m = server->Receive();
      if (!m) break;
      if (!m->Is<protocol::Ping>()) out.push_back(std::move(*m));
    }
    return out;
  }

  // Keys that are down, without the press itself: `Pressed` stays empty. Bound actions fire on
  // release, so a test follows this with an Update of empty input to let the keys go.
  static gfx::Input holding(std::initializer_list<gfx::Key> keys) {
    gfx::Input in;
    for (const gfx::Key key : keys) in.KeyTicks[static_cast<size_t>(key)] = 1;
    return in;
  }
  // A left click at the screen point (logical and device pixels are one at scale 1).
  static gfx::Input clicking(gfx::Point at, bool shift = false) {
    gfx::Input in;
    in.Cursor = at;
    in.ButtonPressed[static_cast<size_t>(gfx::Button::Left)] = true;
    in.ButtonTicks[static_cast<size_t>(gfx::Button::Left)] = 1;
    if (shift) in.KeyTicks[static_cast<size_t>(gfx::Key::LeftShift)] = 1;
    return in;
  }
  // The screen point in the middle of a map tile of the classic view.
  static gfx::Point pointOf(const PlayScreen& screen, int64_t x, int64_t y) {
    // Inverse of the view's tile lookup at scale 1: the tile's world position less the view's
    // origin is its offset from the view's corner, and half a tile more reaches its middle. The
    // view's scale is not applied, so this holds for an unscaled view only.
    const WorldView view = screen.View();
    return {static_cast<int>(view.Screen.X0 + (x * kTile - view.OriginX) + kTile / 2),
            static_cast<int>(view.Screen.Y0 + (y * kTile - view.OriginY) + kTile / 2)};
  }
  template <class T>
  std::vector<T> sentOf() {
    std::vector<T> out;
    // Messages of other types are consumed and lost here. A test that needs two types from the
    // same stretch walks sent() itself.
    for (auto& m : sent()) {
      if (const T* t = m.template As<T>()) out.push_back(*t);
    }
    return out;
  }

  // A key that went down on this tick: held for one tick and listed as a press. The chat line, the
  // windows and Escape are driven with this one.
  static gfx::Input pressing(gfx::Key key) {
    gfx::Input in;
    in.KeyTicks[static_cast<size_t>(key)] = 1;
    in.Pressed.push_back(key);
    return in;
  }
};

// Checks one tick from both sides: the order in which a mode's hooks run, and what each of the two
// engines is given in that same tick.
TEST_F(PlayTest, HooksRunInTheirPlaceOfTheTick) {
  PlayModes modes;
  auto mode = std::make_unique<Recorder>();
  mode->calls = &calls;
  modes.push_back(std::move(mode));
  auto screen = start(std::move(modes));
  ASSERT_TRUE(screen->Update({}));
  EXPECT_EQ(calls, (std::vector<std::string>{"tick", "resize", "resized", "frame", "input"}));
  // Exactly one frame each: start() drains the game without ticking the screen, so the engines saw
  // nothing before this Update.
  ASSERT_EQ(kitInputs.size(), 1u);
  ASSERT_EQ(scriptInputs.size(), 1u);
  // The base interface sees no tiles, channel messages or view console; its panel is filled.
  EXPECT_TRUE(kitInputs[0].Grid.empty());
  EXPECT_TRUE(kitInputs[0].View.Console.empty());
  ASSERT_TRUE(kitInputs[0].View.Panel);
  EXPECT_EQ(kitInputs[0].View.Panel->Tab, "inventory");
  // The x at which the greeting placed the player, written out as text.
  EXPECT_EQ(kitInputs[0].View.Panel->Placeholders.at("x"), "20");
  // The server's scripts keep their tiles and hear the sound settings.
  EXPECT_FALSE(scriptInputs[0].Grid.empty());
  EXPECT_TRUE(scriptInputs[0].View.Audio.Music);
  EXPECT_EQ(scriptInputs[0].View.Audio.MusicVolume, 100);
}

// The leave is asked for in the middle of a tick but carried out at its end, so the tick goes on
// with the screen still whole. The first message stands and the second Leave changes nothing.
TEST_F(PlayTest, ALeaveDuringTheTickEndsItOnceAtItsEndAndDropsLaterSends) {
  PlayModes modes;
  auto mode = std::make_unique<Recorder>();
  mode->calls = &calls;
  mode->onTick = [](PlayHost& host) {
    host.Leave("chau");
    host.Send(protocol::Command{.Text = "late"});
    host.Leave("again");
  };
  modes.push_back(std::move(mode));
  auto screen = start(std::move(modes));
  ASSERT_TRUE(screen->Update({}));
  ASSERT_EQ(departures.size(), 1u);
  EXPECT_EQ(departures[0].Message, "chau");
  // A departure with a message counts as failed; one without, as after a plain Escape, does not.
  EXPECT_TRUE(departures[0].Failed);
  EXPECT_TRUE(departures[0].FromGame);
  EXPECT_EQ(std::ranges::count(calls, "close"), 1);
  EXPECT_EQ(closes, 2);  // both engines
  // The command sent after Leave in the same hook must not reach the server.
  EXPECT_TRUE(sent().empty());
  // The ended screen still accepts ticks and a further Close. Both must leave the counts as they
  // were, or modes and engines would be closed twice.
  ASSERT_TRUE(screen->Update({}));
  screen->Close();
  EXPECT_EQ(departures.size(), 1u);
  EXPECT_EQ(std::ranges::count(calls, "close"), 1);
}

// The departure callback closes the application from inside the screen's own ending. The screen
// must have closed its modes and engines before it reports, or this nested close would reach them
// a second time.
TEST_F(PlayTest, ADepartureThatClosesTheApplicationFindsNothingLeftToClose) {
  PlayModes with;
  auto mode = std::make_unique<Recorder>();
  mode->calls = &calls;
  with.push_back(std::move(mode));
  PlayScreen* screen = start(std::move(with));
  // Set after start(), which works because the callback given to Resume looks at the member when
  // the departure comes.
  onLeave = [&](const app::Departure&) { app->Close(); };
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  ASSERT_EQ(departures.size(), 1u);
  EXPECT_EQ(std::ranges::count(calls, "close"), 1);
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(app->Update({}));  // the ended screen does nothing more
  EXPECT_EQ(departures.size(), 1u);
}

TEST_F(PlayTest, ANewInterfaceRestartsTheBaseInterface) {
  // Set before start(), since the base interface is started along with the screen. The failure
  // leaves a screen whose core is not running but which still exists.
  kitFails = true;
  PlayScreen* screen = start();
  EXPECT_FALSE(screen->Core().Running());
  kitFails = false;
  auto keys = uilayout::ParseKeys(uilayout::kBuiltinKeysText);
  ASSERT_TRUE(keys);
  // Hands the application its own layout again. Even an unchanged one counts as new and restarts
  // the base interface on the open screen, and the successful restart clears the old failure text.
  ASSERT_TRUE(app->UseInterface(app->Layout(), *keys));
  EXPECT_EQ(kitStarts, 2);
  EXPECT_TRUE(screen->Core().Running());
  EXPECT_EQ(screen->Core().Failure(), "");
}

// Three ways for a session to end, told apart by the last message and by whether the server then
// closes. A goodbye ends it without a drop; a drop alone is a failure with a message; a drop after
// a restart notice carries the restart and the character's name, with no message.
TEST_F(PlayTest, TheEndingFollowsWhatTheServerSaid) {
  struct Case {
    std::string name;
    std::function<Result<>(transport::Conn&)> last;
    bool closes;
    std::string message;
    bool restart;
  };
  const std::vector<Case> cases = {
      {"goodbye", [](transport::Conn& c) { return c.Send({protocol::Bye{}}); }, false, "", false},
      {"dropped", [](transport::Conn& c) { return c.Send({protocol::Stats{.Gold = 55}}); }, true,
       std::string(kConnectionLost), false},
      {"restart then drop", [](transport::Conn& c) { return c.Send({protocol::Restarting{.Window = 30}}); },
       true, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed for each case: the former case left its departure here, and settle() stops at once
    // while one is present.
    departures.clear();
    auto screen = start();
    ASSERT_TRUE(c.last(*server));
    if (c.closes) server->Close();
    // The condition is never true, so the departure alone ends this wait.
    settle(*screen, [] { return false; });
    ASSERT_EQ(departures.size(), 1u);
    EXPECT_EQ(departures[0].Message, c.message);
    EXPECT_EQ(departures[0].Failed, !c.message.empty());
    EXPECT_EQ(departures[0].Restart.has_value(), c.restart);
    EXPECT_EQ(departures[0].Character, c.restart ? "me" : "");
    // What came before the drop was applied on the way out.
    if (c.name == "dropped") {
      EXPECT_EQ(screen->Game().Stats.Gold, 55);
    }
  }
}

// The player leaves by hand, yet the notice already received turns this into a restart rather than
// a plain exit.
TEST_F(PlayTest, AnEscapeWhileARestartIsAnnouncedEndsAsARestart) {
  auto screen = start();
  const protocol::Restarting notice{.Window = 30};
  ASSERT_TRUE(server->Send({notice}));
  // The notice has to be applied before Escape is pressed; otherwise the test would leave an
  // ordinary session.
  settle(*screen, [&] { return screen->Game().Restarting.has_value(); });
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  ASSERT_EQ(departures.size(), 1u);
  EXPECT_TRUE(departures[0].Restart);
  EXPECT_FALSE(departures[0].Failed);
}

// With no base interface the chat line cannot be opened, so Return does nothing. Escape must keep
// working, or the player could not get out.
TEST_F(PlayTest, AFailedBaseInterfaceLeavesOnlyEscape) {
  kitFails = true;
  auto screen = start();
  // The host's own text, "boom", is put behind a sentence that names the package.
  EXPECT_EQ(screen->Core().Failure(), "La interfaz de kit no cargó: boom");
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Return)));
  EXPECT_FALSE(screen->Typing());
  EXPECT_TRUE(departures.empty());
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  ASSERT_EQ(departures.size(), 1u);
  EXPECT_EQ(departures[0].Message, "");
}

// One Escape undoes one thing, in a fixed order. After the first the aim is still 1, after the
// second it is 0, and with nothing left to cancel the third leaves.
TEST_F(PlayTest, EscapeClosesTheSignThenTheAimThenLeaves) {
  auto screen = start();
  clientcore::Game& game = screen->Game();
  game.Sign = protocol::Sign{};
  game.Aim = 1;
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  EXPECT_FALSE(game.Sign);
  EXPECT_EQ(game.Aim, 1);
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  EXPECT_EQ(game.Aim, 0);
  EXPECT_TRUE(departures.empty());
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  EXPECT_EQ(departures.size(), 1u);
}

// A mode's Input hook that answers true keeps even Escape from the screen, so a mode can use that
// key for itself.
TEST_F(PlayTest, AModeThatTakesTheInputKeepsItFromPlay) {
  PlayModes modes;
  auto mode = std::make_unique<Recorder>();
  mode->calls = &calls;
  mode->onInput = [](PlayHost&) { return true; };
  modes.push_back(std::move(mode));
  auto screen = start(std::move(modes));
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  EXPECT_TRUE(departures.empty());
}

// Scripts that print without end must not fill the log. After the allowance a single notice is
// written and nothing more from the scripts follows it.
TEST_F(PlayTest, ScriptLinesFillTheLogOnlyUpToTheSessionsAllowance) {
  scriptAnswer = [](const exchange::Input& in) {
    exchange::Output out = exchange::Unanswered(in);
    out.Log.assign(200, "print: " + std::string(2048, 'x'));
    out.Reports = {std::string(2048, 'r')};
    return out;
  };
  auto screen = start();
  // A frame offers 200 lines and one report of at least 2048 bytes each, 201 * 2048 = 411648 bytes
  // in all. The division rounds down, so the three extra frames make sure the allowance is passed.
  const size_t frames = kScriptLogBytes / (201 * 2048) + 3;
  for (size_t i = 0; i < frames; ++i) ASSERT_TRUE(screen->Update({}));
  const std::string& text = console.Text();
  // The total may miss the allowance by up to 64 KiB either way: lines carry their own prefixes,
  // and the line that crosses the limit is not split to fit.
  EXPECT_LT(text.size(), kScriptLogBytes + (size_t{64} << 10));
  EXPECT_GT(text.size(), kScriptLogBytes - (size_t{64} << 10));
  const std::string_view notice = "later ones are not logged";
  const size_t at = text.find(notice);
  ASSERT_NE(at, std::string::npos);
  // The notice appears once, and from the end of its line on no script line is found.
  EXPECT_EQ(text.find(notice, at + 1), std::string::npos);
  EXPECT_EQ(text.find("client script", text.find('\n', at)), std::string::npos);
}

TEST_F(PlayTest, ChatLinesGoToTheScriptsOnlyForTheirCommandsAndNeverForReporte) {
  scriptAnswer = [](const exchange::Input& in) {
    exchange::Output out = exchange::Unanswered(in);
    // Registers the reserved command in two spellings, to show that the upper-case form does not
    // get through to the scripts either.
    out.Commands = {"mapa", "reporte", "REPORTE"};
    return out;
  };
  auto screen = start();
  ASSERT_TRUE(screen->Update({}));  // the scripts say what they registered
  // Types a whole line as a player does: Return opens it, the text is put in, Return says it. A
  // failed ASSERT in here leaves just this lambda, not the test.
  const auto type = [&](std::string line) {
    ASSERT_TRUE(screen->Update(pressing(gfx::Key::Return)));
    ASSERT_TRUE(screen->Typing());
    screen->ChatLine().Value = std::move(line);
    ASSERT_TRUE(screen->Update(pressing(gfx::Key::Return)));
    ASSERT_FALSE(screen->Typing());
  };
  type("/mapa norte 2");
  type("/REPORTE bug");
  type("/otro");
  // An event reaches the scripts in the frame after the one that made it, so one more tick is
  // needed before looking.
  ASSERT_TRUE(screen->Update({}));
  // The scripts got the one command with its arguments in the frame after it was typed.
  std::vector<exchange::Event> events;
  // Collected over all recorded frames, so a size of 1 also shows that the command was delivered
  // once and not repeated.
  for (const auto& in : scriptInputs) events.insert(events.end(), in.Events.begin(), in.Events.end());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Name, "mapa");
  EXPECT_EQ(events[0].Args, "norte 2");
  std::vector<std::string> commands;
  for (const auto& m : sent()) {
    if (const auto* c = m.As<protocol::Command>()) commands.push_back(c->Text);
  }
  // Commands for the server lose their slash but keep their case. "/mapa" is absent because the
  // scripts had it.
  EXPECT_EQ(commands, (std::vector<std::string>{"REPORTE bug", "otro"}));
}

// A slow frame gathers the line's last characters and the Return on one tick: they are said too.
TEST_F(PlayTest, CharactersTypedOnTheReturnsTickEndTheLine) {
  auto screen = start();
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Return)));
  gfx::Input in;
  in.Typed = "hol";
  ASSERT_TRUE(screen->Update(in));
  in = pressing(gfx::Key::Return);
  // No position is given for the Return, and the character counts as typed before it: "hol" and
  // "a" are said as "hola".
  in.Typed = "a";
  ASSERT_TRUE(screen->Update(in));
  EXPECT_FALSE(screen->Typing());
  const std::vector<protocol::Say> said = sentOf<protocol::Say>();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].Text, "hola");
}

// The same on the line's opening: what was typed after the Return on its tick begins the line,
// and what came before it is not part of the line.
TEST_F(PlayTest, CharactersTypedAfterTheOpeningReturnOnItsTickBeginTheLine) {
  auto screen = start();
  gfx::Input in = pressing(gfx::Key::Return);
  in.Typed = "xho";
  // The Return came after one typed character. Of "xho" the "x" lies before it and is dropped, and
  // "ho" begins the line.
  in.PressedAt = {1};
  ASSERT_TRUE(screen->Update(in));
  ASSERT_TRUE(screen->Typing());
  EXPECT_EQ(screen->ChatLine().Value, "ho");
  in = pressing(gfx::Key::Return);
  in.Typed = "la";
  ASSERT_TRUE(screen->Update(in));
  const std::vector<protocol::Say> said = sentOf<protocol::Say>();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].Text, "hola");
}

// And a key pressed after the opening Return on its tick edits the line as it does later on.
TEST_F(PlayTest, AKeyPressedAfterTheOpeningReturnOnItsTickEditsTheLine) {
  auto screen = start();
  gfx::Input in = pressing(gfx::Key::Return);
  in.Pressed.push_back(gfx::Key::Backspace);
  in.Typed = "xhoyz";
  // Positions in the typed text, one per pressed key. Return at 1 drops "x"; "hoy" follows up to
  // 4, where Backspace removes the "y"; then "z" is added, which gives "hoz".
  in.PressedAt = {1, 4};
  ASSERT_TRUE(screen->Update(in));
  ASSERT_TRUE(screen->Typing());
  EXPECT_EQ(screen->ChatLine().Value, "hoz");
}

TEST_F(PlayTest, TheServerScriptsOutputIsApplied) {
  int frames = 0;
  scriptAnswer = [&](const exchange::Input& in) {
    exchange::Output out = exchange::Unanswered(in);
    // Only the first frame acts. Later ones answer nothing, so each effect below comes from one
    // output.
    if (frames++ > 0) return out;
    out.Console = {"hola"};
    out.Reports = {"falló algo"};
    out.Send = {{.Channel = "quest", .Data = {std::byte{1}, std::byte{2}}}};
    out.Music = 7;
    out.MarkersSet = true;
    out.Markers = {{.X = 3, .Y = 4}};
    out.Presses = {"spells"};
    // A volume below the range on purpose: the setting stored is a quietness of 100, its full
    // value, and not 105.
    out.Audio = exchange::AudioSet{.Music = false, .MusicVolume = -5};
    return out;
  };
  auto screen = start();
  ASSERT_TRUE(screen->Update({}));
  const auto& lines = screen->Game().Console.Lines();
  ASSERT_GE(lines.size(), 2u);
  // Console lines are written before the reports of the same output, so the report is last and
  // carries its own prefix.
  EXPECT_EQ(lines[lines.size() - 2].Text, "hola");
  EXPECT_EQ(lines[lines.size() - 2].Tone, clientcore::Tone::Info);
  EXPECT_EQ(lines.back().Text, "Script: falló algo");
  EXPECT_EQ(screen->Game().Music, 7);
  EXPECT_EQ(screen->ScriptMarks().size(), 1u);
  EXPECT_TRUE(screen->SpellTab());
  EXPECT_TRUE(app->Prefs().MuteMusic);
  EXPECT_EQ(app->Prefs().QuietMusic, 100);
  bool called = false;
  for (const auto& m : sent()) {
    if (const auto* c = m.As<protocol::ScriptCall>()) {
      called = c->Channel == "quest" && c->Data == protocol::Bytes{1, 2};
    }
  }
  EXPECT_TRUE(called);
}

TEST_F(PlayTest, AFailedStartOfTheServerScriptsIsWrittenToTheConsole) {
  // Replaces the fixture's host before the session starts, so no engine can be started. The
  // session goes on all the same, with the script side present but not running.
  app->UseScriptHost([](const std::vector<exchange::Package>&, const exchange::Store&,
                        const std::optional<exchange::UI>&) -> Result<std::unique_ptr<exchange::Engine>> {
    return Fail("no host");
  });
  auto screen = start();
  ASSERT_NE(screen->Scripts(), nullptr);
  EXPECT_FALSE(screen->Scripts()->Running());
  EXPECT_EQ(screen->Game().Console.Lines().back().Text, "Los scripts del servidor no cargaron: no host");
  EXPECT_EQ(screen->Game().Console.Lines().back().Tone, clientcore::Tone::Info);
}

// No Update runs between these presses, so they all fall on the same tick and the time limit of a
// double press plays no part.
TEST_F(PlayTest, SlotAndSpellPresses) {
  auto screen = start();
  clientcore::Game& game = screen->Game();
  const auto& inv = app->Layout().Inventory;
  const int64_t slots = inv.Columns * inv.Rows;
  // Rejected forms: one past the last slot, a negative one, and a number with something behind it.
  // The selection stays where it was.
  screen->CorePress("slot:" + std::to_string(slots));
  screen->CorePress("slot:-1");
  screen->CorePress("slot:1x");
  EXPECT_EQ(game.Selected, 0);
  game.Inventory.at(2) = {.Slot = 2, .Item = 5, .Amount = 3, .Name = "Manzana"};
  screen->CorePress("slot:2");
  EXPECT_EQ(game.Selected, 2);
  // The same slot again within 30 ticks uses it; a spell line between breaks the pair.
  screen->CorePress("slot:2");
  // Two presses of slot 3 with a spell line in between. Were the pair not broken, a second Use
  // could be sent; the spell itself is still selected.
  screen->CorePress("slot:3");
  screen->CorePress("spell:3");
  screen->CorePress("slot:3");
  int uses = 0;
  for (const auto& m : sent()) {
    if (const auto* u = m.As<protocol::Use>()) {
      ++uses;
      EXPECT_TRUE(u->Click);
      EXPECT_EQ(u->Slot, 2);
    }
  }
  EXPECT_EQ(uses, 1);
  EXPECT_EQ(game.Spell, 3);

  game.Spells.assign(20, "bola");
  const int64_t lines = app->Layout().Spells.Lines;
  // Far more scrolling than the 20 spells allow: the position stops where the last spell sits on
  // the last visible line, or at 0 if they all fit. Scrolling by 0 keeps it there, and scrolling
  // back stops at the top.
  for (int i = 0; i < 40; ++i) screen->CorePress("spells:scroll:5");
  EXPECT_EQ(screen->SpellScroll(), std::max<int64_t>(0, 20 - lines));
  screen->CorePress("spells:scroll:0");
  EXPECT_EQ(screen->SpellScroll(), std::max<int64_t>(0, 20 - lines));
  for (int i = 0; i < 40; ++i) screen->CorePress("spells:scroll:-3");
  EXPECT_EQ(screen->SpellScroll(), 0);
}

TEST_F(PlayTest, GeneralPresses) {
  auto screen = start();
  // An empty line is still sent, as an empty command. "type:" only opens the chat line with its
  // text in place, which is why the server receives two commands and not three.
  screen->Press("line:");
  screen->Press("quit");
  screen->Press("type:/cmsg ");
  EXPECT_TRUE(screen->Typing());
  EXPECT_EQ(screen->ChatLine().Value, "/cmsg ");
  // The tabs exclude one another: opening the spells closes the menu, and the inventory closes
  // both.
  screen->Press("menu");
  EXPECT_TRUE(screen->MenuTab());
  screen->Press("spells");
  EXPECT_TRUE(screen->SpellTab());
  EXPECT_FALSE(screen->MenuTab());
  screen->Press("inventory");
  EXPECT_FALSE(screen->SpellTab() || screen->MenuTab());
  std::vector<std::string> commands;
  for (const auto& m : sent()) {
    if (const auto* c = m.As<protocol::Command>()) commands.push_back(c->Text);
  }
  EXPECT_EQ(commands, (std::vector<std::string>{"", "salir"}));
  EXPECT_TRUE(departures.empty());  // "quit" only tells the server
}

TEST_F(PlayTest, BoundActionsFireOnReleaseOnePerTickAndNotWhileTyping) {
  PlayScreen* screen = start();
  clientcore::Game& game = screen->Game();
  // One item, so the drop has no amount to ask for.
  game.Inventory.at(0) = {.Slot = 0, .Item = 5, .Amount = 1, .Name = "Manzana"};
  game.Selected = 0;
  // Two line bindings let go on one tick: only the first by name sends.
  ASSERT_TRUE(screen->Update(holding({gfx::Key::D, gfx::Key::R})));
  ASSERT_TRUE(screen->Update({}));
  // A single item drops at once, without asking.
  ASSERT_TRUE(screen->Update(holding({gfx::Key::T})));
  ASSERT_TRUE(screen->Update({}));
  std::vector<std::string> commands;
  int drops = 0;
  for (auto& m : sent()) {
    if (const auto* c = m.As<protocol::Command>()) commands.push_back(c->Text);
    if (const auto* d = m.As<protocol::Drop>()) drops += d->Slot == 0 && d->Amount == 1;
  }
  EXPECT_EQ(commands, std::vector<std::string>{"domar"});
  EXPECT_EQ(drops, 1);

  // With the chat line open the walking keys still walk, and the bound keys type instead.
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Return)));
  ASSERT_TRUE(screen->Typing());
  ASSERT_TRUE(screen->Update(holding({gfx::Key::T, gfx::Key::Up})));
  ASSERT_TRUE(screen->Update({}));
  // The earlier drop was already read out by sent(), so anything found here would come from the
  // typing phase.
  EXPECT_EQ(sentOf<protocol::Drop>().size(), 0u);
  EXPECT_EQ(game.Self()->Mover.Heading, world::Heading::North);
}

TEST_F(PlayTest, WorldClicks) {
  PlayScreen* screen = start();
  const gfx::Point tile = pointOf(*screen, 22, 18);
  // Confirms that the computed point and the screen's lookup agree, so a failure further down is
  // about clicks and not coordinates.
  ASSERT_EQ(screen->TileUnder(tile), (clientcore::Tile{22, 18}));
  // Two clicks on one tile within 30 ticks make an action; 31 apart, two plain clicks.
  ASSERT_TRUE(screen->Update(clicking(tile)));
  // 29 idle ticks put the second click on the 30th tick after the first, the last one that still
  // pairs. The first click was sent as soon as it happened; it does not wait for a second.
  for (int i = 0; i < 29; ++i) ASSERT_TRUE(screen->Update({}));
  ASSERT_TRUE(screen->Update(clicking(tile)));
  // Enough idle ticks to pass the limit, so the third click stands alone again.
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(screen->Update({}));
  ASSERT_TRUE(screen->Update(clicking(tile)));
  std::vector<std::string> kinds;
  for (auto& m : sent()) {
    if (const auto* a = m.As<protocol::Action>()) kinds.push_back(fmt::format("action {} {}", a->X, a->Y));
    if (const auto* c = m.As<protocol::Click>()) kinds.push_back(fmt::format("click {} {}", c->X, c->Y));
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"click 22 18", "action 22 18", "click 22 18"}));

  // Shift and a click asks the server to carry the player there, whoever the player is.
  ASSERT_TRUE(screen->Update(clicking(tile, true)));
  const auto commands = sentOf<protocol::Command>();
  ASSERT_EQ(commands.size(), 1u);
  // The map's number comes first, then the tile.
  EXPECT_EQ(commands[0].Text, "telep 1 22 18");
}

TEST_F(PlayTest, ADoubleClickFollowsACreatureThatSteppedAside) {
  PlayScreen* screen = start();
  ASSERT_TRUE(server->Send({protocol::Spawn{.ID = 30, .Name = "lobo", .X = 25, .Y = 20, .Heading = 3}}));
  settle(*screen, [&] { return screen->Game().Actors.Find(30) != nullptr; });
  ASSERT_TRUE(screen->Update(clicking(pointOf(*screen, 25, 20))));
  // Moved directly in the client's game, between the clicks. The second click lands on the tile
  // now empty, and the action must go to where the creature stands.
  screen->Game().Actors.Find(30)->Mover.Place(26, 21);
  ASSERT_TRUE(screen->Update(clicking(pointOf(*screen, 25, 20))));
  const auto actions = sentOf<protocol::Action>();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].X, 26);
  EXPECT_EQ(actions[0].Y, 21);
}

// The scripts claim every event, yet pointer moves still reach the base interface. The click goes
// no further: the interface does not see it and no click on the world is sent.
TEST_F(PlayTest, WhatTheServerScriptsTakeIsKeptFromTheBaseInterfaceAndPlayExceptPointerMoves) {
  scriptAnswer = [](const exchange::Input& in) {
    exchange::Output out = exchange::Unanswered(in);
    out.Taken.assign(in.GUI.size(), true);
    return out;
  };
  PlayScreen* screen = start();
  clientcore::Game& game = screen->Game();
  game.Inventory.at(0) = {.Slot = 0, .Item = 5, .Amount = 1, .Name = "Manzana"};
  ASSERT_TRUE(screen->Update(clicking(pointOf(*screen, 22, 18))));
  ASSERT_FALSE(kitInputs.empty());
  const auto& seen = kitInputs.back().GUI;
  ASSERT_FALSE(seen.empty());
  for (const auto& event : seen) EXPECT_EQ(event.Kind, painter::kMoved);
  EXPECT_TRUE(screen->ClickTaken());
  // A key the scripts took stays theirs until let go: its binding does not fire.
  gfx::Input t = holding({gfx::Key::T});
  t.Pressed.push_back(gfx::Key::T);
  ASSERT_TRUE(screen->Update(t));
  ASSERT_TRUE(screen->Update({}));
  for (auto& m : sent()) {
    EXPECT_FALSE(m.Is<protocol::Click>());
    EXPECT_FALSE(m.Is<protocol::Drop>());
  }
}

// A filled square of a draw list at a layer.
dmgui::Draw square(int64_t layer, uint32_t rgb, double x, double y) {
  // Covers 10 by 10 pixels from its corner, so one at 5, 5 contains the point 9, 9 and one at 20,
  // 5 the point 24, 9. The clip is wide enough not to cut it.
  return {.Kind = dmgui::DrawKind::Box,
          .Pos = {x, y},
          .Size = {10, 10},
          .Clip = {{0, 0}, {4096, 4096}},
          .Color = rgb,
          .Layer = layer};
}

TEST_F(PlayTest, TheInterfaceLayersArePaintedInTheirOrderAroundTheWorld) {
  // The base interface paints both squares at layers 5 and 12, the server's scripts at layer 3:
  // the scripts come after the base's layers 0 to 9 and before its layers from 10 on.
  kitAnswer = [](const exchange::Input& in) {
    exchange::Output out = exchange::Unanswered(in);
    out.GUISet = true;
    out.GUI = {square(5, 0x00FF00, 5, 5), square(12, 0x0000FF, 20, 5)};
    return out;
  };
  scriptAnswer = [](const exchange::Input& in) {
    exchange::Output out = exchange::Unanswered(in);
    out.GUISet = true;
    out.GUI = {square(3, 0xFFFF00, 5, 5), square(3, 0xFFFF00, 20, 5)};
    return out;
  };
  PlayScreen* screen = start();
  ASSERT_TRUE(screen->Update({}));
  // Kept in a named variable so that the window stays bound through both paints and their pixel
  // reads.
  auto binding = window_->Bind();
  const auto& size = app->Layout().Screen;
  const auto paint = [&] {
    gfx::Image image = gfx::Image::New(static_cast<int>(size.Width), static_cast<int>(size.Height));
    screen->Draw(render::Canvas(image));
    return gfx::ReadPixels(image);
  };
  const image::Picture frame = paint();
  // At 9, 9 the scripts' yellow covers the base's green of layer 5. At 24, 9 the base's blue of
  // layer 12 covers the scripts' yellow.
  EXPECT_EQ(frame.At(9, 9), (image::Color{255, 255, 0, 255}));
  EXPECT_EQ(frame.At(24, 9), (image::Color{0, 0, 255, 255}));

  // A base interface that reported errors has stopped: its failure box takes the place of its
  // upper layers, and the scripts' layers are still painted.
  kitAnswer = [](const exchange::Input& in) {
    exchange::Output out = exchange::Unanswered(in);
    out.Reports = {"kit.luau:3: attempt to index nil"};
    return out;
  };
  ASSERT_TRUE(screen->Update({}));
  EXPECT_FALSE(screen->Core().Running());
  // An error while running is shown as reported, without the sentence put before a failed start.
  EXPECT_EQ(screen->Core().Failure(), "kit.luau:3: attempt to index nil");
  const image::Picture failed = paint();
  // The blue square is gone with the stopped interface, so the scripts' yellow shows at the same
  // point.
  EXPECT_EQ(failed.At(24, 9), (image::Color{255, 255, 0, 255}));
}

TEST_F(PlayTest, TheEntryTipTakesOnlyEnterAndEscape) {
  const files::ScratchFolder scratch("tip");
  // Preferences go to a scratch folder, so the test leaves those of the machine alone.
  const files::Path prefs = scratch.Root() / "prefs.json";
  app->UsePrefs(prefs, nullptr);
  // A resumed session shows no tip.
  EXPECT_FALSE(start()->TipShown());

  // Made as a first entry, the case in which the tip is shown. It counts as an open window.
  PlayScreen* screen = start({}, false);
  ASSERT_TRUE(screen->TipShown());
  EXPECT_TRUE(screen->WindowOpen());
  ASSERT_TRUE(screen->Update(holding({gfx::Key::Up})));
  EXPECT_TRUE(screen->TipShown());
  EXPECT_EQ(screen->Game().Self()->Mover.Y, 20);  // no walking under the tip
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  EXPECT_FALSE(screen->TipShown());
}

TEST_F(PlayTest, WindowsTakeTheKeysBeforePlay) {
  PlayScreen* screen = start();
  EXPECT_FALSE(screen->WindowOpen());
  screen->Press("options");
  EXPECT_TRUE(screen->WindowOpen());
  // The first Escape belongs to the window; the next one finds none open and leaves the session.
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  EXPECT_FALSE(screen->WindowOpen());
  EXPECT_TRUE(departures.empty());  // Escape closed the window and did not leave
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  EXPECT_EQ(departures.size(), 1u);
}

TEST_F(PlayTest, WithoutPackagesTheBuiltInKitDrawsTheGameScreen) {
  // Takes away both packages: there is no script side at all, so Scripts() is null rather than
  // stopped.
  app->UseScripts({}, "", {});
  PlayScreen* screen = start();
  EXPECT_EQ(screen->Scripts(), nullptr);
  ASSERT_TRUE(screen->Core().Running()) << screen->Core().Failure();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(screen->Update({}));
  ASSERT_TRUE(screen->Core().Running()) << screen->Core().Failure();
  // The test supplies no drawing of its own, so a filled draw list shows that the built-in kit
  // ran.
  EXPECT_FALSE(screen->Core().GUI().empty());
  auto binding = window_->Bind();
  const auto& size = app->Layout().Screen;
  gfx::Image image = gfx::Image::New(static_cast<int>(size.Width), static_cast<int>(size.Height));
  // No pixel is compared; the draw has to get through with the kit's real output.
  screen->Draw(render::Canvas(image));
  // The kit's press for the spells tab reaches the panel like any other.
  screen->CorePress("spells");
  EXPECT_TRUE(screen->SpellTab());
}

TEST_F(PlayTest, TheCharacterPlayedIsRememberedAndTheRainHeardByWhereItStands) {
  PlayScreen* screen = start();
  ASSERT_TRUE(screen->Update({}));
  // One tick is enough for the name given to Resume to reach the preferences.
  EXPECT_EQ(app->Prefs().Name, "me");
  // The test maps allow no rain: none is heard even when it rains.
  screen->Game().Raining = true;
  ASSERT_TRUE(screen->Update({}));
  EXPECT_EQ(screen->Weather(), "");
}

TEST_F(PlayTest, RainIsHeardFromOutsideOrUnderARoof) {
  shapeContent = [](clientcore::GameContent& content) {
    // Maps are shared as constants, so the test alters a copy and puts it in place of map 1, where
    // the greeting sends the player.
    grid::Grid rainy = *content.Maps.at(1);
    rainy.SetRain(true);
    // Only the tile next to the player's start is changed, so one step moves the player from open
    // sky to under the roof.
    grid::Tile roofed = rainy.At(21, 20);
    roofed.Trigger = 22;
    rainy.Set(21, 20, roofed);
    content.Maps[1] = std::make_shared<const grid::Grid>(std::move(rainy));
  };
  PlayScreen* screen = start();
  clientcore::Game& game = screen->Game();
  game.Raining = true;
  ASSERT_TRUE(screen->Update({}));
  EXPECT_EQ(screen->Weather(), "lluviaout");
  // Weather follows the place the player stands on at the tick, so an Update is needed before the
  // change is heard.
  game.Self()->Mover.Place(21, 20);
  ASSERT_TRUE(screen->Update({}));
  EXPECT_EQ(screen->Weather(), "lluviain");
  game.Raining = false;
  ASSERT_TRUE(screen->Update({}));
  EXPECT_EQ(screen->Weather(), "");
}

TEST_F(PlayTest, AModesDrawingTakesTheFrameOrLeavesTheOverlays) {
  // Starts a fresh session with two modes and returns the hooks of one Draw. Only the first mode
  // gets the turn under test; the second keeps None.
  const auto frame = [&](DrawTurn first) {
    PlayModes with;
    for (const char* name : {"a", "b"}) {
      auto mode = std::make_unique<Recorder>();
      mode->calls = &calls;
      mode->name = name;
      with.push_back(std::move(mode));
    }
    static_cast<Recorder&>(*with[0]).turn = first;
    PlayScreen* screen = start(std::move(with));
    calls.clear();  // the screen this one replaced closed its own modes
    auto binding = window_->Bind();
    gfx::Image image = gfx::Image::New(64, 64);
    screen->Draw(render::Canvas(image));
    return calls;
  };
  // Claiming everything ends the frame there: the second mode is not asked and no overlay runs.
  // Claiming the world also stops the asking, but both overlays still run. With None both are
  // asked first.
  EXPECT_EQ(frame(DrawTurn::Everything), std::vector<std::string>{"instead a"});
  EXPECT_EQ(frame(DrawTurn::World), (std::vector<std::string>{"instead a", "over a", "over b"}));
  EXPECT_EQ(frame(DrawTurn::None), (std::vector<std::string>{"instead a", "instead b", "over a", "over b"}));
}

TEST_F(PlayTest, TheStudioAtStartWaitsForTheGameAndComesOnce) {
  int asked = 0, granted = 0;
  PlayModes with;
  auto mode = std::make_unique<Recorder>();
  mode->calls = &calls;
  // The mode asks on each tick, and the host grants it once the player is in the game.
  mode->onTick = [&](PlayHost& host) {
    ++asked;
    granted += host.TakeStudioAtStart();
  };
  with.push_back(std::move(mode));
  app->SetStudioAtStart(true);
  PlayScreen* screen = start(std::move(with));
  // Takes the player away again after start(), since the session would otherwise be ready on the
  // first tick. A refused request must leave the flag set for later.
  screen->Game().Actors.Remove(clientcore::kPlayer);
  ASSERT_TRUE(screen->Update({}));
  EXPECT_EQ(granted, 0);
  EXPECT_TRUE(app->StudioAtStart());
  ASSERT_TRUE(server->Send(
      {protocol::Spawn{.ID = clientcore::kPlayer, .Name = "me", .X = 20, .Y = 20, .Heading = 3}}));
  settle(*screen, [&] { return granted > 0; });
  // One more tick after the grant: the mode asks again and must be refused.
  ASSERT_TRUE(screen->Update({}));
  EXPECT_EQ(granted, 1);
  EXPECT_FALSE(app->StudioAtStart());
  // One tick before the spawn, at least one while waiting and one after the grant.
  EXPECT_GE(asked, 3);
}

TEST_F(PlayTest, AReplaySetsTheLoopsPaceByItsSpeed) {
  PlayScreen* screen = start();
  auto& playback = screen->Game().Watch.Playback;
  struct Case {
    int64_t speed;
    bool paused;
    int rate;
  };
  for (const Case& c :
       std::vector<Case>{{3, false, 180}, {3, true, 60}, {0, false, 60}, {12, false, 480}, {-4, false, 60}}) {
    playback = protocol::Playback{.Speed = c.speed, .Paused = c.paused};
    ASSERT_TRUE(screen->Update({}));
    ASSERT_FALSE(rates.empty());
    // Compares the last pace set and not the number of settings: the case with speed 0 follows a
    // pause with the same 60, so it sets nothing new.
    EXPECT_EQ(rates.back(), c.rate) << c.speed;
  }
  // The same pace again is not set again.
  const size_t set = rates.size();
  ASSERT_TRUE(screen->Update({}));
  EXPECT_EQ(rates.size(), set);
}

TEST_F(PlayTest, TheFrameRateKeyShowsTheRateInTheTitleAndGivesItBack) {
  PlayScreen* screen = start();
  // The key works on release like other bindings, so each switch takes a tick with it held and one
  // without.
  ASSERT_TRUE(screen->Update(holding({gfx::Key::F4})));
  ASSERT_TRUE(screen->Update({}));
  EXPECT_TRUE(screen->ShowFPS());
  // The rate is not written to the title on each tick; 60 ticks are enough for it to appear.
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(screen->Update({}));
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.back(), "0");  // no frame loop measures here
  ASSERT_TRUE(screen->Update(holding({gfx::Key::F4})));
  ASSERT_TRUE(screen->Update({}));
  EXPECT_FALSE(screen->ShowFPS());
  EXPECT_EQ(titles.back(), "Orvane Online");
}

TEST_F(PlayTest, LabelFields) {
  auto screen = start();
  clientcore::Game& game = screen->Game();
  game.Stats.Exp = 50;
  game.Stats.NextLevel = 300;
  game.Stats.Gold = 1234567;
  auto fields = screen->Fields();
  // Counted before the lookups below, because asking for a missing name with [] would add it.
  EXPECT_EQ(fields.size(), 13u);
  EXPECT_EQ(fields["name"], "me");
  EXPECT_EQ(fields["map"], "1");
  EXPECT_EQ(fields["map_name"], "town");
  // 50 of 300 is 16.666..., shown with two decimals by the layout's own number format.
  EXPECT_EQ(fields["exp_percent"], app->Layout().Numbers.Decimals(2, 50.0 * 100 / 300));
  EXPECT_EQ(fields["gold"], app->Layout().Numbers.Int(1234567));
  game.Stats.NextLevel = 0;
  // A next level of 0 means there is nothing left to reach; the text also avoids dividing by zero.
  EXPECT_EQ(screen->Fields()["exp_percent"], "MAX");
}

TEST(HeardGain, FadesWithDistance) {
  clientcore::Actor self;
  self.Mover = clientcore::Mover(50, 50, world::Heading::South);
  struct Case {
    int64_t dx;
    bool placed;
    bool no3D;
    double gain;
  };
  // Full up to 4 tiles away, then 0.05 less per tile: at 12 it is 1 - 8 * 0.05 = 0.6, and at 20 it
  // reaches 0.2, the floor also found at 60. With 3D sound off, or for a sound with no place,
  // distance does not count.
  for (const Case& c : std::vector<Case>{{4, true, false, 1},
                                         {12, true, false, 0.6},
                                         {20, true, false, 0.2},
                                         {60, true, false, 0.2},
                                         {12, true, true, 1},
                                         {12, false, false, 1}}) {
    SCOPED_TRACE(c.dx);
    const clientcore::Heard heard{.ID = 3, .Spot = {.X = 50 + c.dx, .Y = 50}, .Placed = c.placed};
    EXPECT_NEAR(HeardGain(heard, &self, {.No3D = c.no3D}), c.gain, 1e-9);
  }
  // With no listener to measure from, the gain stays full.
  EXPECT_EQ(HeardGain({.Spot = {.X = 90}, .Placed = true}, nullptr, {}), 1);
}

TEST(FailureLines, AreWrappedAndCut) {
  EXPECT_EQ(FailureLines("corto"), std::vector<std::string>{"corto"});
  std::string eight, nine;
  // Each word has 69 letters, so no two share a line and eight words make eight lines. The space
  // left at the end must not open a ninth.
  for (int i = 0; i < 8; ++i) eight += std::string(69, 'a' + i) + " ";
  nine = eight + "final";
  EXPECT_EQ(FailureLines(eight).size(), 8u);
  EXPECT_NE(FailureLines(eight).back(), "...");
  const auto cut = FailureLines(nine);
  ASSERT_EQ(cut.size(), 8u);
  // "final" does not fit behind the eighth word and would need a ninth line. The text is cut to
  // eight, with the dots in the eighth place, so the seventh word is the last one kept.
  EXPECT_EQ(cut[6], std::string(69, 'g'));
  EXPECT_EQ(cut[7], "...");
}

TEST(WorldView, TileUnderAPoint) {
  const WorldView view{
      .Screen = gfx::Rect::Sized(10, 20, 100, 100), .OriginX = 64, .OriginY = 96, .Scale = 2};
  // The corner shows the origin: 64 / 32 and 96 / 32 give tile 2, 3. At scale 2 a tile is 64
  // pixels wide, so x from 10 to 73 is tile 2 and 74 begins tile 3.
  EXPECT_EQ(view.TileAt({10, 20}), (clientcore::Tile{2, 3}));
  EXPECT_EQ(view.TileAt({73, 20}), (clientcore::Tile{2, 3}));
  EXPECT_EQ(view.TileAt({74, 20}), (clientcore::Tile{3, 3}));
  // The right edge is outside: 100 pixels from 10 end at 109.
  EXPECT_FALSE(view.TileAt({110, 20}));
  EXPECT_FALSE(view.TileAt({9, 20}));
  // One pixel left of the view is half a world pixel before 64, so the division must round down to
  // 1 and not toward zero.
  EXPECT_EQ(view.TileOf({9, 20}), (clientcore::Tile{1, 3}));  // beyond the view, the tiles go on
  EXPECT_EQ(view.TileOf({110, 20}), (clientcore::Tile{3, 3}));
}

}  // namespace
}  // namespace tarvik::play
