/*
 * Drives a Game through its public surface: server messages enter by Apply, time passes by Tick or
 * Advance, and the player's acts are judged by the message they return and the state they leave.
 * Distances are counted in units of 32000 to a tile, and waits in ticks, so the expected values
 * follow from plain sums. The fixture starts each of its tests with a fresh game; two tests build
 * their own because they need other content.
 */
#include <gtest/gtest.h>

#include "game/clientcore/game.h"

namespace tarvik::clientcore {
namespace {

constexpr uint32_t kMe = 7;
using world::Heading;

// Actor 7 at 15, 15 on an open 30 by 30 map, facing south, with a wall at 15, 14.
class ActsTest : public ::testing::Test {
 protected:
  // The schema comes first, as it sets the five inventory slots that UseEquipDrop relies on. The
  // player's id and the map are then known before the spawn places the actor there.
  ActsTest() : game(Content()) {
    protocol::Schema schema;
    schema.Inventory = 5;
    game.Use(schema);
    apply(protocol::EnterWorld{.ID = kMe});
    apply(protocol::ChangeMap{.Map = 1});
    apply(protocol::Spawn{.ID = kMe, .X = 15, .Y = 15, .Heading = 3});
  }
  static GameContent Content() {
    grid::Grid grid = grid::Grid::Sized(30, 30);
    // The wall has to be set before the grid is moved into the content, which holds it as const.
    grid.SetBlocked(15, 14, true);
    GameContent content;
    content.Maps[1] = std::make_shared<const grid::Grid>(std::move(grid));
    return content;
  }
  template <class T>
  void apply(T message) {
    game.Apply(protocol::Message(std::move(message)));
  }
  // Looks the actor up at each call, so the tests read its present state after messages and ticks.
  Mover& me() { return game.Self()->Mover; }
  Game game;
};

TEST_F(ActsTest, WallsTurnOnceThenHold) {
  auto turn = game.Walk(Heading::North);
  ASSERT_TRUE(turn);
  EXPECT_TRUE(turn->Is<protocol::Turn>());
  EXPECT_EQ(me().Heading, Heading::North);
  EXPECT_FALSE(game.Walk(Heading::North));  // facing the wall: nothing
  // The server turns the player south again, but that does not end the TurnHold begun by the first
  // turn. The next walk therefore finds a new heading to take, may not send it, and puts south
  // back.
  apply(protocol::CharacterLook{.ID = kMe, .Heading = 3});
  EXPECT_FALSE(game.Walk(Heading::North));  // within 12 ticks of the last turn
  EXPECT_EQ(me().Heading, Heading::South);
}

TEST_F(ActsTest, StepsCarryTheSpareDistance) {
  auto move = game.Walk(Heading::East);
  ASSERT_TRUE(move);
  EXPECT_TRUE(move->Is<protocol::Move>());
  EXPECT_EQ(me().X, 16);
  EXPECT_FALSE(game.Walk(Heading::East));    // busy
  for (int i = 0; i < 14; ++i) game.Tick();  // 14 × 2400 is 1600 past the tile
  EXPECT_FALSE(me().Moving());
  ASSERT_TRUE(game.Walk(Heading::East));
  // The 1600 units of overshoot are taken off the next step, leaving 30400, so a walk over several
  // tiles keeps an even speed.
  EXPECT_EQ(me().Remaining(), 32000 - 1600);
}

TEST_F(ActsTest, ServerStepsAddUpToTwoTiles) {
  apply(protocol::Spawn{.ID = 2, .X = 10, .Y = 10});
  apply(protocol::CharacterMove{.ID = 2, .X = 11, .Y = 10});
  Mover& other = game.Actors.Find(2)->Mover;
  other.SetPerTick(22000);
  game.Tick();
  // One tick of 22000 leaves 10000 of the first tile.
  EXPECT_EQ(other.Remaining(), 10000);
  apply(protocol::CharacterMove{.ID = 2, .X = 12, .Y = 10});
  // A step that arrives during another adds a full tile: 10000 + 32000.
  EXPECT_EQ(other.Remaining(), 42000);
  apply(protocol::CharacterMove{.ID = 2, .X = 13, .Y = 10});
  // Another full tile would make 74000; the distance left is capped at two tiles, 64000.
  EXPECT_EQ(other.Remaining(), 64000);
}

TEST_F(ActsTest, OthersBlockTheWay) {
  apply(protocol::Spawn{.ID = 2, .X = 16, .Y = 15});
  auto result = game.Walk(Heading::East);
  ASSERT_TRUE(result);
  // An occupied tile acts like a wall: the player, who faced south, turns east and stays.
  EXPECT_TRUE(result->Is<protocol::Turn>());
  EXPECT_EQ(me().X, 15);
}

TEST_F(ActsTest, MeditatingAndParalyzed) {
  apply(protocol::State{.Flags = kMeditating});
  auto move = game.Walk(Heading::East);
  ASSERT_TRUE(move);
  EXPECT_TRUE(move->Is<protocol::Move>());
  EXPECT_EQ(me().X, 15);
  // The first Move set Hold to 12, which stops this one; the twelve ticks that follow bring it to
  // zero.
  EXPECT_FALSE(game.Walk(Heading::East));
  for (int i = 0; i < 12; ++i) game.Tick();
  EXPECT_TRUE(game.Walk(Heading::East));
  EXPECT_FALSE(game.Attack());
  apply(protocol::State{.Flags = kParalyzed});
  // The last accepted walk set Hold again. It has to run out first, so that the refusal below
  // comes from the paralysis and not from the hold.
  for (int i = 0; i < 12; ++i) game.Tick();
  EXPECT_FALSE(game.Walk(Heading::East));
}

TEST_F(ActsTest, AttackNeedsCombatModeAndPace) {
  EXPECT_FALSE(game.Attack());
  ASSERT_FALSE(game.Console.Lines().empty());
  // Neither loaded texts nor a built-in wording exist for this key here, so the key itself becomes
  // the console line.
  EXPECT_EQ(game.Console.Lines().back().Text, "combat_mode_needed");
  EXPECT_TRUE(game.ToggleCombat().On);
  EXPECT_EQ(game.Console.Lines().back().Text, "Has pasado al modo de combate.");
  protocol::Pace pace;
  pace.Attack = 1000;
  game.UsePace(pace);
  EXPECT_TRUE(game.Attack());
  EXPECT_FALSE(game.Attack());  // not yet due
  // The pace clock follows the game's ticks, and 60 of them make up the 1000 ms between attacks.
  for (int i = 0; i < 60; ++i) game.Tick();
  EXPECT_TRUE(game.Attack());
}

// Key bindings without a combat-mode key leave the player always ready to fight.
TEST(Acts, AlwaysInCombatAttacksWithoutCombatMode) {
  GameContent content;
  content.Maps[1] = std::make_shared<const grid::Grid>(grid::Grid::Sized(30, 30));
  content.AlwaysInCombat = true;
  Game game(std::move(content));
  game.Apply(protocol::Message(protocol::EnterWorld{.ID = kMe}));
  game.Apply(protocol::Message(protocol::ChangeMap{.Map = 1}));
  game.Apply(protocol::Message(protocol::Spawn{.ID = kMe, .X = 15, .Y = 15}));
  EXPECT_FALSE(game.CombatMode);
  auto attack = game.Attack();
  ASSERT_TRUE(attack);
  EXPECT_TRUE(attack->Is<protocol::Attack>());
  // Nothing was logged, so the attack passed without the notice about combat mode.
  EXPECT_EQ(game.Console.Logged(), 0u);
}

TEST_F(ActsTest, UseEquipDrop) {
  game.Selected = 2;
  // Slot 2 is within the inventory but still empty, which is refused just like a slot out of
  // range.
  EXPECT_FALSE(game.UseSelected(false));
  apply(protocol::Inventory{.Slots = {{.Slot = 2, .Item = 9, .Amount = 4}}});
  auto use = game.UseSelected(true);
  ASSERT_TRUE(use);
  EXPECT_TRUE(use->As<protocol::Use>()->Click);
  EXPECT_TRUE(game.EquipSelected());
  game.Selected = 99;
  EXPECT_FALSE(game.UseSelected(false));
  EXPECT_FALSE(game.EquipSelected());
  apply(protocol::Stats{.Gold = 70});
  EXPECT_EQ(game.Droppable(255), 70);
  EXPECT_EQ(game.Droppable(2), 4);
  EXPECT_EQ(game.Droppable(9), 0);
}

TEST_F(ActsTest, ClicksInViewOnly) {
  EXPECT_TRUE(game.ClickTile({23, 21}));  // 8 and 6 away: the edge of a 17 by 13 view
  EXPECT_FALSE(game.ClickTile({24, 15}));
  EXPECT_FALSE(game.ClickTile({0, 15}));
  apply(protocol::Aim{.Kind = 1});
  EXPECT_FALSE(game.ClickTile({24, 15}));
  // A click out of view is turned away before the aim is looked at, so the aim is not spent.
  EXPECT_EQ(game.Aim, 1);
}

TEST_F(ActsTest, OpacityAndShownEffect) {
  apply(protocol::Spawn{
      .ID = 2, .X = 10, .Y = 10, .Look = {.Flags = protocol::kLookHidden | protocol::kLookFaint}});
  const Actor& other = *game.Actors.Find(2);
  EXPECT_EQ(game.Opacity(other), 0);
  // 216 ticks complete six phases of 36 and begin phase 6, the first faint one; 36 more reach
  // phase 7.
  for (int i = 0; i < 36 * 6; ++i) game.Tick();
  EXPECT_DOUBLE_EQ(game.Opacity(other), 100.0 / 255);
  for (int i = 0; i < 36; ++i) game.Tick();
  EXPECT_DOUBLE_EQ(game.Opacity(other), 110.0 / 255);
  apply(protocol::CharacterLook{.ID = kMe, .Look = {.Aura = 4}});
  // Frame 36 is 120 * 18 / 60.
  EXPECT_EQ(game.Self()->Shown(120), (ShownFX{4, 36}));
  apply(protocol::CharacterLook{.ID = kMe, .Look = {.Flags = protocol::kLookAuraParticle, .Aura = 4}});
  EXPECT_EQ(game.Self()->Shown(120), ShownFX{});
  apply(protocol::Effect{.ID = kMe, .FX = 9, .Loops = 1});
  for (int i = 0; i < 10; ++i) game.Tick();
  // A running effect wins over the aura and counts its own ticks: ten of them give frame 3,
  // whatever tick is passed in.
  EXPECT_EQ(game.Self()->Shown(0), (ShownFX{9, 3}));
}

// Sailing passes the water flag to the step rule: on dry land the ship only turns.
TEST_F(ActsTest, SailingStepsOnlyOntoWater) {
  apply(protocol::State{.Flags = kSailing});
  auto result = game.Walk(Heading::East);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->Is<protocol::Turn>());
  EXPECT_EQ(me().X, 15);
}

// Advance moves the clock and the player's own step only; Tick moves everyone.
TEST_F(ActsTest, AdvanceMovesOnlyThePlayer) {
  apply(protocol::Spawn{.ID = 2, .X = 10, .Y = 10});
  apply(protocol::CharacterMove{.ID = 2, .X = 11, .Y = 10});
  ASSERT_TRUE(game.Walk(Heading::East));
  apply(protocol::Position{.X = 16, .Y = 15, .Heading = 2});  // hold 12
  EXPECT_FALSE(game.Walk(Heading::West));                     // held after the correction
  // The hold is cleared by hand because ticking it away would also move actor 2 and raise Elapsed,
  // both of which are checked at the end.
  game.Hold = 0;
  ASSERT_TRUE(game.Walk(Heading::East));
  game.Advance();
  EXPECT_EQ(game.Elapsed, 1);
  EXPECT_EQ(me().Remaining(), 32000 - 2400);
  // The other actor still has its whole tile to go.
  EXPECT_EQ(game.Actors.Find(2)->Mover.Remaining(), 32000);
}

// The short-lived things age by ticks: flights live 20 ticks, hits 60, a bubble its own count.
TEST_F(ActsTest, TicksAgeShortLivedThings) {
  apply(protocol::Projectile{.From = kMe, .To = kMe, .Graphic = 4});
  apply(protocol::Damage{.ID = kMe, .Amount = 3});
  apply(protocol::Chat{.ID = kMe, .From = "me", .Text = "hola"});
  const Actor& self = *game.Self();
  // The loops below depend on this count: after 999 ticks the text is still there, and the
  // thousandth removes it.
  ASSERT_EQ(self.BubbleLeft, 1000);
  for (int i = 0; i < 20; ++i) game.Tick();
  EXPECT_EQ(game.Flights.size(), 1u);
  game.Tick();
  EXPECT_TRUE(game.Flights.empty());
  // Each loop starts from the ticks already passed. After 21, these 39 make 60, the last tick at
  // which the hit remains.
  for (int i = 21; i < 60; ++i) game.Tick();
  EXPECT_EQ(self.Hits.size(), 1u);
  game.Tick();
  EXPECT_TRUE(self.Hits.empty());
  for (int i = 61; i < 999; ++i) game.Tick();
  EXPECT_EQ(self.Bubble, "hola");
  game.Tick();
  EXPECT_EQ(self.Bubble, "");
  EXPECT_EQ(game.Elapsed, 1000);
}

// The player's own hidden character keeps the world shape's least opacity; others do not.
TEST(Opacity, OwnHiddenCharacterStaysFaintlyVisible) {
  auto shape = std::make_shared<grid::Shape>();
  shape->Self.HiddenAlpha = 51;
  grid::Grid grid = grid::Grid::Sized(30, 30);
  grid.SetShape(shape);
  GameContent content;
  content.Maps[1] = std::make_shared<const grid::Grid>(std::move(grid));
  Game game(std::move(content));
  game.Apply(protocol::Message(protocol::EnterWorld{.ID = kMe}));
  game.Apply(protocol::Message(protocol::ChangeMap{.Map = 1}));
  const protocol::Look hidden{.Flags = protocol::kLookHidden};
  game.Apply(protocol::Message(protocol::Spawn{.ID = kMe, .X = 5, .Y = 5, .Look = hidden}));
  game.Apply(protocol::Message(protocol::Spawn{.ID = 2, .X = 6, .Y = 5, .Look = hidden}));
  // The actor does not know whose character it is and answers 0; Game::Opacity raises that for the
  // player's own only.
  EXPECT_EQ(game.Self()->Opacity(), 0);
  EXPECT_DOUBLE_EQ(game.Opacity(*game.Self()), 51.0 / 255);
  EXPECT_EQ(game.Opacity(*game.Actors.Find(2)), 0);
  // A look without flags ends the hiding, and the least opacity no longer matters.
  game.Apply(protocol::Message(protocol::CharacterLook{.ID = kMe}));
  EXPECT_EQ(game.Opacity(*game.Self()), 1);
}

}  // namespace
}  // namespace tarvik::clientcore
