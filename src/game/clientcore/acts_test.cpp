#include <gtest/gtest.h>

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
}

TEST(Input, Wrap) {
  EXPECT_EQ(Wrap("abcdefgh", 3), (std::vector<std::string>{"abc", "def", "gh"}));
  EXPECT_EQ(Wrap("uno dos tres", 7), (std::vector<std::string>{"uno dos", "tres"}));
  EXPECT_TRUE(Wrap("", 5).empty());
  EXPECT_EQ(Wrap("  a  ", 9), (std::vector<std::string>{"  a  "}));
  EXPECT_EQ(Wrap("ñññññ", 2), (std::vector<std::string>{"ññ", "ññ", "ñ"}));  // code points
  EXPECT_EQ(Wrap("\xff\xff\xff", 2).size(), 2u);                             // invalid bytes count one each
}

}  // namespace
}  // namespace tarvik::clientcore
