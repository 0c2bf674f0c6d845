/*
 * Feeds server messages to a game through apply and reads back what the client keeps of them: the
 * watched player, values by extension name, far actors, edited map tiles, footstep sounds and a
 * campfire nearby. Messages within a test build on one another, so their order matters. Limits are
 * tested by sending more than fits, and refused input by the state staying as it was.
 */
#include "game/clientcore/watch.h"

#include <gtest/gtest.h>

#include "game/clientcore/test_game.h"

namespace tarvik::clientcore {
namespace {

using WatchTest = SessionTest;

std::vector<std::string> Texts(const Console& console) {
  std::vector<std::string> out;
  for (const Line& line : console.Lines()) out.push_back(line.Text);
  return out;
}

TEST_F(WatchTest, WatchingSetsTheOwnConsoleAsideUntilItEnds) {
  apply(protocol::Watch{.On = false});  // not watching: nothing to restore
  EXPECT_FALSE(game.Watching());
  game.Console.Write(Tone::Info, "mine");
  game.CombatMode = true;
  apply(protocol::Shop{.Kind = 1});
  apply(protocol::Creatures{.Names = {"rata"}});
  apply(protocol::Watch{.On = true, .Name = "ana", .About = "a", .Doing = "d"});
  ASSERT_TRUE(game.Watching());
  EXPECT_TRUE(game.Console.Lines().empty());
  EXPECT_FALSE(game.CombatMode);
  EXPECT_FALSE(game.Shop);
  EXPECT_TRUE(game.Creatures.empty());
  game.Console.Write(Tone::Info, "hers");
  apply(protocol::Deed{.When = 100, .Text = "cazo"});
  apply(protocol::Ext{.Name = "vexal.watch.bank", .Payload = "1234"});
  // The same name again replaces About but keeps the deed and the bank of 1234.
  apply(protocol::Watch{.On = true, .Name = "ana", .About = "b", .Doing = "e"});
  EXPECT_EQ(game.Watch.Watched()->About, "b");
  EXPECT_EQ(game.Watch.Watched()->Deeds.size(), 1u);
  EXPECT_EQ(game.Watch.Watched()->Bank, 1234);
  apply(protocol::Watch{.On = true, .Name = "beto"});  // another player: fresh deeds and bank
  EXPECT_TRUE(game.Watch.Watched()->Deeds.empty());
  EXPECT_FALSE(game.Watch.Watched()->HasBank);
  // Going from ana to beto leaves the shown lines alone. Setting them aside a second time would
  // put "hers" in the place of "mine", and the end of the watching would bring back the wrong
  // lines.
  EXPECT_EQ(Texts(game.Console), (std::vector<std::string>{"hers"}));
  const uint64_t logged = game.Console.Logged();
  apply(protocol::Watch{.On = false});
  EXPECT_FALSE(game.Watching());
  EXPECT_EQ(Texts(game.Console), (std::vector<std::string>{"mine"}));
  EXPECT_EQ(game.Console.Logged(), logged);
}

TEST_F(WatchTest, RepeatedDeedsCountUpAndTheOldestGo) {
  apply(protocol::Deed{.Text = "x"});  // not watching: dropped
  apply(protocol::Watch{.On = true, .Name = "ana"});
  // Counts 2 and 3 with the same text update the entry begun by 1, which ends with the latest
  // count and time.
  for (const uint16_t count : {1, 2, 3}) apply(protocol::Deed{.When = count, .Text = "cazo", .Count = count});
  const auto& deeds = game.Watch.Watched()->Deeds;
  ASSERT_EQ(deeds.size(), 1u);
  EXPECT_EQ(deeds[0].Count, 3);
  EXPECT_EQ(deeds[0].When.time_since_epoch().count(), 3);
  // A count of 1 begins a new entry, even when the text equals the last one.
  apply(protocol::Deed{.Text = "cazo", .Count = 1});
  EXPECT_EQ(deeds.size(), 2u);
  // With the two "cazo" entries this makes 62 deeds for 50 places, so 12 go: both "cazo" and "0"
  // to "9". That leaves "10" in front.
  for (int i = 0; i < 60; ++i) apply(protocol::Deed{.Text = std::to_string(i), .Count = 1});
  ASSERT_EQ(deeds.size(), kMaxDeeds);
  EXPECT_EQ(deeds.front().Text, "10");
  EXPECT_EQ(deeds.back().Text, "59");
}

TEST_F(WatchTest, ExtensionsByName) {
  apply(protocol::Ext{.Name = "vexal.watch.bank", .Payload = "5"});  // not watching
  apply(protocol::Watch{.On = true, .Name = "ana"});
  // A negative bank is refused, and the 5 sent before the watching began was not kept either, so
  // HasBank stays false.
  apply(protocol::Ext{.Name = "vexal.watch.bank", .Payload = "-5"});
  EXPECT_FALSE(game.Watch.Watched()->HasBank);
  // A name with the engine's prefix that is not in the engine's table is dropped, so it never
  // shows up in Ext.
  apply(protocol::Ext{.Name = "vexal.other", .Payload = "x"});
  apply(protocol::Ext{.Name = "quest", .Payload = "1"});
  apply(protocol::Ext{.Name = "quest", .Payload = "2"});
  EXPECT_EQ(game.Watch.Ext, (std::map<std::string, std::string, std::less<>>{{"quest", "2"}}));
  apply(protocol::Ext{.Name = "vexal.playback", .Payload = "1000 5000 2 1"});
  ASSERT_TRUE(game.Watch.Playback);
  EXPECT_EQ(game.Watch.Playback->Speed, 2);
  EXPECT_TRUE(game.Watch.Playback->Paused);
  // Two numbers do not parse as a playback, and the handler then leaves the last good one in
  // place.
  apply(protocol::Ext{.Name = "vexal.playback", .Payload = "9 5"});
  EXPECT_EQ(game.Watch.Playback->Speed, 2);
  apply(protocol::Ext{.Name = "vexal.craft.needs",
                      .Payload = R"({"3": [{"name": "a", "amount": 1, "icon": 0}]})"});
  apply(protocol::Window{.Kind = kCraftingWindow, .Title = "c"});
  EXPECT_EQ(game.Dialog.Needs().size(), 1u);
}

TEST_F(WatchTest, FarActorsKeepTheirOrder) {
  apply(protocol::FarActors{.Actors = {{.ID = 3, .X = 1}, {.ID = 1, .X = 2}, {.ID = 2, .X = 3}}});
  // A known actor is updated where it stands: the order stays 3, 1, 2. The move of the unknown 77
  // adds nobody and the removal of 555 does nothing, so taking out 1 leaves 3, 2.
  apply(protocol::FarActors{.Actors = {{.ID = 1, .X = 9}}});
  apply(protocol::FarMoves{.Moves = {{.ID = 3, .X = 40, .Y = 41}, {.ID = 77, .X = 1}}});
  apply(protocol::FarGone{.IDs = {1, 555}});
  EXPECT_EQ(game.FarOrder(), (std::vector<uint32_t>{3, 2}));
  EXPECT_EQ(game.Far.Find(3)->Y, 41);
  EXPECT_EQ(game.Far.Find(77), nullptr);
  apply(protocol::ChangeMap{.Map = 2});
  EXPECT_TRUE(game.FarOrder().empty());
}

TEST_F(WatchTest, FarActorsStopAtTheirMostButTheKnownOnesStillMove) {
  // The ids start at 0, so the first kMaxFarActors of them fill the table and the id kMaxFarActors
  // is the first one refused.
  for (uint32_t first = 0; first < kMaxFarActors + 256; first += 256) {
    protocol::FarActors batch;
    for (uint32_t id = first; id < first + 256; ++id) batch.Actors.push_back({.ID = id});
    apply(std::move(batch));
  }
  EXPECT_EQ(game.Far.All().size(), kMaxFarActors);
  EXPECT_EQ(game.FarOrder().size(), kMaxFarActors);
  EXPECT_EQ(game.Far.Find(kMaxFarActors), nullptr);
  apply(protocol::FarActors{.Actors = {{.ID = 5, .X = 33}}});
  EXPECT_EQ(game.Far.Find(5)->X, 33);
  // A removal frees one place, which a new actor then takes at the end of the order.
  apply(protocol::FarGone{.IDs = {5}});
  apply(protocol::FarActors{.Actors = {{.ID = kMaxFarActors + 1}}});
  EXPECT_EQ(game.FarOrder().back(), kMaxFarActors + 1);
}

TEST_F(WatchTest, MapTilesEditTheGamesOwnCopy) {
  const grid::Grid& loaded = *game.Content.Maps.at(1);
  const uint64_t before = game.GridGeneration();
  apply(protocol::MapTiles{.Map = 2, .Tiles = {{.X = 5, .Y = 5, .Blocked = true}}});  // another map
  EXPECT_EQ(game.Grid(), &loaded);
  apply(protocol::MapTiles{
      .Map = 1,
      .Tiles = {
          {.X = 5, .Y = 5, .Blocked = true, .Sides = 3, .Trigger = 2, .Layers = {1, 2, 3, 4, 5, 6, 7, 8}},
          {.X = 0, .Y = 5, .Blocked = true},
          {.X = 61, .Y = 5, .Blocked = true},
          {.X = 6, .Y = 5, .Layers = {9}}}});
  ASSERT_NE(game.Grid(), &loaded);
  EXPECT_NE(game.GridGeneration(), before);
  // Eight layers were sent, and the tile keeps the first six.
  EXPECT_EQ(game.Grid()->At(5, 5),
            (grid::Tile{.Layers = {1, 2, 3, 4, 5, 6}, .Blocked = true, .Sides = 3, .Trigger = 2}));
  EXPECT_EQ(game.Grid()->At(6, 5), (grid::Tile{.Layers = {9}}));
  // The loaded grid belongs to the content, so the edit must not reach it.
  EXPECT_EQ(loaded.At(5, 5), grid::Tile{});
  // A blocked-tile change after the edit lands on the same copy.
  const grid::Grid* own = game.Grid();
  const uint64_t edited = game.GridGeneration();
  apply(protocol::Tiles{.Tiles = {{.X = 6, .Y = 5, .Blocked = true}}});
  EXPECT_EQ(game.Grid(), own);
  EXPECT_EQ(game.GridGeneration(), edited);
  EXPECT_TRUE(game.Grid()->At(6, 5).Blocked);
  // Entering a map, even the same one, drops the edited copy and goes back to the loaded grid.
  apply(protocol::ChangeMap{.Map = 1});
  EXPECT_EQ(game.Grid(), &loaded);
}

TEST_F(WatchTest, FootstepsAlternateByTheTileUnderfoot) {
  struct Step {
    uint16_t X;
    uint8_t Flags;
    std::vector<uint16_t> Heard;
  };
  // Actor 2 walks east from 19, 20: onto plain ground, then the paved 21 and the animated 22.
  apply(protocol::Spawn{.ID = 2, .X = 19, .Y = 20});
  // The foot changes with each step, whatever the ground: 23 and 70 belong to one foot, 71 and 24
  // to the other. The heard order 23, 71, 70, 24 therefore goes on across the paved and animated
  // tiles. The fixed sound ignores both foot and ground, and a dead actor makes none.
  for (const Step& s :
       {Step{20, 0, {23}}, Step{21, 0, {71}}, Step{22, 0, {70}}, Step{23, 0, {24}},
        Step{24, protocol::kLookFixedStepSound, {50}}, Step{25, protocol::kLookDead, {}}, Step{29, 0, {}}}) {
    apply(protocol::CharacterLook{.ID = 2, .Heading = 2, .Look = {.Flags = s.Flags}});
    apply(protocol::CharacterMove{.ID = 2, .X = s.X, .Y = 20});
    EXPECT_EQ(game.TakeSounds(), s.Heard) << s.X;  // 29 is 9 tiles from the player
  }
  // Nobody takes the sounds during these 40 steps, so the list stops at its limit.
  for (int i = 0; i < 40; ++i) apply(protocol::CharacterMove{.ID = 2, .X = uint16_t(20 + i % 2), .Y = 20});
  EXPECT_EQ(game.TakeSounds().size(), kMaxSounds);
  // The player's own step is heard too.
  ASSERT_TRUE(game.Walk(world::Heading::North));
  EXPECT_EQ(game.TakeHeard().size(), 1u);
}

TEST_F(WatchTest, CampfireNearby) {
  EXPECT_FALSE(game.Campfire());
  // Seen from column 20 the fire is 8 columns away and still counts; from column 19 it is 9 away
  // and does not.
  apply(protocol::Ground{.Items = {{.X = 28, .Y = 26, .Graphic = 1, .Campfire = true}}});
  EXPECT_TRUE(game.Campfire());
  apply(protocol::Position{.X = 19, .Y = 20});
  EXPECT_FALSE(game.Campfire());
}

}  // namespace
}  // namespace tarvik::clientcore
