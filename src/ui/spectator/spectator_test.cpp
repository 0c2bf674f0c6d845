/*
 * Drives a real play screen with a spectator mode inside it, tick by tick, and checks what comes
 * out at its edges: commands at the server's end of a pipe, the state handed to the kit screen,
 * window sizes, loop rates and drawn pixels. `SetUp` builds the app around recording callbacks,
 * and `start` then feeds it a world and waits until watching has begun. Messages cross a
 * connection, so one sent later in a test needs `settle` before its effect is checked, and
 * `commands` drains what the screen has sent so far. The closing groups test state encoding,
 * zones, map charts and batched rectangles without a session.
 */
#include "ui/spectator/spectator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/clock/clock.h"
#include "foundation/files/memory_tree.h"
#include "foundation/files/stream.h"
#include "foundation/json/json.h"
#include "game/clientcore/test_game.h"
#include "platform/font/builtin.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/test_window.h"
#include "platform/net/pipe.h"
#include "ui/play/play_screen.h"
#include "ui/spectator/texts.h"
#include "wire/protocol/extensions.h"
#include "wire/transport/conn.h"

namespace tarvik::spectator {
namespace {

using namespace std::chrono_literals;

// The kit screen "watch" as an engine that keeps what it was handed and presses what it is told.
struct KitEngine final : exchange::Engine {
  // The pointers lead to vectors the fixture owns, so recorded frames outlive the engine and a
  // test can queue presses without holding the engine itself. `inputs` and `presses` must be set
  // before the first `Frame`; `takeClicks` may stay null, and then no event is taken.
  std::vector<exchange::Input>* inputs = nullptr;
  std::vector<std::string>* presses = nullptr;
  const bool* takeClicks = nullptr;
  bool off = false;
  void Close() override { off = true; }
  exchange::Output Frame(const exchange::Input& in) override {
    inputs->push_back(in);
    exchange::Output out = exchange::Unanswered(in);
    out.Taken.resize(in.GUI.size());
    // `Taken` gets one answer per GUI event, in the same order. The flag is read through its
    // pointer on each frame, which lets a test flip `kitTakes` while the engine is already
    // running.
    for (size_t i = 0; i < in.GUI.size(); ++i)
      out.Taken[i] = takeClicks && *takeClicks && in.GUI[i].Kind == 2;
    // The queue is emptied as it is handed over, so a list of presses is reported in one frame
    // only and the following frames report none until the test queues more.
    out.Presses = std::exchange(*presses, {});
    return out;
  }
  bool Off() const override { return off; }
  void SwitchOff() override { off = true; }
};

// The bots' panels as far as the screen uses them: one mind, zones and a board.
struct Panels final : BotsPanels {
  // Unset until a test fills it in; meanwhile `Watched` answers null for whatever name is asked.
  std::optional<botmind::Mind> mind;
  std::vector<std::string> pressed;
  // Camera requests that the next `Press` hands out, whichever action it is given.
  std::vector<CameraRequest> asks;
  std::optional<exchange::WatchBots> State(const BotsSeen&) override {
    return exchange::WatchBots{.MindOn = true};
  }
  bool Typing() const override { return false; }
  void TypeIn(play::PlayHost&) override {}
  bool Keys(play::PlayHost&, const BotsSeen&, std::vector<CameraRequest>&) override { return false; }
  // Moving `asks` out means the requests answer one press and are not repeated by a later one, so
  // a test sees each of them carried out once.
  bool Press(std::string_view action, const BotsSeen&, std::vector<CameraRequest>& out) override {
    pressed.emplace_back(action);
    out = std::exchange(asks, {});
    return true;
  }
  // The name must match exactly: a mind called "Ana" is not found while "Bo Ro" is followed. The
  // pointer leads into `mind` itself, so a vault changed by the test shows at the next look-up.
  const botmind::Mind* Watched(std::string_view name) const override {
    return mind && mind->Name == name ? &*mind : nullptr;
  }
  bool ZonesOn() const override { return false; }
  std::vector<botmind::Ground> Grounds() const override { return {}; }
  std::vector<botmind::Occupancy> Board() const override { return {}; }
  std::optional<int64_t> TargetPlace() const override { return std::nullopt; }
};

// A watched session over an in-memory connection: the followed character stands at 20, 20 on
// map 1 of the test content; the test plays the server at the other end.
class SpectatorTest : public gfx::testing::GfxTest {
 protected:
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log{wall, &console};
  std::unique_ptr<transport::Conn> server;
  std::unique_ptr<app::App> app;
  std::vector<exchange::Input> kitInputs;
  std::vector<std::string> kitPresses;
  std::vector<exchange::Input> otherInputs;
  std::vector<std::string> noPresses;
  bool kitTakes = false;                   // the kit screen takes every button press
  std::vector<std::pair<int, int>> sizes;  // the window's sizes as set
  std::vector<int> rates;                  // the frame loop's ticks per second as asked
  gfx::Size monitor{1920, 1080};
  // Borrowed: the play screen owns the mode. Null until the play factory has run, and to be used
  // only while that screen lives. The same holds for `panels`, which also stays null without
  // `withPanels`.
  Spectator* spectator = nullptr;
  Panels* panels = nullptr;
  // Read when the play screen is built, so a test has to set it before calling `start`.
  bool withPanels = false;
  bool over = false;

  // The app's callbacks and engines point at fixture members, some of them declared after `app`
  // (`sizes`, `rates`, `kitInputs`). Members die in reverse order of declaration, so without this
  // reset those would be gone while the app was still shutting down.
  ~SpectatorTest() override { app.reset(); }

  void SetUp() override {
    app::GameAssets assets;
    assets.Files = std::make_shared<files::MemoryTree>();
    assets.Images = std::make_unique<render::Images>(*assets.Files);
    for (const auto& [id, grid] : clientcore::SessionContent().Maps) assets.Shared.Maps.emplace(id, *grid);
    // This factory runs when a session needs its play screen, not during `SetUp`. The raw pointers
    // are taken before their owners are moved into the screen, since afterwards the fixture has no
    // other handle on them.
    app::ScreenFactories screens{.Play = [this](app::App& a, std::unique_ptr<clientcore::Link> link,
                                                std::unique_ptr<clientcore::Game> game,
                                                const std::string&) -> std::unique_ptr<app::Screen> {
      Attached attached;
      if (withPanels) {
        auto p = std::make_unique<Panels>();
        panels = p.get();
        attached.Bots = std::move(p);
      }
      auto mode = std::make_unique<Spectator>(std::move(attached));
      spectator = mode.get();
      play::PlayModes modes;
      modes.push_back(std::move(mode));
      return std::make_unique<play::PlayScreen>(a, std::move(link), std::move(game), std::move(modes), 1);
    }};
    // `SetSize` only records: `Size` goes on reporting 800 by 600 whatever was asked. That is why
    // the size to come back to after watching is known to be 800 by 600.
    app::WindowControl window{.SetTicksPerSecond = [this](int ticks) { rates.push_back(ticks); },
                              .Size = [] { return gfx::Size{800, 600}; },
                              .SetSize = [this](int w, int h) { sizes.emplace_back(w, h); },
                              .MonitorSize = [this] { return monitor; }};
    auto made = app::App::New(std::move(assets), std::move(screens), std::move(window), log);
    ASSERT_TRUE(made) << made.error().Text();
    app = std::move(*made);
    app->UseScripts({{.Name = "kit", .Kit = true}}, "server:test", {});
    app->UseScriptHost(
        [this](const std::vector<exchange::Package>&, const exchange::Store&,
               const std::optional<exchange::UI>& ui) -> Result<std::unique_ptr<exchange::Engine>> {
          auto engine = std::make_unique<KitEngine>();
          // The play screen's own interface gets engines of its own, which see nothing here.
          const bool watch = ui && ui->Screen == "watch";
          // Only the watch screen's engine is wired to the vectors the tests read and fill.
          // `noPresses` is never filled, so the other engines press nothing.
          engine->inputs = watch ? &kitInputs : &otherInputs;
          engine->presses = watch ? &kitPresses : &noPresses;
          engine->takeClicks = watch ? &kitTakes : nullptr;
          return std::unique_ptr<exchange::Engine>(std::move(engine));
        });
  }

  // Starts watching: the world as the followed character sees it, then the server's messages.
  play::PlayScreen* start(std::initializer_list<protocol::MessageRef> more) {
    auto [client, end] = net::Pipe();
    server = transport::NewConn(std::move(end));
    // Here and below failures are noted with EXPECT, because ASSERT returns without a value and
    // cannot be used in a function that returns one.
    EXPECT_TRUE(server->Send(
        {protocol::EnterWorld{.ID = clientcore::kPlayer}, protocol::ChangeMap{.Map = 1, .Name = "town"},
         protocol::Spawn{.ID = clientcore::kPlayer, .Name = "Ana", .X = 20, .Y = 20, .Heading = 3},
         protocol::Spawn{.ID = 9, .Name = "Bo Ro", .X = 22, .Y = 20, .Heading = 3},
         protocol::Spawn{.ID = 10, .Name = "lobo", .X = 23, .Y = 20, .Heading = 3, .Look = {.Flags = 0x8}}}));
    // The extra messages go out after the spawns. They have to include a `Watch` that is on, as in
    // each test here, or the wait at the end runs through all its rounds.
    if (more.size() > 0) {
      const auto sent = server->Send(std::span(more.begin(), more.size()));
      EXPECT_TRUE(sent) << sent.error().Text();
    }
    auto game = std::make_unique<clientcore::Game>(clientcore::SessionContent());
    auto link = clientcore::Link::Resume(std::move(client), *game);
    EXPECT_TRUE(link) << link.error().Text();
    app->Resume({}, [this](const app::Departure&) { over = true; }, std::move(*link), std::move(game), "");
    auto* screen = static_cast<play::PlayScreen*>(app->Current());
    // Actor 10 is the last one spawned, so once it is found the others are in place too. A
    // playback status sent after the `Watch` may still be on its way, which is why the playback
    // tests settle once more.
    settle(*screen, [&] { return screen->Game().Watching() && screen->Game().Actors.Find(10) != nullptr; });
    return screen;
  }

  // Ticks the screen with no input until the condition holds, for at most 300 rounds with a pause
  // of a millisecond to let the connection deliver. Running out of rounds is not reported here;
  // the caller's next check shows it. A failing ASSERT leaves this helper only, not the test that
  // called it.
  void settle(play::PlayScreen& screen, const std::function<bool()>& until) {
    gfx::Input none;
    for (int i = 0; i < 300 && !until(); ++i) {
      ASSERT_TRUE(screen.Update(none));
      std::this_thread::sleep_for(1ms);
    }
  }

  // Collects the texts of the commands sent since the last call, in order, and drops other kinds
  // of message. It reads until `Receive` fails, normally at the 50 ms deadline, so an empty result
  // means that nothing arrived in that time. The deadline is absolute and has to be set anew on
  // each call.
  std::vector<std::string> commands() {
    std::vector<std::string> out;
    (void)server->SetReadDeadline(net::After(50ms));
    for (;;) {
      auto m = server->Receive();
      if (!m) break;
      if (const auto* c = m->As<protocol::Command>()) out.push_back(c->Text);
    }
    return out;
  }

  // Tells the press in both forms the input has: the key held for its first tick, and an entry in
  // the list of pressed keys.
  static gfx::Input pressing(gfx::Key key) {
    gfx::Input in;
    in.KeyTicks[static_cast<size_t>(key)] = 1;
    in.Pressed.push_back(key);
    return in;
  }
  // A click: the button down on one tick and up on the next.
  void click(play::PlayScreen& screen, gfx::Point at) {
    // The press and the release carry the same cursor, so the two ticks make a click in place and
    // not a drag.
    ASSERT_TRUE(screen.Update(clicking(at)));
    gfx::Input up;
    up.Cursor = at;
    up.ButtonReleased[static_cast<size_t>(gfx::Button::Left)] = true;
    ASSERT_TRUE(screen.Update(up));
  }
  // The press half of a click; without the release that `click` sends on the next tick, the button
  // has not come up.
  static gfx::Input clicking(gfx::Point at) {
    gfx::Input in;
    in.Cursor = at;
    in.ButtonPressed[static_cast<size_t>(gfx::Button::Left)] = true;
    in.ButtonTicks[static_cast<size_t>(gfx::Button::Left)] = 1;
    return in;
  }

  // The playback report as a server would send it, with both times in milliseconds; 95'000 of
  // 100'000 is five seconds before the end.
  static protocol::Ext status(int64_t atMs, int64_t totalMs, int64_t speed, bool paused) {
    return protocol::PlaybackExt({.At = std::chrono::milliseconds(atMs),
                                  .Total = std::chrono::milliseconds(totalMs),
                                  .Speed = speed,
                                  .Paused = paused});
  }

  // The screen point at the middle of a tile of the spectator's map, at the current zoom.
  gfx::Point pointOf(play::PlayScreen& screen, int64_t x, int64_t y) {
    // Goes from tiles to pixels: the distance from the scene's tile, shifted by half the visible
    // columns or rows, times 32 pixels a tile, less the scroll offset, plus 16 for the middle,
    // then scaled and moved to the map's origin. A tile two further right lands 64 pixels times
    // the scale further right. View and zoom are read at the call, so a point must be computed
    // again after either changes.
    const gfx::Rect view = spectator->MapView(screen);
    const double scale = ZoomScale(spectator->Zoom());
    const Tiles tiles = ViewTiles(view, scale);
    const gfx::PointF o = MapOrigin(view, scale, tiles);
    const scene::View at = screen.SceneAt(screen.Game());
    const double px = ((x + tiles.Cols / 2 - at.X) * 32 - at.OffX + 16) * scale + o.X;
    const double py = ((y + tiles.Rows / 2 - at.Y) * 32 - at.OffY + 16) * scale + o.Y;
    return {static_cast<int>(px), static_cast<int>(py)};
  }
};

TEST_F(SpectatorTest, LiveWatchingSendsTheSpectateCommandsAndNoPlaybackOnes) {
  play::PlayScreen* screen = start({protocol::Watch{.On = true, .Name = "Ana", .About = "guerrera"}});
  ASSERT_TRUE(screen->Game().Watching());
  ASSERT_TRUE(screen->Update({}));
  ASSERT_FALSE(kitInputs.empty()) << "the kit screen runs while watching";
  // This refers into the last recorded frame, so it is used up before the next `Update` appends
  // another frame and may move the vector's contents.
  const auto& state = kitInputs.back().View.Panel->State;
  const auto decoded = json::Decode<exchange::WatchState>(state);
  ASSERT_TRUE(decoded) << decoded.error().Text();
  EXPECT_EQ(decoded->Name, "Ana");
  EXPECT_EQ(decoded->About, "guerrera");
  EXPECT_TRUE(decoded->Here);
  EXPECT_EQ(decoded->X, 20);
  // Looked for in the raw text, because the null itself is what matters: it tells the kit that
  // there is no playback, no free camera and no known vault, as opposed to empty ones.
  EXPECT_NE(state.find(R"("Playback":null)"), std::string::npos) << state;
  EXPECT_NE(state.find(R"("Free":null)"), std::string::npos) << state;
  EXPECT_NE(state.find(R"("Vault":null)"), std::string::npos) << state;
  EXPECT_EQ(decoded->Gauges.size(), 6u);

  // All four need a playback, and this session has none, so they must leave both the camera and
  // the connection untouched.
  kitPresses = {"watch:pause", "watch:speed", "watch:seek:1000", "free:toggle"};
  ASSERT_TRUE(screen->Update({}));
  EXPECT_FALSE(spectator->Cam().On) << "no free camera while watching live";
  EXPECT_TRUE(commands().empty()) << "no time bar while watching live";

  // Four keys but three commands: F asks for the free camera, which a live session refuses.
  // Draining once after the loop checks the order of the commands as well.
  for (const gfx::Key key : {gfx::Key::Tab, gfx::Key::Left, gfx::Key::Escape, gfx::Key::F}) {
    ASSERT_TRUE(screen->Update(pressing(key)));
  }
  EXPECT_EQ(commands(), (std::vector<std::string>{"espectar +", "espectar -", "noespectar"}));
  EXPECT_FALSE(over) << "Escape while live does not leave";
}

TEST_F(SpectatorTest, WindowGrowsWhileWatchingAndComesBack) {
  play::PlayScreen* screen = start({protocol::Watch{.On = true, .Name = "Ana"}});
  ASSERT_TRUE(screen->Update({}));
  // `start` has already run several ticks by now, so a single entry shows that the window is
  // resized once and not on each tick. The size expected goes with the fixture's 1920 by 1080
  // monitor.
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0], (std::pair{1680, 972}));
  ASSERT_TRUE(server->Send({protocol::Watch{.On = false}}));
  // Waits for the message to arrive; the extra `Update` after it gives the mode a tick in which
  // watching has already ended.
  settle(*screen, [&] { return !screen->Game().Watching(); });
  ASSERT_TRUE(screen->Update({}));
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[1], (std::pair{800, 600}));
  EXPECT_TRUE(spectator->Kit().Engine() == nullptr) << "the kit screen closes with the watching";
}

TEST_F(SpectatorTest, PlaybackKeysAndTimeBarPresses) {
  play::PlayScreen* screen =
      start({protocol::Watch{.On = true, .Name = "Ana"}, status(95'000, 100'000, 64, false)});
  settle(*screen, [&] { return screen->Game().Watch.Playback.has_value(); });
  struct Case {
    gfx::Key key;
    std::string_view want;
  };
  // The server never answers these commands, so each key is judged from the same status: 95 s of
  // 100 s at speed 64. Period is held to the end at 100000, the right bracket stays at 64, the top
  // speed, and the left one halves it to 32.
  const Case keys[] = {{gfx::Key::Period, "reproducir ir 100000"},
                       {gfx::Key::RightBracket, "reproducir velocidad 64"},
                       {gfx::Key::LeftBracket, "reproducir velocidad 32"},
                       {gfx::Key::Space, "reproducir pausa"},
                       {gfx::Key::Home, "reproducir ir 0"}};
  for (const Case& c : keys) {
    ASSERT_TRUE(screen->Update(pressing(c.key)));
    EXPECT_EQ(commands(), std::vector<std::string>{std::string(c.want)}) << c.want;
  }
  // Five presses give three commands. Speed wraps round from 64 to 1, the seek past the end is
  // held to 100000, and the negative and the malformed seeks send nothing.
  kitPresses = {"watch:speed", "watch:seek:999999", "watch:seek:-5", "watch:seek:12x", "watch:pause"};
  ASSERT_TRUE(screen->Update({}));
  EXPECT_EQ(commands(),
            (std::vector<std::string>{"reproducir velocidad 1", "reproducir ir 100000", "reproducir pausa"}));

  // Speed 3 is not one of the doubling steps: the next one up is 4. As the playback is now paused,
  // the pause press sends "seguir" instead of "pausa".
  ASSERT_TRUE(server->Send({status(4'000, 100'000, 3, true)}));
  settle(*screen, [&] { return screen->Game().Watch.Playback->Speed == 3; });
  kitPresses = {"watch:speed", "watch:pause"};
  // The kit's presses and the key fall in the same tick, and the expected list fixes their order:
  // the presses first, then the key. Comma at 4 s goes back to 0, not below it.
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Comma)));
  EXPECT_EQ(commands(),
            (std::vector<std::string>{"reproducir velocidad 4", "reproducir seguir", "reproducir ir 0"}));

  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  ASSERT_TRUE(screen->Update({}));
  EXPECT_TRUE(over) << "Escape leaves a playback";
}

TEST_F(SpectatorTest, TheLoopsPaceFollowsTheSpeedKeysAndComesBackAtTheEnd) {
  play::PlayScreen* screen =
      start({protocol::Watch{.On = true, .Name = "Ana"}, status(5'000, 100'000, 1, false)});
  settle(*screen, [&] { return screen->Game().Watch.Playback.has_value(); });
  ASSERT_TRUE(screen->Update({}));
  // One entry after many ticks: the pace is asked for when it changes, not on each tick.
  EXPECT_EQ(rates, std::vector<int>{60});
  // Each key's command, the server's answer to it (speed, paused), and the pace asked then.
  struct Case {
    gfx::Key key;
    std::string_view command;
    int64_t speed;
    bool paused;
    int rate;
  };
  const Case steps[] = {
      {gfx::Key::RightBracket, "reproducir velocidad 2", 2, false, 120},
      {gfx::Key::RightBracket, "reproducir velocidad 4", 4, false, 240},
      {gfx::Key::RightBracket, "reproducir velocidad 8", 8, false, 480},
      {gfx::Key::RightBracket, "reproducir velocidad 16", 16, false, 480},  // at most eight times
      {gfx::Key::LeftBracket, "reproducir velocidad 8", 8, false, 480},
      {gfx::Key::LeftBracket, "reproducir velocidad 4", 4, false, 240},
      {gfx::Key::Space, "reproducir pausa", 4, true, 60},
      {gfx::Key::Space, "reproducir seguir", 4, false, 240},
  };
  // Each command is worked out from the status the server last reported, so the answer must arrive
  // before the next key. Pressing the right bracket twice without an answer would ask for the same
  // speed twice.
  for (const Case& c : steps) {
    ASSERT_TRUE(screen->Update(pressing(c.key)));
    ASSERT_EQ(commands(), std::vector<std::string>{std::string(c.command)});
    ASSERT_TRUE(server->Send({status(5'000, 100'000, c.speed, c.paused)}));
    settle(*screen, [&] {
      const auto& p = screen->Game().Watch.Playback;
      return p->Speed == c.speed && p->Paused == c.paused;
    });
    ASSERT_TRUE(screen->Update({}));
    EXPECT_EQ(rates.back(), c.rate) << c.command;
  }
  // The first pace and eight steps give seven entries, because speeds 8, 16 and 8 again all mean
  // 480 and are asked for once. The pace is 60 times the speed, at most 480, and 60 while paused.
  EXPECT_EQ(rates, (std::vector<int>{60, 120, 240, 480, 240, 60, 240}));

  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  ASSERT_TRUE(screen->Update({}));
  ASSERT_TRUE(over);
  EXPECT_EQ(rates.back(), 60) << "the ended playback gives the loop back its ordinary pace";
}

TEST_F(SpectatorTest, ZoomStopsAtBothEndsAndClicksFollowOnlyCharacters) {
  play::PlayScreen* screen = start({protocol::Watch{.On = true, .Name = "Ana"}});
  // Zoom 0 is the closest, so Equals changes nothing. Of the six Minus presses below the last two
  // do nothing, since 4 is the furthest; one wheel step then comes back to 3, the zoom the clicks
  // are made at.
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Equals)));
  EXPECT_EQ(spectator->Zoom(), 0);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(screen->Update(pressing(gfx::Key::Minus)));
  EXPECT_EQ(spectator->Zoom(), 4);
  gfx::Input wheel;
  wheel.Cursor = {100, 100};
  wheel.WheelY = 1;
  ASSERT_TRUE(screen->Update(wheel));
  EXPECT_EQ(spectator->Zoom(), 3);

  // The followed character, a creature and a character whose name has a space.
  click(*screen, pointOf(*screen, 20, 20));
  click(*screen, pointOf(*screen, 23, 20));
  EXPECT_TRUE(commands().empty());
  kitTakes = true;  // a press the kit takes (a button over the map) follows nobody
  // Exactly the click that follows Bo Ro a few lines below, so the kit's claim on the press is the
  // only difference between the two.
  click(*screen, pointOf(*screen, 22, 19));
  EXPECT_TRUE(commands().empty());
  kitTakes = false;
  click(*screen, pointOf(*screen, 22, 19));  // the upper half: one tile above
  // The space in the name travels as a plus, which keeps "Bo Ro" a single word of the command.
  EXPECT_EQ(commands(), std::vector<std::string>{"espectar Bo+Ro"});
  ASSERT_FALSE(spectator->ActorUnder(*screen, {-5, -5}).has_value());
}

TEST_F(SpectatorTest, VaultTellsUnknownFromEmptyAndBotsPressesComeFirst) {
  withPanels = true;
  play::PlayScreen* screen = start({protocol::Watch{.On = true, .Name = "Ana"}});
  ASSERT_TRUE(screen->Update({}));
  // Copied, since later ticks append to `kitInputs`.
  std::string state = kitInputs.back().View.Panel->State;
  EXPECT_NE(state.find(R"("Vault":null)"), std::string::npos) << "no mind: not known";

  // The mind must bear the followed character's name, as `Watched` looks it up by name. From here
  // the vault is known, so no items give an empty list and not null.
  panels->mind = botmind::Mind{.Name = "Ana", .Vault = std::vector<botmind::Stack>{}};
  ASSERT_TRUE(screen->Update({}));
  state = kitInputs.back().View.Panel->State;
  EXPECT_NE(state.find(R"("Vault":[])"), std::string::npos) << "a mind with an empty vault";
  panels->mind->Vault = std::vector<botmind::Stack>{{"Espada", 2}};
  ASSERT_TRUE(screen->Update({}));
  EXPECT_NE(
      kitInputs.back().View.Panel->State.find(R"("Vault":[{"Name":"Espada","Amount":2,"Equipped":false}])"),
      std::string::npos);
  EXPECT_NE(kitInputs.back().View.Panel->State.find(R"("Bots":{"MindOn":true)"), std::string::npos);

  // "bots:" presses go to the panels first; their camera requests are carried out.
  panels->asks = {FollowName{"Bo Ro"}};
  // The panels answer this press with the request set above, and the screen turns that request
  // into an ordinary spectate command.
  kitPresses = {"bots:follow:Bo Ro"};
  ASSERT_TRUE(screen->Update({}));
  EXPECT_EQ(panels->pressed, std::vector<std::string>{"bots:follow:Bo Ro"});
  EXPECT_EQ(commands(), std::vector<std::string>{"espectar Bo+Ro"});
}

// What the map view shows over the world: a speaking character's bubble above it.
TEST_F(SpectatorTest, ABubbleShowsOverTheSpeaker) {
  play::PlayScreen* screen = start({protocol::Watch{.On = true, .Name = "Ana"}});
  auto faces = font::LoadBuiltin();
  ASSERT_TRUE(faces);
  app->Assets().Text = faces->Text;
  ASSERT_TRUE(server->Send({protocol::Chat{.ID = 9, .From = "Bo Ro", .Text = "hola"}}));
  // `Find(9)` can be used directly, because `start` waited for actor 10, which was sent after
  // actor 9.
  settle(*screen, [&] { return !screen->Game().Actors.Find(9)->Bubble.empty(); });
  auto bind = window_->Bind();
  // This comes before any `pointOf` call, since the map view that the points are computed from
  // depends on the window's size.
  app->Layout(1024, 640);  // the window the shots below are of
  ASSERT_EQ(spectator->MapView(*screen), LayoutWatch(1024, 640).View);
  // Draws the screen afresh and counts light grey to white pixels in the rectangle, cut to the
  // picture's edges. (200, 200, 200) counts; (200, 200, 180) and (180, 180, 180) do not, which
  // leaves out coloured ground and dark shades.
  const auto lit = [&](gfx::Rect r) {
    gfx::Image shot = gfx::Image::New(1024, 640);
    screen->Draw(render::Canvas(shot));
    const image::Picture got = gfx::ReadPixels(shot);
    int n = 0;
    for (int y = std::max(r.Y0, 0); y < std::min(r.Y1, 640); ++y) {
      for (int x = std::max(r.X0, 0); x < std::min(r.X1, 1024); ++x) {
        const gfx::Color c = got.At(x, y);
        if (c.R >= 190 && c.R == c.G && c.G == c.B) ++n;
      }
    }
    return n;
  };
  const gfx::Point at = pointOf(*screen, 22, 20);  // the middle of Bo Ro's tile
  const gfx::Rect above{at.X - 20, at.Y - 16 - 40, at.X + 30, at.Y - 16};
  EXPECT_GT(lit(above), 5) << "the bubble's text";
  // The same rectangle over a tile without a character must count nothing, or the count above
  // could come from the ground alone.
  const gfx::Point quiet = pointOf(*screen, 26, 26);
  EXPECT_EQ(lit({quiet.X - 20, quiet.Y - 56, quiet.X + 30, quiet.Y - 16}), 0);
}

TEST_F(SpectatorTest, FreeCameraKeysDragAndPicker) {
  play::PlayScreen* screen =
      start({protocol::Watch{.On = true, .Name = "Ana"}, status(1'000, 60'000, 1, false)});
  settle(*screen, [&] { return screen->Game().Watch.Playback.has_value(); });
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::F)));
  ASSERT_TRUE(spectator->Cam().On);
  EXPECT_EQ(spectator->Cam().Map, 1);
  EXPECT_DOUBLE_EQ(spectator->Cam().X, 20);

  // The arrows move the camera and send nothing; Tab still asks for the next character.
  gfx::Input right = pressing(gfx::Key::Right);
  // Left and Right change the followed character in live watching; with the free camera on, Right
  // must move the camera only. The single command found below, Tab's, proves that the arrow sent
  // none.
  ASSERT_TRUE(screen->Update(right));
  EXPECT_GT(spectator->Cam().X, 20);
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Tab)));
  EXPECT_EQ(commands(), std::vector<std::string>{"espectar +"});

  kitPresses = {"free:maps"};
  ASSERT_TRUE(screen->Update({}));
  ASSERT_TRUE(spectator->Cam().Picking);
  // The kit is handed its state before its presses are collected, so the opened picker can be seen
  // only in the next frame's state.
  ASSERT_TRUE(screen->Update({}));
  const auto state = json::Decode<exchange::WatchState>(kitInputs.back().View.Panel->State);
  ASSERT_TRUE(state && state->Free && state->Free->Maps);
  EXPECT_EQ(state->Free->Maps->Total, static_cast<int64_t>(app->Assets().Shared.Maps.size()));
  EXPECT_EQ(state->Free->Chart[2], 220);
  // A scroll that is not a number, an unknown verb and a map that is not there: none of them may
  // close the picker.
  kitPresses = {"free:scroll:abc", "free:nonsense", "free:map:999"};
  ASSERT_TRUE(screen->Update({}));
  EXPECT_TRUE(spectator->Cam().Picking) << "bad arguments do nothing";
  // Escape undoes one layer at a time: the picker, then the free camera. Leaving the playback
  // would take a third press, so `over` is still false at the end.
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  EXPECT_FALSE(spectator->Cam().Picking);
  EXPECT_TRUE(spectator->Cam().On) << "the first Escape closes the picker only";
  ASSERT_TRUE(screen->Update(pressing(gfx::Key::Escape)));
  EXPECT_FALSE(spectator->Cam().On);
  EXPECT_FALSE(over);
}

// Names from a recording's notes may hold any bytes; the state still encodes.
TEST(WatchStateJson, BytesThatAreNotUtf8StillEncode) {
  // Three kinds of bad bytes: 0xff never occurs in UTF-8, 0xc3 opens a two-byte character that has
  // no second byte, and 0xe2 0x82 is a three-byte character cut short.
  exchange::WatchState s;
  s.Name = "Ana\xff";
  s.Vault = std::vector<exchange::WatchItem>{{.Name = "\xc3"}};
  s.Bots = exchange::WatchBots{.List = exchange::WatchList{.Rows = {{.Name = "\xe2\x82"}}}};
  const auto text = json::Encode(s);
  ASSERT_TRUE(text) << text.error().Text();
  // In a raw string the backslash is literal, so the expected text is the six-character escape and
  // not the replacement character's own bytes.
  EXPECT_NE(text->find(R"("Name":"Ana\ufffd")"), std::string::npos) << *text;
  EXPECT_NE(text->find(R"("Vault":[{"Name":"\ufffd")"), std::string::npos) << *text;
}

TEST(Zones, LargestFirstWithLabelsAndTones) {
  const std::vector<botmind::Ground> grounds = {
      {.Place = 1, .Name = "Claro", .Map = 3, .Area = {10, 10, 5, 5}},
      {.Place = 2, .Name = "Bosque", .Map = 3},
      {.Place = 3, .Name = "Lejos", .Map = 4},
  };
  const std::vector<botmind::Occupancy> board = {{.Place = 1, .Hunters = 2, .Coming = 1, .Berths = 3},
                                                 {.Place = 2, .Hunters = 1, .Berths = 0}};
  const std::vector<Zone> zones = ZonesOn(grounds, board, 3, 0, 0);
  // Three grounds give two zones, since "Lejos" lies on map 4 and map 3 was asked for.
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[0].Ground.Name, "Bosque") << "the whole map first";
  // The far edges are exclusive: a ground without an area covers tiles 1 to 100 both ways, and the
  // area at 10 that is 5 wide ends at 15.
  EXPECT_EQ(zones[0].Tiles, (scene::TileRect{1, 1, 101, 101}));
  EXPECT_EQ(zones[1].Tiles, (scene::TileRect{10, 10, 15, 15}));
  // Two hunters of three berths with one more coming. Zero berths means that the number is not
  // known, shown as "?", and with nobody coming the bracket is left out.
  EXPECT_EQ(ZoneLabel(zones[1]), "Claro  2/3 (+1 en camino)");
  EXPECT_EQ(ZoneLabel(zones[0]), "Bosque  1/?");
  EXPECT_EQ(StateKeys(0x1 | 0x2 | 0x100), (std::vector<std::string>{"dead", "poisoned", "sailing"}));
}

}  // namespace
}  // namespace tarvik::spectator

namespace tarvik::spectator {
namespace {

// A clock that moves by a step every time it is read.
struct Ticking final : clock::Monotonic {
  clock::Nanos step;
  mutable clock::Nanos now = 1;
  explicit Ticking(clock::Nanos s) : step(s) {}
  // `now` is mutable because reading the clock is what moves it. Time spent thus depends on the
  // number of readings and not on the machine, which makes the slices repeatable.
  clock::Nanos Now() const override { return now += step; }
};

class ChartTest : public gfx::testing::GfxTest {};

TEST_F(ChartTest, BigMapsAreDrawnInSlicesAndKept) {
  auto bind = window_->Bind();
  files::MemoryTree files;
  render::Images images(files);
  content::Shared shared;
  const grid::Grid big = grid::Grid::Sized(500, 200);
  struct Case {
    clock::Nanos step;
    int64_t perCall;  // sectors each call draws
  };
  // With steps of 2.5 ms the third reading after the start is 7.5 ms on, past the 6 ms named in
  // the message below, hence 3 sectors a call. With 10 ms the first one is already past it, yet
  // one sector is still drawn, so a slow machine also gets to the end.
  for (const Case c : {Case{2'500'000, 3}, Case{10'000'000, 1}}) {
    const Ticking ticking(c.step);
    // New for each case, so that no finished picture is carried over from the case before.
    MapCharts charts;
    const ChartSource source{.Shared = &shared, .Images = &images, .Clock = &ticking};
    const ChartPic& first = charts.Of(5, big, source);
    EXPECT_EQ(first.Img.Width(), 500);
    EXPECT_EQ(first.Img.Height(), 200);
    EXPECT_EQ(first.Done, c.perCall);
    int calls = 1;
    // The cap of 100 calls ends the loop even if the drawing stops making progress.
    while (charts.Find(5)->Done < 40 && calls < 100) {
      charts.Of(5, big, source);
      ++calls;
    }
    EXPECT_EQ(charts.Find(5)->Done, 40);
    // Forty sectors divided by those of one call, rounded up: 42 / 3 = 14 calls for the first case
    // and 40 / 1 = 40 for the second.
    EXPECT_EQ(calls, (40 + c.perCall - 1) / c.perCall) << "within about 14 frames at 6 ms";
    charts.Of(5, big, source);
    EXPECT_EQ(charts.Find(5)->Done, 40) << "a finished picture is kept as it is";
  }
}

}  // namespace
}  // namespace tarvik::spectator

namespace tarvik::spectator {
namespace {

class RectsTest : public gfx::testing::GfxTest {};

TEST_F(RectsTest, FillsAndOutlinesInOneBatch) {
  auto bind = window_->Bind();
  gfx::Image target = gfx::Image::New(20, 20);
  Rects rects;
  rects.Outline(2, 2, 10, 10, 2, {255, 0, 0, 255});
  rects.Fill(15, 15, 3, 3, {0, 40, 0, 40});  // premultiplied: green at 40/255
  // The counter runs on across drawing, so the test compares its growth and not its value.
  const uint64_t before = gfx::Stats().Batches;
  rects.Draw(render::Canvas(target));
  const image::Picture got = gfx::ReadPixels(target);
  EXPECT_EQ(gfx::Stats().Batches - before, 1u);
  struct Probe {
    int x, y;
    gfx::Color want;
  };
  // The outline covers pixels 2 to 11 and is 2 thick, so (3, 7) lies in its left side and (11, 11)
  // is its last corner, while (4, 4) is the first pixel inside and (12, 12) the first outside. The
  // fill covers 15 to 17.
  for (const Probe p :
       {Probe{2, 2, {255, 0, 0, 255}}, Probe{3, 7, {255, 0, 0, 255}}, Probe{11, 11, {255, 0, 0, 255}},
        Probe{4, 4, {}}, Probe{7, 7, {}}, Probe{12, 12, {}}, Probe{16, 16, {0, 40, 0, 40}}}) {
    EXPECT_EQ(got.At(p.x, p.y), p.want) << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace tarvik::spectator
