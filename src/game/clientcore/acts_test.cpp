#include <gtest/gtest.h>

#include <limits>

#include "game/clientcore/game.h"
#include "game/clientcore/input.h"

namespace tarvik::clientcore {
namespace {

constexpr uint32_t kMe = 7;
using world::Heading;

// Actor 7 at 15, 15 on an open 30 by 30 map, facing south, with a wall at 15, 14.
class ActsTest : public ::testing::Test {
 protected:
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
    grid.SetBlocked(15, 14, true);
    GameContent content;
    content.Maps[1] = std::make_shared<const grid::Grid>(std::move(grid));
    return content;
  }
  template <class T>
  void apply(T message) {
    game.Apply(protocol::Message(std::move(message)));
  }
  Mover& me() { return game.Self()->Mover; }
  Game game;
};

TEST_F(ActsTest, WallsTurnOnceThenHold) {
  auto turn = game.Walk(Heading::North);
  ASSERT_TRUE(turn);
  EXPECT_TRUE(turn->Is<protocol::Turn>());
  EXPECT_EQ(me().Heading, Heading::North);
  EXPECT_FALSE(game.Walk(Heading::North));  // facing the wall: nothing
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
  EXPECT_EQ(me().Remaining(), 32000 - 1600);
}

TEST_F(ActsTest, ServerStepsAddUpToTwoTiles) {
  apply(protocol::Spawn{.ID = 2, .X = 10, .Y = 10});
  apply(protocol::CharacterMove{.ID = 2, .X = 11, .Y = 10});
  Mover& other = game.Actors.Find(2)->Mover;
  other.SetPerTick(22000);
  game.Tick();
  EXPECT_EQ(other.Remaining(), 10000);
  apply(protocol::CharacterMove{.ID = 2, .X = 12, .Y = 10});
  EXPECT_EQ(other.Remaining(), 42000);
  apply(protocol::CharacterMove{.ID = 2, .X = 13, .Y = 10});
  EXPECT_EQ(other.Remaining(), 64000);
}

TEST_F(ActsTest, OthersBlockTheWay) {
  apply(protocol::Spawn{.ID = 2, .X = 16, .Y = 15});
  auto result = game.Walk(Heading::East);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->Is<protocol::Turn>());
  EXPECT_EQ(me().X, 15);
}

TEST_F(ActsTest, MeditatingAndParalyzed) {
  apply(protocol::State{.Flags = kMeditating});
  auto move = game.Walk(Heading::East);
  ASSERT_TRUE(move);
  EXPECT_TRUE(move->Is<protocol::Move>());
  EXPECT_EQ(me().X, 15);
  EXPECT_FALSE(game.Walk(Heading::East));
  for (int i = 0; i < 12; ++i) game.Tick();
  EXPECT_TRUE(game.Walk(Heading::East));
  EXPECT_FALSE(game.Attack());
  apply(protocol::State{.Flags = kParalyzed});
  for (int i = 0; i < 12; ++i) game.Tick();
  EXPECT_FALSE(game.Walk(Heading::East));
}

TEST_F(ActsTest, AttackNeedsCombatModeAndPace) {
  EXPECT_FALSE(game.Attack());
  ASSERT_FALSE(game.Console.Lines().empty());
  EXPECT_EQ(game.Console.Lines().back().Text, "combat_mode_needed");
  EXPECT_TRUE(game.ToggleCombat().On);
  EXPECT_EQ(game.Console.Lines().back().Text, "Has pasado al modo de combate.");
  protocol::Pace pace;
  pace.Attack = 1000;
  game.UsePace(pace);
  EXPECT_TRUE(game.Attack());
  EXPECT_FALSE(game.Attack());  // not yet due
  for (int i = 0; i < 60; ++i) game.Tick();
  EXPECT_TRUE(game.Attack());
}

TEST_F(ActsTest, UseEquipDrop) {
  game.Selected = 2;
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
  EXPECT_EQ(game.Aim, 1);
}

TEST_F(ActsTest, OpacityAndShownEffect) {
  apply(protocol::Spawn{
      .ID = 2, .X = 10, .Y = 10, .Look = {.Flags = protocol::kLookHidden | protocol::kLookFaint}});
  const Actor& other = *game.Actors.Find(2);
  EXPECT_EQ(game.Opacity(other), 0);
  for (int i = 0; i < 36 * 6; ++i) game.Tick();
  EXPECT_DOUBLE_EQ(game.Opacity(other), 100.0 / 255);
  for (int i = 0; i < 36; ++i) game.Tick();
  EXPECT_DOUBLE_EQ(game.Opacity(other), 110.0 / 255);
  apply(protocol::CharacterLook{.ID = kMe, .Look = {.Aura = 4}});
  EXPECT_EQ(game.Self()->Shown(120), (ShownFX{4, 36}));
  apply(protocol::CharacterLook{.ID = kMe, .Look = {.Flags = protocol::kLookAuraParticle, .Aura = 4}});
  EXPECT_EQ(game.Self()->Shown(120), ShownFX{});
  apply(protocol::Effect{.ID = kMe, .FX = 9, .Loops = 1});
  for (int i = 0; i < 10; ++i) game.Tick();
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
  game.Hold = 0;
  ASSERT_TRUE(game.Walk(Heading::East));
  game.Advance();
  EXPECT_EQ(game.Elapsed, 1);
  EXPECT_EQ(me().Remaining(), 32000 - 2400);
  EXPECT_EQ(game.Actors.Find(2)->Mover.Remaining(), 32000);
}

// The short-lived things age by ticks: flights live 20 ticks, hits 60, a bubble its own count.
TEST_F(ActsTest, TicksAgeShortLivedThings) {
  apply(protocol::Projectile{.From = kMe, .To = kMe, .Graphic = 4});
  apply(protocol::Damage{.ID = kMe, .Amount = 3});
  apply(protocol::Chat{.ID = kMe, .From = "me", .Text = "hola"});
  const Actor& self = *game.Self();
  ASSERT_EQ(self.BubbleLeft, 1000);
  for (int i = 0; i < 20; ++i) game.Tick();
  EXPECT_EQ(game.Flights.size(), 1u);
  game.Tick();
  EXPECT_TRUE(game.Flights.empty());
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
  EXPECT_EQ(game.Self()->Opacity(), 0);
  EXPECT_DOUBLE_EQ(game.Opacity(*game.Self()), 51.0 / 255);
  EXPECT_EQ(game.Opacity(*game.Actors.Find(2)), 0);
  game.Apply(protocol::Message(protocol::CharacterLook{.ID = kMe}));
  EXPECT_EQ(game.Opacity(*game.Self()), 1);
}

TEST(Mover, PacesAndOffsets) {
  EXPECT_EQ(PerTickOf(0.0001), 2);
  EXPECT_EQ(PerTickOf(0), 1);
  EXPECT_EQ(PerTickOf(0.144), 2400);
  Mover mover(5, 5, Heading::South);
  mover.Walk(Heading::East);
  for (int i = 0; i < 13; ++i) mover.Tick();
  EXPECT_TRUE(mover.Moving());
  mover.Tick();
  EXPECT_FALSE(mover.Moving());
  Mover near(5, 5, Heading::South);
  near.Walk(Heading::East);
  near.SetPerTick(31999);
  near.Tick();
  EXPECT_EQ(near.OffsetAhead(0), (Offset{-1, 0}));
  EXPECT_EQ(near.OffsetAhead(1), (Offset{0, 0}));
}

// Paces round halves away from zero: 2.5 is 3 and 4.5 is 5 (rounding to even would give 2 and 4).
TEST(Mover, PaceRoundsHalvesAwayFromZero) {
  EXPECT_EQ(PerTickOf(0.00015), 3);
  EXPECT_EQ(PerTickOf(0.00027), 5);
  EXPECT_EQ(PerTickOf(std::numeric_limits<double>::quiet_NaN()), 1);
  EXPECT_GT(PerTickOf(std::numeric_limits<double>::infinity()), 0);
  Mover mover;
  mover.Pace(0.00015);
  EXPECT_EQ(mover.PerTick(), 3);
}

// Drawing between ticks: the offset points back to where the step began, less what the next
// fraction of a tick will cover, rounded up to whole pixels.
TEST(Mover, OffsetsBetweenTicks) {
  struct Case {
    Heading Way;
    double Fraction;
    Offset Want;
  };
  const Case cases[] = {
      {Heading::North, 0, {0, 32}},    {Heading::East, 0, {-32, 0}},  {Heading::South, 0, {0, -32}},
      {Heading::West, 0, {32, 0}},     {Heading::West, 0.5, {31, 0}}, {Heading::West, 1, {30, 0}},
      {Heading::West, 7, {30, 0}},     {Heading::West, -3, {32, 0}},  {Heading::None, 0, {0, 0}},
      {Heading::North, 0.25, {0, 32}},
  };
  for (const Case& c : cases) {
    Mover mover(5, 5, Heading::South);
    mover.Walk(c.Way);
    EXPECT_EQ(mover.OffsetAhead(c.Fraction), c.Want) << static_cast<int>(c.Way) << " " << c.Fraction;
  }
  Mover still(5, 5, Heading::South);
  still.Walk(Heading::None);  // not a heading: no tile moved
  EXPECT_EQ(still.X, 5);
  EXPECT_EQ(still.Y, 5);
}

TEST(Mover, WalkingAnimationFrames) {
  Mover mover(5, 5, Heading::South);
  mover.Walk(Heading::East);
  for (int i = 0; i < 7; ++i) mover.Tick();
  EXPECT_EQ(mover.WalkTicks(), 3);  // 7 × 18 / 60 = 2.1, rounded up
  EXPECT_EQ(mover.WalkTicksAt(0), 3);
  EXPECT_EQ(mover.WalkTicksAt(1), 3);
  EXPECT_EQ(mover.WalkTicksAt(2), 5);  // 4.2
  EXPECT_EQ(mover.WalkTicksAt(1e300), std::numeric_limits<int64_t>::max());
  mover.Place(9, 9);
  EXPECT_EQ(mover.WalkTicks(), 0);
  EXPECT_FALSE(mover.Moving());
  EXPECT_EQ(mover.Now(), (Offset{0, 0}));
}

TEST(Input, WalkKeyPolicies) {
  WalkKeys fixed;
  fixed.Choose(false, false, false, true);
  EXPECT_EQ(fixed.Choose(true, false, false, true), Heading::North);
  WalkKeys latest;
  latest.Latest = true;
  latest.Choose(false, false, false, true);
  EXPECT_EQ(latest.Choose(true, false, false, true), Heading::North);
  latest.Choose(true, false, false, false);
  EXPECT_EQ(latest.Choose(true, false, false, true), Heading::West);
  EXPECT_FALSE(latest.Choose(false, false, false, false));
}

TEST(Input, DoubleClicksAndReleases) {
  Clicker clicker;
  EXPECT_FALSE(clicker.Double(3, 10));
  EXPECT_TRUE(clicker.Double(3, 12));
  EXPECT_FALSE(clicker.Double(3, 14));
  KeyRelease keys;
  keys.Scan(1, {"a", "b"});
  EXPECT_EQ(keys.Scan(2, {"a"}), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(keys.Scan(4, {}).empty());  // a tick was skipped
  keys.Scan(5, {"zeta", "alfa", "mu"});
  EXPECT_EQ(keys.Scan(6, {"mu"}), (std::vector<std::string>{"alfa", "zeta"}));
}

TEST(Input, Wrap) {
  EXPECT_EQ(Wrap("abcdefgh", 3), (std::vector<std::string>{"abc", "def", "gh"}));
  EXPECT_EQ(Wrap("uno dos tres", 7), (std::vector<std::string>{"uno dos", "tres"}));
  EXPECT_TRUE(Wrap("", 5).empty());
  EXPECT_EQ(Wrap("  a  ", 9), (std::vector<std::string>{"  a  "}));
  EXPECT_EQ(Wrap("ñññññ", 2), (std::vector<std::string>{"ññ", "ññ", "ñ"}));  // code points
  EXPECT_EQ(Wrap("\xff\xff\xff", 2).size(), 2u);                             // invalid bytes count one each
  EXPECT_EQ(Wrap("ab abcdefg hi", 3), (std::vector<std::string>{"ab", "abc", "def", "g", "hi"}));
  EXPECT_EQ(Wrap("abcdef", 3), (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(Wrap("a b c", 0), (std::vector<std::string>{"a", "b", "c"}));  // width at least 1
  EXPECT_TRUE(Wrap(" \t\n ", 2).empty());
  EXPECT_EQ(Wrap("\xe2\x82 \xe2\x82\xac\xe2\x82", 2),
            (std::vector<std::string>{"\xe2\x82", "\xe2\x82\xac\xe2", "\x82"}));
}

}  // namespace
}  // namespace tarvik::clientcore
