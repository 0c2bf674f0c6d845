/*
 * Drives a real Game with protocol messages, builds frames through a ScriptWatcher and checks what
 * the engine would receive. The fixture's watcher remembers what it sent, so the order of frames
 * within a test matters: many cases build one frame to settle that memory and then check what the
 * next one adds. Separate cases cover the map windows, the console, the full view and the actions
 * that scripts request. The last test mixes arbitrary actions with frames and checks that tiles
 * and selection stay in range.
 */
#include "game/clientcore/script_watcher.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace tarvik::clientcore {
namespace {

// The player's own id: EnterWorld announces it and the Spawn messages repeat it, which is how the
// game tells its own actor from the others.
constexpr uint32_t kMe = 7;

// A game with four maps: 1 classic (stored as 0 by 0), 2 of 300 by 300, 3 of 101 by 50 and 4 of
// 60 by 40. It starts on map 1 with the player at 50, 50 and an inventory of three slots.
class WatcherTest : public ::testing::Test {
 protected:
  static GameContent Content() {
    GameContent content;
    grid::Grid classic;
    // Tile 2, 1 carries marks that can be recognised at index 1 of the grid sent, which checks
    // that rows are laid out along x.
    classic.Set(2, 1, grid::Tile{.Layers = {11, 0, 0, 0, 0, 6}, .Trigger = 4});
    content.Maps[1] = std::make_shared<const grid::Grid>(std::move(classic));
    grid::Grid large = grid::Grid::Sized(300, 300);
    // Marks the tile that becomes the first of the window starting at 41, 1.
    large.Set(41, 1, grid::Tile{.Layers = {41}, .Trigger = 2});
    content.Maps[2] = std::make_shared<const grid::Grid>(std::move(large));
    content.Maps[3] = std::make_shared<const grid::Grid>(grid::Grid::Sized(101, 50));
    content.Maps[4] = std::make_shared<const grid::Grid>(grid::Grid::Sized(60, 40));
    return content;
  }
  WatcherTest() : game(Content()) {
    protocol::Schema schema;
    schema.Inventory = 3;
    schema.Spells = 2;
    // The schema sizes the inventory and the spells, the limits that script slots are checked
    // against: with three inventory slots, 2 is the last good one and 3 the first bad.
    game.Use(schema);
    apply(protocol::EnterWorld{.ID = kMe});
    enter(1, 50, 50);
  }
  template <class T>
  void apply(T message) {
    game.Apply(protocol::Message(std::move(message)));
  }
  // The player is spawned after the map change, so that the own actor stands on the new map when
  // the next frame is built.
  void enter(uint16_t map, uint16_t x, uint16_t y) {
    apply(protocol::ChangeMap{.Map = map});
    apply(protocol::Spawn{.ID = kMe, .Name = "yo", .X = x, .Y = y, .Heading = 3});
  }
  void moveTo(uint16_t x, uint16_t y) { apply(protocol::Position{.X = x, .Y = y, .Heading = 3}); }
  // Each call moves the tick on and updates the shared watcher, so two calls in a row are not
  // alike: the second leaves out what the first sent.
  exchange::Input frame(std::vector<exchange::Event> events = {}) {
    return watcher.Frame(game, ++tick, {0, 0, 800, 600}, {0, 0, 544, 416}, std::move(events));
  }

  Game game;
  ScriptWatcher watcher;
  int64_t tick = 0;
};

TEST_F(WatcherTest, AClassicMapGoesWholeOnceAndAgainOnlyForAnotherGridObject) {
  exchange::Input first = frame();
  ASSERT_EQ(first.Grid.size(), 100u * 100u);
  EXPECT_EQ(first.GridArea, exchange::Rect{});
  EXPECT_TRUE(exchange::GridFits(first));
  EXPECT_EQ(first.Grid[1], (exchange::Tile{.Trigger = 4, .Layers = {11, 0, 0, 0, 0, 6}}));
  EXPECT_TRUE(frame().Grid.empty());

  // The first blocked-tile change makes the game's own copy: another grid object, sent again.
  apply(protocol::Tiles{.Tiles = {{.X = 3, .Y = 1, .Blocked = true}}});
  exchange::Input copied = frame();
  ASSERT_EQ(copied.Grid.size(), 100u * 100u);
  // Index 2 is tile 3, 1, because places count from 1 and indices from 0.
  EXPECT_TRUE(copied.Grid[2].Blocked);

  // Later changes inside that same copy are not resent while the window stays.
  apply(protocol::Tiles{.Tiles = {{.X = 4, .Y = 1, .Blocked = true}}});
  EXPECT_TRUE(frame().Grid.empty());

  // A new copy made where the old one stood is still another grid object.
  apply(protocol::ChangeMap{.Map = 1});
  apply(protocol::Spawn{.ID = kMe, .X = 50, .Y = 50});
  apply(protocol::Tiles{.Tiles = {{.X = 5, .Y = 1, .Blocked = true}}});
  exchange::Input again = frame();
  ASSERT_EQ(again.Grid.size(), 100u * 100u);
  // The new copy was made from the map's original content, so the block put on 3, 1 in the old
  // copy is gone and just the one on 5, 1 shows.
  EXPECT_FALSE(again.Grid[2].Blocked);
  EXPECT_TRUE(again.Grid[4].Blocked);
}

TEST_F(WatcherTest, TheWindowFollowsThePlayerOnALargeMap) {
  enter(2, 10, 10);
  struct Step {
    uint16_t x, y;
    exchange::Rect sent;  // zero: nothing sent
  };
  // The steps run in order against one watcher, each judged by the window the earlier ones left.
  // At x = 105 the first window has 1 + 128 - 105 = 24 left, under 25, so the next starts at 105 -
  // 64 = 41. One step on, 106 - 41 = 65 keeps it. At 290 the start is held at 300 - 127 = 173.
  for (const Step step : {
           Step{10, 10, {1, 1, 128, 128}},
           Step{40, 40, {}},  // 40 - 1 >= 24 and 1 + 128 - 40 >= 25: kept
           Step{105, 40, {41, 1, 128, 128}},
           Step{106, 41, {}},
           Step{290, 290, {173, 173, 128, 128}},
       }) {
    moveTo(step.x, step.y);
    const exchange::Input in = frame();
    EXPECT_EQ(in.GridArea, step.sent) << step.x << "," << step.y;
    // A zero rect multiplies to 0, so this also checks that the kept steps send no tiles.
    EXPECT_EQ(in.Grid.size(), static_cast<size_t>(step.sent.W * step.sent.H)) << step.x << "," << step.y;
    EXPECT_TRUE(exchange::GridFits(in));
    if (step.sent.X == 41) {
      EXPECT_EQ(in.Grid[0], (exchange::Tile{.Trigger = 2, .Layers = {41}}));
    }
  }
}

TEST_F(WatcherTest, AWindowIsKeptOnlyOnAMapItFits) {
  struct Step {
    uint16_t map, x, y;
    exchange::Rect sent;
  };
  // Both changes of map leave the player more than deep enough inside the old window, so position
  // alone would keep it. At 70, 30 the window from 41, 1 has 29 tiles before the player on both
  // axes, but its width of 128 is not the 101 of map 3. Going back, the width of 101 is not the
  // 128 that map 2 asks for.
  for (const Step step : {
           Step{2, 105, 40, {41, 1, 128, 128}},
           Step{3, 70, 30, {1, 1, 101, 50}},   // the player is deep inside the old window
           Step{2, 30, 25, {1, 1, 128, 128}},  // and here inside the small map's
       }) {
    enter(step.map, step.x, step.y);
    const exchange::Input in = frame();
    EXPECT_EQ(in.GridArea, step.sent) << step.map;
    EXPECT_TRUE(exchange::GridFits(in)) << step.map;
  }
}

TEST_F(WatcherTest, ChangesInsideTheSameGridShowWhenTheWindowMoves) {
  enter(2, 10, 10);
  frame();
  apply(protocol::Tiles{.Tiles = {{.X = 100, .Y = 1, .Blocked = true}}});
  // The frame before had already sent this window, so the tiles come again purely because the
  // first change gave the game another grid object.
  ASSERT_EQ(frame().Grid.size(), 128u * 128u);  // the game's own copy: another object
  apply(protocol::Tiles{.Tiles = {{.X = 101, .Y = 1, .Blocked = true}}});
  EXPECT_TRUE(frame().Grid.empty());
  moveTo(105, 40);
  const exchange::Input moved = frame();
  ASSERT_EQ(moved.GridArea, (exchange::Rect{41, 1, 128, 128}));
  // The block on 101, 1 was made after the last grid was sent and was held back until now. In the
  // window from 41 it is at index 60 of the first row.
  EXPECT_TRUE(moved.Grid[101 - 41].Blocked);
}

TEST_F(WatcherTest, PaintedTilesShowWithTheCopyThatHoldsThem) {
  frame();
  apply(protocol::MapTiles{.Map = 1, .Tiles = {{.X = 1, .Y = 1, .Trigger = 5, .Layers = {9}}}});
  const exchange::Input painted = frame();
  ASSERT_EQ(painted.Grid.size(), 100u * 100u);
  // Painting replaces the content's shared grid by the game's own copy, as a blocked tile does, so
  // the whole map is sent again with the painted tile in it.
  EXPECT_EQ(painted.Grid[0], (exchange::Tile{.Trigger = 5, .Layers = {9}}));
  apply(protocol::MapTiles{.Map = 1, .Tiles = {{.X = 2, .Y = 1, .Layers = {8}}}});
  EXPECT_TRUE(frame().Grid.empty());  // painted inside the same copy
}

TEST_F(WatcherTest, SmallerMapsGoWholeWithTheirOwnSize) {
  struct Case {
    uint16_t map;
    exchange::Rect area;
  };
  for (const Case c : {Case{3, {1, 1, 101, 50}}, Case{4, {1, 1, 60, 40}}}) {
    enter(c.map, 20, 20);
    const exchange::Input in = frame();
    EXPECT_EQ(in.GridArea, c.area) << c.map;
    EXPECT_EQ(in.Grid.size(), static_cast<size_t>(c.area.W * c.area.H)) << c.map;
    // At y = 30 fewer than 25 rows are left on either map (1 + 50 - 30 = 21 and 1 + 40 - 30 = 11),
    // so the window is worked out anew. It comes out the same, and nothing is sent.
    moveTo(30, 30);
    EXPECT_TRUE(frame().Grid.empty()) << c.map;
  }
}

TEST_F(WatcherTest, WithoutTheOwnActorTheWindowStartsAtTheCorner) {
  enter(2, 150, 150);
  // Without the own actor the watcher falls back to 0, 0. With the player still at 150, 150 the
  // window would have started at 150 - 64 = 86.
  apply(protocol::Despawn{.ID = kMe});
  const exchange::Input in = frame();
  EXPECT_FALSE(in.View.Ready);
  EXPECT_EQ(in.View.Self, exchange::Actor{});
  EXPECT_EQ(in.GridArea, (exchange::Rect{1, 1, 128, 128}));
}

TEST_F(WatcherTest, WithoutAGridNothingIsSentAndTheLastGridStands) {
  frame();
  apply(protocol::ChangeMap{.Map = 9});  // not in the content
  const exchange::Input none = frame();
  EXPECT_TRUE(none.Grid.empty());
  EXPECT_EQ(none.GridArea, exchange::Rect{});
  EXPECT_FALSE(none.View.Ready);
  // Entering map 1 brings back the very grid object of the first frame, and the frame without a
  // grid did not disturb the watcher's memory of it.
  enter(1, 50, 50);  // the grid sent before: nothing new
  EXPECT_TRUE(frame().Grid.empty());
}

TEST_F(WatcherTest, ConsoleCarriesOnlyNewLinesAndAtMostTheLastHundred) {
  // Takes up whatever the console already holds, so that the next frame can show that nothing is
  // repeated.
  frame();
  EXPECT_TRUE(frame().View.Console.empty());
  for (int i = 1; i <= 120; ++i) game.Console.Write(Tone::Info, "line " + std::to_string(i));
  const exchange::Input in = frame();
  ASSERT_EQ(in.View.Console.size(), 100u);
  // Of 120 lines the console holds the last 100, hence 21 to 120.
  EXPECT_EQ(in.View.Console.front(), "line 21");
  EXPECT_EQ(in.View.Console.back(), "line 120");

  ScriptLine(game, "from a script");
  StudioLine(game, "from the studio");
  EXPECT_EQ(game.Console.Lines()[game.Console.Lines().size() - 2],
            (Line{.Tone = Tone::Script, .Text = "from a script"}));
  EXPECT_EQ(game.Console.Lines().back(), (Line{.Tone = Tone::Studio, .Text = "from the studio"}));
  EXPECT_EQ(frame().View.Console, (std::vector<std::string>{"from a script", "from the studio"}));

  // A new watcher, as for a new engine, starts with what the console still holds.
  ScriptWatcher fresh;
  // Its count starts at 0, so everything logged is new to it, up to the 100 lines still held.
  EXPECT_EQ(fresh.Frame(game, 1, {}, {}, {}).View.Console.size(), 100u);
}

TEST_F(WatcherTest, TheViewOfActorsAndTheGame) {
  // Carries both the creature and the criminal flag, to check that creature wins.
  apply(protocol::Spawn{
      .ID = 2,
      .Name = "rata",
      .X = 52,
      .Y = 50,
      .Heading = 4,
      .Look = {.Body = 9, .Head = 8, .Flags = protocol::kLookCreature | protocol::kLookCriminal}});
  apply(protocol::Spawn{
      .ID = 3,
      .Name = "Ana",
      .X = 53,
      .Y = 50,
      .Look = {.Flags = protocol::kLookCriminal | protocol::kLookHidden | protocol::kLookDead},
      .Guild = "Norte"});
  apply(protocol::Spawn{.ID = 4, .X = 54, .Y = 50});
  apply(protocol::CharacterAttrs{.ID = 3, .Data = {1, 2}});
  apply(protocol::Aim{.Kind = 100});
  // 0x101 needs more than one byte, so a state cut to 8 bits would arrive as 1.
  apply(protocol::State{.Flags = 0x101});
  apply(protocol::Stats{.Gold = 77});
  apply(protocol::ScriptMessage{.Channel = "quests", .Data = {5}});
  apply(protocol::FarActors{
      .Actors = {{.ID = 20, .X = 90, .Y = 91, .Flags = protocol::kLookCriminal, .Data = {3}},
                 {.ID = 21, .X = 5, .Y = 6, .Flags = protocol::kLookCreature}}});
  apply(protocol::Ext{.Name = "hp_bar", .Payload = "75"});
  game.CombatMode = true;

  // Calls the watcher directly instead of through frame(), to choose the tick and an area that
  // differs from the helper's.
  const exchange::Input in = watcher.Frame(game, 42, {0, 0, 800, 600}, {8, 8, 544, 416},
                                           {{.Kind = exchange::EventKind::Command, .Name = "tienda"}});
  const exchange::View& v = in.View;
  EXPECT_EQ(v.Tick, 42);
  EXPECT_TRUE(v.Ready);
  EXPECT_EQ(v.MapID, 1);
  EXPECT_EQ(v.Stats.Gold, 77);
  EXPECT_EQ(v.Inventory.size(), 3u);
  EXPECT_EQ(v.Spells.size(), 2u);
  EXPECT_EQ(v.State, 0x101);
  EXPECT_EQ(v.Area, (exchange::Rect{8, 8, 544, 416}));
  EXPECT_EQ(v.Aim, "spell");
  EXPECT_TRUE(v.Combat);
  EXPECT_EQ(v.Self.ID, kMe);
  EXPECT_EQ(v.Self.Kind, "citizen");
  ASSERT_EQ(v.Actors.size(), 4u);
  EXPECT_EQ(v.Actors[0].ID, kMe);
  EXPECT_EQ(v.Actors[1], (exchange::Actor{.ID = 2,
                                          .Name = "rata",
                                          .X = 52,
                                          .Y = 50,
                                          .Heading = 4,
                                          .Body = 9,
                                          .Head = 8,
                                          .Kind = "creature"}));
  const exchange::Actor& ana = v.Actors[2];
  EXPECT_EQ(ana.Kind, "criminal");
  EXPECT_TRUE(ana.Invisible);
  EXPECT_TRUE(ana.Dead);
  EXPECT_EQ(ana.Guild, "Norte");
  EXPECT_EQ(ana.Attrs, (exchange::Bytes{std::byte{1}, std::byte{2}}));
  EXPECT_EQ(v.Far, (std::vector<exchange::FarActor>{
                       {.ID = 20, .Kind = "criminal", .X = 90, .Y = 91, .Attrs = {std::byte{3}}},
                       {.ID = 21, .Kind = "creature", .X = 5, .Y = 6},
                   }));
  EXPECT_EQ(v.Ext, (std::map<std::string, std::string>{{"hp_bar", "75"}}));
  // These are the caller's to fill, so Frame must leave them at their defaults, which for Ping is
  // -1.
  EXPECT_FALSE(v.Minimap || v.Cursor || v.Panel);
  EXPECT_EQ(v.Ping, -1);
  ASSERT_EQ(in.Events.size(), 1u);
  EXPECT_EQ(in.Messages, (std::vector<exchange::Message>{{.Channel = "quests", .Data = {std::byte{5}}}}));

  // Messages are handed over once, to the first engine whose frame is built.
  ScriptWatcher other;
  // The first watcher's frame emptied the game's queue, and the queue is shared by all watchers,
  // unlike the console count.
  EXPECT_TRUE(other.Frame(game, 43, {}, {}, {}).Messages.empty());
}

TEST(AimNames, ByKind) {
  struct Case {
    uint8_t kind;
    std::string_view name;
  };
  // 9 comes right after the run of 1 to 8 and 255 lies past the last row; both give an empty name,
  // as 0 does.
  for (const Case c : {Case{0, ""}, Case{1, "projectile"}, Case{4, "fish"}, Case{8, "smith"}, Case{9, ""},
                       Case{100, "spell"}, Case{255, ""}}) {
    EXPECT_EQ(AimName(c.kind), c.name) << int(c.kind);
  }
}

TEST_F(WatcherTest, ScriptActionsActAsThePlayerWould) {
  // Just slot 1 holds an item, so the equip checks below can tell a filled slot from an empty one.
  game.Inventory[1].Item = 5;
  game.Selected = 2;
  const auto act = [&](exchange::ActionKind kind, int64_t slot = 0, std::string text = {}) {
    return ScriptAction(game, {.Kind = kind, .Slot = slot, .Text = std::move(text)});
  };

  EXPECT_FALSE(act(exchange::ActionKind::Use, 3));  // three slots: out of range
  // The refused slot left the earlier selection alone, because the range is checked before the
  // selection is set.
  EXPECT_EQ(game.Selected, 2);
  EXPECT_FALSE(act(exchange::ActionKind::Equip, 0));  // an empty slot is chosen, nothing sent
  EXPECT_EQ(game.Selected, 0);
  const auto equip = act(exchange::ActionKind::Equip, 1);
  ASSERT_TRUE(equip && equip->Is<protocol::Equip>());
  EXPECT_EQ(equip->As<protocol::Equip>()->Slot, 1);
  const auto use = act(exchange::ActionKind::Use, 1);
  ASSERT_TRUE(use && use->Is<protocol::Use>());
  EXPECT_FALSE(use->As<protocol::Use>()->Click);
  EXPECT_FALSE(act(exchange::ActionKind::Select, -1));
  EXPECT_EQ(game.Selected, 1);
  EXPECT_FALSE(act(exchange::ActionKind::Select, 2));
  EXPECT_EQ(game.Selected, 2);

  // Two spells make slot 2 the first one out of range.
  game.Spells = {"", "Dardo"};
  EXPECT_FALSE(act(exchange::ActionKind::CastSpell, 1));
  EXPECT_EQ(game.Spell, 1);
  EXPECT_EQ(game.Aim, kAimSpell);  // the spell is aimed: the next tile click casts it
  // Cleared so that the refused cast below can be seen not to set an aim.
  game.Aim = 0;
  EXPECT_FALSE(act(exchange::ActionKind::CastSpell, 2));
  EXPECT_EQ(game.Spell, 1);
  EXPECT_EQ(game.Aim, 0);

  const auto command = act(exchange::ActionKind::Say, 0, "/meditar");
  ASSERT_TRUE(command && command->Is<protocol::Command>());
  EXPECT_EQ(command->As<protocol::Command>()->Text, "meditar");
  const auto said = act(exchange::ActionKind::Say, 0, "hola");
  ASSERT_TRUE(said && said->Is<protocol::Say>());
  EXPECT_EQ(said->As<protocol::Say>()->Text, "hola");
  const auto pick = act(exchange::ActionKind::PickUp);
  EXPECT_TRUE(pick && pick->Is<protocol::PickUp>());

  // 256 would become 0 if cut to a byte; like the others it must be refused at full width.
  for (const int64_t heading : {0, 5, -1, 256}) {
    EXPECT_FALSE(ScriptAction(game, {.Kind = exchange::ActionKind::Walk, .Heading = heading})) << heading;
  }
  const auto walked = ScriptAction(game, {.Kind = exchange::ActionKind::Walk, .Heading = 2});
  ASSERT_TRUE(walked && walked->Is<protocol::Move>());
  EXPECT_EQ(game.Self()->Mover.Heading, world::Heading::East);

  // The action table has entries 0 to 9: 0 is the entry that does nothing and 10 is the first
  // number past the end.
  for (const int kind : {0, 10, 200, 255}) {
    EXPECT_FALSE(ScriptAction(game, {.Kind = static_cast<exchange::ActionKind>(kind), .Slot = 1})) << kind;
  }
}

// Whatever scripts ask, on whatever map, the game holds and every frame's tiles can be read.
TEST_F(WatcherTest, ArbitraryActionsBetweenFramesNeverBreakTheGame) {
  std::mt19937 random(11);
  const auto pick = [&](std::initializer_list<int64_t> values) {
    return *(values.begin() + std::uniform_int_distribution<size_t>(0, values.size() - 1)(random));
  };
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min(), kMax = std::numeric_limits<int64_t>::max();
  int sent = 0;
  for (int round = 0; round < 2000; ++round) {
    // Changes map every 400 rounds, in the order 1, 2, 3, 4 and 1 again, so each kind of window
    // meets the random actions.
    if (round % 400 == 0) enter(static_cast<uint16_t>(1 + round / 400 % 4), 20, 20);
    // The values sit on and around the limits: the extremes of 64 bits, -1, the last good slot 2
    // and the first bad one 3, and numbers just past 8 and 16 bits. The text alternates between a
    // command with bytes that are not valid UTF-8 and a line of 600 letters.
    const exchange::Action action{
        .Kind = static_cast<exchange::ActionKind>(pick({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 255})),
        .Slot = pick({kMin, -1, 0, 1, 2, 3, 255, 256, kMax}),
        .X = pick({kMin, -1, 0, 1, 21, 100, 65535, 65536, kMax}),
        .Y = pick({kMin, 0, 19, 20, 300, kMax}),
        .Heading = pick({kMin, 0, 1, 2, 3, 4, 5, 256, kMax}),
        .Text = round % 2 ? "/x \xff\xfe" : std::string(600, 'a'),
    };
    if (ScriptAction(game, action)) ++sent;
    game.Tick();
    const exchange::Input in = frame();
    ASSERT_TRUE(exchange::GridFits(in)) << round;
    ASSERT_GE(game.Selected, 0);
    // With three slots the selection must stay between 0 and 2 whatever slot was asked for.
    ASSERT_LT(game.Selected, 3);
  }
  // Guards against a run in which every action was refused and the checks above proved nothing.
  EXPECT_GT(sent, 100);  // the seed is fixed: the same actions every run
}

}  // namespace
}  // namespace tarvik::clientcore
