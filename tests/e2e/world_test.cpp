// Playing the sample world from a hand-off, with faked keys and clicks on the play screen: walking
// through exits, a game master's teleport, picking up, wearing, fighting and casting, the shop,
// the bank, the server's windows, the options, the minimap and the world map; the stand-in's record
// says what arrived.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "foundation/clock/test_time.h"
#include "tests/e2e/play_fixture.h"

#include "platform/net/pipe.h"
#include "ui/spectator/layout.h"
#include "wire/protocol/preamble.h"
#include "wire/transport/conn.h"

namespace tarvik::e2e {
namespace {

// The road east of the start leads through the exit to the next map: the server moves the player
// and the client follows onto the new map.
TEST_F(PlayFromHandoff, WalksThroughAnExitOntoTheNextMap) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  clock::Settle(1500ms);
  display_->MoveTo(640, 360);
  const uint32_t ana = standin::kFirstPlayer;
  ASSERT_EQ(server_->Where(ana).Map, 1);
  // One row down, past the slimes standing on the road beside the start, east, and back up
  // before the trees that close the lower row near the exit; the guard stands on the upper.
  display_->Tap("Down", 150ms);
  walkUntil("Right", [](const auto& at) { return at.X >= 86 || at.Map != 1; });
  walkUntil("Up", [](const auto& at) { return at.Y <= 45; });
  walkUntil("Right", [](const auto& at) { return at.Map != 1; });
  const auto where = server_->Where(ana);
  EXPECT_EQ(where.Map, 2) << "stopped at " << where.X << "," << where.Y << "\n" << said();
  clock::Settle(500ms);
  keepScreen("next-map");
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
  ASSERT_TRUE(result) << result.error().Text();
  EXPECT_EQ(result->Kind, "volver");
}

// The bound keys of the game: picking up the sword lying south of the start, wearing it, and, in
// combat mode, fighting the slime beside the start until it dies.
TEST_F(PlayFromHandoff, PicksUpWearsAndFights) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  clock::Settle(1500ms);
  display_->MoveTo(640, 360);
  const uint32_t ana = standin::kFirstPlayer;
  const auto start = server_->Where(ana);
  ASSERT_TRUE(stepTo("Down", start.X, start.Y + 1));
  ASSERT_TRUE(stepTo("Down", start.X, start.Y + 2)) << "the sword lies two tiles south of the start";
  display_->Tap("a");
  ASSERT_TRUE(server_->WaitFor<protocol::PickUp>(1, 5s)) << said();
  clock::Settle(300ms);
  display_->Tap("e");
  ASSERT_TRUE(server_->WaitFor<protocol::Equip>(1, 5s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Equip>().front().Slot, 0);

  // Back to the start, a step east, and a turn to face the slime standing on the road.
  ASSERT_TRUE(stepTo("Up", start.X, start.Y + 1));
  ASSERT_TRUE(stepTo("Up", start.X, start.Y));
  ASSERT_TRUE(stepTo("Right", start.X + 1, start.Y));
  const size_t creatures = server_->Creatures().size();
  display_->Tap("Right", 100ms);  // the slime's tile: she only turns to it
  display_->Tap("c");             // fighting wants combat mode
  // A bound act fires as its key is let go, once the pace allows another blow.
  const auto until = std::chrono::steady_clock::now() + clock::TestLimit(30s);
  while (server_->Creatures().size() == creatures && std::chrono::steady_clock::now() < until) {
    display_->Tap("Control_L");
    clock::Settle(1300ms);
  }
  EXPECT_EQ(server_->Creatures().size(), creatures - 1) << said();
  EXPECT_GE(server_->ReceivedOf<protocol::Attack>().size(), 2u);
  EXPECT_LT(server_->Where(ana).Health, 100) << "the slime bites back";
  EXPECT_TRUE(HostsScripts(child_->Pid())) << "the server's client scripts run in the script host";
  clock::Settle(300ms);
  keepScreen("fought");
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// Each kind of server window opens on the player's screen and Escape closes it, which the server
// hears as the window closed without a button.
TEST_F(PlayFromHandoff, ClosesEachKindOfServerWindow) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  clock::Settle(1500ms);
  display_->MoveTo(640, 360);
  const std::string_view kinds[] = {"craft", "trade", "guild", "forum", "stats", "gm", "text"};
  for (size_t i = 0; i < std::size(kinds); ++i) {
    SCOPED_TRACE(kinds[i]);
    display_->Tap("Return");
    display_->Type("/ventana " + std::string(kinds[i]));
    display_->Tap("Return");
    ASSERT_TRUE(server_->WaitFor<protocol::Command>(i + 1, 10s)) << said();
    clock::Settle(700ms);
    keepScreen("window-" + std::string(kinds[i]));
    display_->Tap("Escape");
    ASSERT_TRUE(server_->WaitFor<protocol::WindowAction>(i + 1, 10s)) << said();
    const protocol::WindowAction closed = server_->ReceivedOf<protocol::WindowAction>().back();
    EXPECT_EQ(closed.Kind, i + 1);
    EXPECT_EQ(closed.Button, protocol::kNoButton);
    clock::Settle(300ms);
  }
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// With the sword picked up from south of the start, a double click on the banker opens the bank,
// its deposit button deposits what the inventory has chosen, and Escape closes it again.
TEST_F(PlayFromHandoff, DepositsAtTheBank) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  clock::Settle(1500ms);
  display_->MoveTo(640, 360);
  const auto start = server_->Where(standin::kFirstPlayer);
  ASSERT_TRUE(stepTo("Down", start.X, start.Y + 1));
  ASSERT_TRUE(stepTo("Down", start.X, start.Y + 2));
  display_->Tap("a");
  ASSERT_TRUE(server_->WaitFor<protocol::PickUp>(1, 5s)) << said();
  ASSERT_TRUE(stepTo("Up", start.X, start.Y + 1));
  ASSERT_TRUE(stepTo("Up", start.X, start.Y));
  // The banker stands two tiles west and three north of the start, which the view centres; the
  // game screen is drawn at 1.2 times its size from (160, 0) of the display.
  ASSERT_TRUE(heard(
      [&] {
        display_->MoveTo(414, 297);
        display_->Click(1);
        display_->Click(1);
      },
      [&] { return server_->WaitFor<protocol::Action>(1, 3s); }))
      << said();
  const protocol::Action used = server_->ReceivedOf<protocol::Action>().front();
  EXPECT_EQ(used.X, 56);
  EXPECT_EQ(used.Y, 42);
  clock::Settle(700ms);
  keepScreen("bank");
  ASSERT_TRUE(heard(
      [&] {
        display_->MoveTo(789, 386);  // "Depositar"
        display_->Click(1);
      },
      [&] { return server_->WaitFor<protocol::Deposit>(1, 3s); }))
      << said();
  const protocol::Deposit deposited = server_->ReceivedOf<protocol::Deposit>().front();
  EXPECT_EQ(deposited.Slot, 0) << "the sword, the inventory's first place";
  EXPECT_EQ(deposited.Amount, 1u);
  clock::Settle(500ms);
  keepScreen("deposited");
  display_->Tap("Escape");
  ASSERT_TRUE(server_->WaitFor<protocol::CloseShop>(1, 10s)) << said();
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// The merchant west of the start trades: her shop opens on a double click, its buy button buys
// the good chosen, and its sell button sells back what the player's side has chosen.
TEST_F(PlayFromHandoff, BuysAndSellsAtTheMerchantsShop) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  clock::Settle(1500ms);
  display_->MoveTo(640, 360);
  const uint32_t ana = standin::kFirstPlayer;
  // A row down, past the slime on the road, and west until the merchant is in view.
  walkUntil("Down", [](const auto& at) { return at.Y >= 46; });
  walkUntil("Left", [](const auto& at) { return at.X <= 52; });
  const auto at = server_->Where(ana);
  // The merchant's tile, from the tile the view centres; the game screen is drawn at 1.2 times
  // its size from (160, 0) of the display, its view from (165, 163) in 38.4-pixel tiles.
  const int x = 165 + int((8 + 46 - at.X) * 38.4 + 19), y = 163 + int((6 + 42 - at.Y) * 38.4 + 19);
  ASSERT_TRUE(heard(
      [&] {
        display_->MoveTo(x, y);
        display_->Click(1);
        display_->Click(1);
      },
      [&] { return server_->WaitFor<protocol::Action>(1, 3s); }))
      << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Action>().front().X, 46);
  clock::Settle(700ms);
  keepScreen("shop");
  ASSERT_TRUE(heard(
      [&] {
        display_->MoveTo(400, 212);  // the first good, then the buy button under the goods
        display_->Click(1);
        display_->MoveTo(423, 503);
        display_->Click(1);
      },
      [&] { return server_->WaitFor<protocol::Buy>(1, 3s); }))
      << said();
  const protocol::Buy bought = server_->ReceivedOf<protocol::Buy>().front();
  EXPECT_EQ(bought.Slot, 0);
  EXPECT_EQ(bought.Amount, 1u);
  clock::Settle(500ms);
  keepScreen("bought");
  ASSERT_TRUE(heard(
      [&] {
        display_->MoveTo(676, 216);  // the potion, first of the player's side, then "Vender"
        display_->Click(1);
        display_->MoveTo(701, 503);
        display_->Click(1);
      },
      [&] { return server_->WaitFor<protocol::Sell>(1, 3s); }))
      << said();
  const protocol::Sell sold = server_->ReceivedOf<protocol::Sell>().front();
  EXPECT_EQ(sold.Slot, 0);
  EXPECT_EQ(sold.Amount, 1u);
  clock::Settle(500ms);
  keepScreen("sold");
  display_->Tap("Escape");
  ASSERT_TRUE(server_->WaitFor<protocol::CloseShop>(1, 10s)) << said();
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// A spell from the panel's book, aimed at the slime beside the start: the server hears the cast
// at that tile.
TEST_F(PlayFromHandoff, CastsASpellFromTheBookAtACreature) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  clock::Settle(1500ms);
  // Places of the game screen, drawn at 1.2 times its size from (160, 0) of the display.
  const auto screenAt = [](double x, double y) { return std::pair{int(160 + x * 1.2), int(y * 1.2)}; };
  const auto click = [&](std::pair<int, int> at) {
    display_->MoveTo(at.first, at.second);
    display_->Click(1);
  };
  ASSERT_TRUE(heard(
      [&] {
        click(screenAt(717, 100));  // the spells tab
        click(screenAt(620, 131));  // the first spell of the book
        click(screenAt(606, 326));  // "Lanzar": the next click on the world aims it
        click({165 + int(10 * 38.4 + 19), 163 + int(6 * 38.4 + 19)});  // the slime, two tiles east
      },
      [&] { return server_->WaitFor<protocol::Cast>(1, 3s); }))
      << said();
  const protocol::Cast cast = server_->ReceivedOf<protocol::Cast>().front();
  EXPECT_EQ(cast.Slot, 0);
  EXPECT_EQ(cast.X, 60);
  EXPECT_EQ(cast.Y, 45);
  clock::Settle(500ms);
  keepScreen("cast");
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// The options window changes the player's preferences, which the game process keeps in the
// launcher's preferences file.
TEST_F(PlayFromHandoff, ChangesAnOptionIntoThePreferencesFile) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  clock::Settle(1500ms);
  display_->MoveTo(640, 360);
  display_->Tap("F5");
  // The click waits for the window's parchment, as a player would: a busy machine may draw the
  // window's first frame late.
  ASSERT_TRUE(Eventually(
      [&] {
        return PixelsIn(display_->Screen(), 440, 120, 840, 600, [](image::Color c) {
                 return c.R > 200 && c.G > 180 && c.B > 140 && c.B < 215 && c.R - c.B > 25;
               }) > 40'000;
      },
      10s))
      << said();
  clock::Settle(100ms);
  keepScreen("options");
  // The music's box in the sound frame, ticked: music on. It lies under the place's name that
  // the base's scripts show on entering, which must not take the click.
  display_->MoveTo(472, 193);
  display_->Click(1);
  const files::Path prefs = root() / "config" / "options.json";
  const auto until = std::chrono::steady_clock::now() + clock::TestLimit(5s);
  while (files::Read(prefs).value_or("").find("\"muteMusic\": true") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  const std::string saved = files::Read(prefs).value_or("");
  EXPECT_NE(saved.find("\"muteMusic\": true"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"hideTips\": true"), std::string::npos) << "the rest of the file stays: " << saved;
  display_->Tap("Escape");
  clock::Settle(300ms);
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// A game master's typed command takes the character to another map at once. The scripts run in
// the game process here, as asked: no script host is started.
TEST_F(PlayFromHandoff, AGameMastersTeleportChangesTheMap) {
  serve({"ana"});  // the same world again, Ana's account now a game master's
  ASSERT_TRUE(server_);
  start(request("Ana"), {"--scripts-here"});
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  clock::Settle(1500ms);
  EXPECT_FALSE(HostsScripts(child_->Pid()));
  display_->MoveTo(640, 360);
  display_->Tap("Return");
  display_->Type("/telep 3 50 12");
  display_->Tap("Return");
  ASSERT_TRUE(server_->WaitFor<protocol::Command>(1, 10s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Command>().front().Text, "telep 3 50 12");
  const auto until = std::chrono::steady_clock::now() + clock::TestLimit(5s);
  while (server_->Where(standin::kFirstPlayer).Map != 3 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server_->Where(standin::kFirstPlayer).Map, 3);
  clock::Settle(500ms);
  keepScreen("teleported");
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// The tile of a game master's teleport command on map 1, or none for another text.
std::optional<std::pair<int, int>> teleportOnFirstMap(const std::string& text) {
  int x = 0, y = 0, end = 0;
  if (std::sscanf(text.c_str(), "telep 1 %d %d%n", &x, &y, &end) != 2 || end != int(text.size())) return {};
  return std::pair{x, y};
}

// A game master goes where a click on the minimap points, and then where a click on the world
// map does; the world map opens with its key and closes with Escape.
TEST_F(PlayFromHandoff, AGameMasterGoesByTheMinimapAndTheWorldMap) {
  serve({"ana"});
  ASSERT_TRUE(server_);
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  clock::Settle(1500ms);
  const auto goes = [&](size_t commands, std::pair<int, int> aimed, const std::function<void()>& click) {
    ASSERT_TRUE(heard(click, [&] { return server_->WaitFor<protocol::Command>(commands, 3s); })) << said();
    const std::string text = server_->ReceivedOf<protocol::Command>().at(commands - 1).Text;
    const auto tile = teleportOnFirstMap(text);
    ASSERT_TRUE(tile) << text;
    EXPECT_LE(std::abs(tile->first - aimed.first), 1) << text;
    EXPECT_LE(std::abs(tile->second - aimed.second), 1) << text;
    const auto until = std::chrono::steady_clock::now() + clock::TestLimit(5s);
    auto at = server_->Where(standin::kFirstPlayer);
    while ((at.X != tile->first || at.Y != tile->second) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(50ms);
      at = server_->Where(standin::kFirstPlayer);
    }
    EXPECT_EQ(std::pair(int(at.X), int(at.Y)), *tile) << text;
  };
  // The minimap shows the 100 x 100 tiles of the map one pixel each from (666, 420) of the game
  // screen, which is drawn at 1.2 times its size from (160, 0) of the display: the road at
  // (70, 45).
  goes(1, {70, 45}, [&] {
    display_->MoveTo(160 + int((666 + 69.5) * 1.2), int((420 + 44.5) * 1.2));
    display_->Click(1);
  });
  clock::Settle(500ms);
  display_->MoveTo(640, 360);
  display_->Tap("m");
  clock::Settle(700ms);
  keepScreen("world-map");
  // The world map's area shows the map four pixels a tile from (200, 100): the road at (30, 45).
  goes(2, {30, 45}, [&] {
    display_->MoveTo(160 + int((200 + 29 * 4 + 2) * 1.2), int((100 + 44 * 4 + 2) * 1.2));
    display_->Click(1);
  });
  clock::Settle(300ms);
  display_->Tap("Escape");  // closes the world map; the next Escape leaves
  clock::Settle(300ms);
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
}

// A game master watching another player live: the spectator screen takes over (no time bar, no
// free camera, no bots' panels: nothing of a recording), and Escape asks the server to stop.
TEST_F(PlayFromHandoff, AGameMasterWatchesAnotherPlayerLive) {
  serve({"ana"});
  ASSERT_TRUE(server_);
  // Bo plays over an in-memory connection to the same world.
  auto [near, served] = net::Pipe();
  server_->Serve(std::move(served));
  auto bo = transport::NewConn(std::move(near));
  const std::string ticket = *identity::Issue(issuer_.Private, "bo", "Bo", kServerID,
                                              server_->KeyFingerprint(), std::chrono::system_clock::now());
  ASSERT_TRUE(bo->Send({protocol::Hello{.Version = protocol::kProtocolVersion, .Base = "sample"},
                        protocol::Authenticate{.Token = protocol::Bytes(ticket.begin(), ticket.end())},
                        protocol::Login{.Name = "Bo"}}));
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(2, 30s)) << said();
  clock::Settle(1500ms);
  // Bo walks at least three tiles away from Ana at the start, east and south by turns, around
  // whatever stands in his way.
  const auto apart = [&] {
    const auto a = server_->Where(standin::kFirstPlayer), b = server_->Where(standin::kFirstPlayer + 1);
    return std::abs(a.X - b.X) + std::abs(a.Y - b.Y);
  };
  for (int i = 0; i < 16 && apart() < 3; ++i) {
    ASSERT_TRUE(bo->Send({protocol::Move{.Heading = static_cast<uint8_t>(i % 4 < 2 ? 2 : 3)}}));
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_GE(apart(), 3) << said();
  display_->MoveTo(640, 360);
  display_->Tap("Return");
  display_->Type("/espectar Bo");
  display_->Tap("Return");
  ASSERT_TRUE(server_->WaitFor<protocol::Command>(1, 10s)) << said();
  clock::Settle(1500ms);
  const image::Picture watching = display_->Screen();
  keepScreen("watching-live");
  // The spectator's side panel, 380 wide at the right of the window grown for watching, in its
  // own dark colour.
  const gfx::Size grown = spectator::WatchWindow(watching.Width(), watching.Height());
  const int sideX = grown.Width - 100;
  const image::Color side = watching.At(sideX, 400);
  EXPECT_EQ(side, (image::Color{0x18, 0x1b, 0x25, 255})) << "the spectator screen shows";
  // The map is centred on Bo, not on Ana: under the middle tile of the map view stands his name
  // in a citizen's blue (Ana's, a game master's, is green and three tiles away).
  const gfx::Rect map = spectator::LayoutWatch(grown.Width, grown.Height).View;
  const spectator::Tiles tiles = spectator::ViewTiles(map, 1);
  const gfx::PointF origin = spectator::MapOrigin(map, 1, tiles);
  const int middleX = static_cast<int>(origin.X) + static_cast<int>(tiles.Cols / 2) * 32 + 16;
  const int below = static_cast<int>(origin.Y) + static_cast<int>(tiles.Rows / 2 + 1) * 32;
  int blue = 0;
  for (int y = below; y < below + 20; ++y) {
    for (int x = middleX - 30; x < middleX + 30; ++x) {
      const image::Color c = watching.At(x, y);
      blue += c.B >= 200 && c.R <= 80 && c.G >= 80 && c.G <= 180;
    }
  }
  EXPECT_GT(blue, 10) << "the followed character's name under the middle of the map";
  display_->Tap("Escape");
  const auto until = std::chrono::steady_clock::now() + clock::TestLimit(10s);
  while (server_->ReceivedOf<protocol::Command>().size() < 2 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  const auto commands = server_->ReceivedOf<protocol::Command>();
  ASSERT_EQ(commands.size(), 2u) << said();
  EXPECT_EQ(commands[0].Text, "espectar Bo");
  EXPECT_EQ(commands[1].Text, "noespectar");
  clock::Settle(1000ms);
  keepScreen("watching-ended");
  EXPECT_NE(display_->Screen().At(sideX, 400), side) << "the play screen is back";
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
  bo->Close();
}

}  // namespace
}  // namespace tarvik::e2e
