/*
 * Drives a Game the way the session does, by applying messages and ticking, then reads its public
 * state. The fixture supplies a small map, one known effect and a spawned player, so each test
 * states only the messages that matter to it. The tests cover how records change the picture, what
 * happens at each cap, how long effects and hits last, and that edits stay off shared content. Two
 * further tests feed extreme and random messages and pass if nothing crashes and a few loose
 * bounds hold.
 */
#include "game/clientcore/game.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace tarvik::clientcore {
namespace {

constexpr uint32_t kMe = 7;

// A game on map 1 (30 by 30 open tiles), entered as actor 7 and spawned at 15, 15.
class GameTest : public ::testing::Test {
 protected:
  // Effects 0 and 1 have no graphic in the table, and only effect 2 leads to one, graphic 50.
  // Texts, particle systems and map effects stay null, so the fixture's tests also run without
  // them.
  static GameContent Content() {
    GameContent content;
    content.Maps[1] = std::make_shared<const grid::Grid>(grid::Grid::Sized(30, 30));
    auto anim = std::make_shared<content::Anim>();
    anim->FXs.resize(3);
    anim->FXs[2].Graphic = 50;
    anim->Graphics[50] = content::Graphic{.Sheet = 1, .Frames = {1, 2, 3}, .Speed = 2};
    content.Anim = anim;
    return content;
  }
  // The order matters: Use sizes the lists, EnterWorld names the player, and ChangeMap clears the
  // actors, so the player's Spawn has to come last.
  GameTest() : game(Content()) {
    protocol::Schema schema;
    schema.Inventory = 30;
    schema.Spells = 4;
    schema.Skills = {"a", "b"};
    game.Use(schema);
    apply(protocol::EnterWorld{.ID = kMe});
    apply(protocol::ChangeMap{.Map = 1, .Name = "town", .Music = 3});
    apply(protocol::Spawn{.ID = kMe, .Name = "me", .X = 15, .Y = 15, .Heading = 3});
  }
  template <class T>
  void apply(T message) {
    game.Apply(protocol::Message(std::move(message)));
  }
  Game game;
};

TEST(Actors, FindsByIDThroughPutsRemovalsAndCopies) {
  Actors actors;
  // Ids go in unsorted, so that the walk by id and the order of arrival give different results
  // below.
  for (const uint32_t id : {5u, 2u, 9u, 7u}) actors.Put(Actor{.ID = id, .Name = std::to_string(id)});
  actors.Remove(9);
  actors.Remove(4);  // not there: nothing happens
  // Putting an id that is already held replaces the record but keeps its place, so 2 stays second
  // in Order().
  actors.Put(Actor{.ID = 2, .Name = "otra vez"});
  std::vector<uint32_t> walked;
  for (const auto& [id, actor] : actors.ByID()) {
    // Compares addresses: the walk must lead to the very actor that Find returns.
    EXPECT_EQ(actor, actors.Find(id));
    walked.push_back(actor->ID);
  }
  EXPECT_EQ(walked, (std::vector<uint32_t>{2, 5, 7}));
  EXPECT_EQ(actors.Order(), (std::vector<uint32_t>{5, 2, 7}));
  EXPECT_EQ(actors.Find(2)->Name, "otra vez");
  EXPECT_EQ(actors.Find(9), nullptr);
  EXPECT_EQ(actors.Find(1), nullptr);

  // A copy finds its own actors, not the original's.
  Actors copy = actors;
  copy.Find(5)->Name = "copia";
  copy.Remove(7);
  EXPECT_EQ(actors.Find(5)->Name, "5");
  ASSERT_NE(actors.Find(7), nullptr);
  EXPECT_EQ(copy.Find(7), nullptr);
  actors = copy;
  EXPECT_EQ(actors.Find(5)->Name, "copia");
  // Assignment gives the target actors of its own, so the same id lies at two addresses.
  EXPECT_NE(actors.Find(5), copy.Find(5));
  actors.Clear();
  EXPECT_EQ(actors.Find(5), nullptr);
  EXPECT_TRUE(actors.ByID().empty());
}

TEST_F(GameTest, SpawnKeepsOrderAndResetsTheActor) {
  apply(protocol::Spawn{.ID = 2, .X = 10, .Y = 10});
  apply(protocol::Spawn{.ID = 3, .X = 11, .Y = 10});
  apply(protocol::Damage{.ID = 2, .Amount = 5});
  apply(protocol::Chat{.ID = 2, .From = "x", .Text = "hola"});
  // The damage and chat above gave actor 2 a hit and a bubble; this second Spawn must drop both
  // while keeping its place. Heading 9 is no known heading and comes out as South.
  apply(protocol::Spawn{.ID = 2, .X = 12, .Y = 10, .Heading = 9});
  EXPECT_EQ(game.Actors.Order(), (std::vector<uint32_t>{kMe, 2, 3}));
  const Actor* two = game.Actors.Find(2);
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(two->Hits.empty());
  EXPECT_TRUE(two->Bubble.empty());
  EXPECT_EQ(two->Mover.Heading, world::Heading::South);
  // The full pace of the fixture's map, the base for the speed test further down.
  EXPECT_EQ(two->Mover.PerTick(), 2400);
}

// Ids counted down, so that each new one sorts first: the walk that costs most per spawn.
TEST_F(GameTest, AFullMapTakesNoNewCharactersButTheOwnOne) {
  // The player leaves first, so that the map can fill up without that character and its return can
  // be tested on a full one.
  apply(protocol::Despawn{.ID = kMe});
  // The last 100 spawns are past the cap and must be dropped.
  for (uint32_t i = 0; i < kMaxActors + 100; ++i)
    apply(protocol::Spawn{.ID = 0xFFFFFFFF - i, .X = 1, .Y = 1});
  EXPECT_EQ(game.Actors.Size(), kMaxActors);
  // This id was the first one in, so even a full map accepts its new look.
  apply(protocol::Spawn{.ID = 0xFFFFFFFF, .Name = "otra vez"});
  EXPECT_EQ(game.Actors.Find(0xFFFFFFFF)->Name, "otra vez");
  // The player's own spawn passes the cap, which leaves one actor more than kMaxActors.
  apply(protocol::Spawn{.ID = kMe, .X = 15, .Y = 15});
  EXPECT_TRUE(game.Ready());
  // Room made by a character leaving is taken again.
  apply(protocol::Despawn{.ID = 0xFFFFFFFF});
  // Two must leave: with the player above the cap, the first departure only brings the size back
  // to kMaxActors, which still counts as full.
  apply(protocol::Despawn{.ID = 0xFFFFFFFE});
  apply(protocol::Spawn{.ID = 1, .X = 2, .Y = 2});
  EXPECT_NE(game.Actors.Find(1), nullptr);
}

TEST_F(GameTest, DespawnOfSelfUnreadiesTheGame) {
  EXPECT_TRUE(game.Ready());
  // The grid is still there, so it is the missing player alone that makes Ready() false.
  apply(protocol::Despawn{.ID = kMe});
  EXPECT_EQ(game.Self(), nullptr);
  EXPECT_FALSE(game.Ready());
  EXPECT_TRUE(game.Actors.Order().empty());
}

TEST_F(GameTest, ChangeMapClearsMapBoundThingsOnly) {
  apply(protocol::Shop{.Kind = 1});
  apply(protocol::Sign{.Text = "s"});
  apply(protocol::Aim{.Kind = 1});
  apply(protocol::Creatures{.Names = {"rat"}});
  apply(protocol::Ground{.Items = {{.X = 3, .Y = 4, .Graphic = 9}}});
  apply(protocol::Stats{.Gold = 12});
  apply(protocol::Window{.Kind = 3, .Title = "Banco"});
  // Taken after the setup messages, so that the comparison below shows the map change itself
  // writes no line.
  const uint64_t logged = game.Console.Logged();
  apply(protocol::ChangeMap{.Map = 2, .Name = "cave"});
  ASSERT_NE(game.Dialog.Open(), nullptr);  // the server window stays
  EXPECT_EQ(game.Dialog.Open()->Title, "Banco");
  EXPECT_FALSE(game.Shop);
  EXPECT_FALSE(game.Sign);
  EXPECT_EQ(game.Aim, 0);
  EXPECT_TRUE(game.Creatures.empty());
  EXPECT_TRUE(game.Ground.empty());
  EXPECT_TRUE(game.Actors.All().empty());
  EXPECT_EQ(game.Console.Logged(), logged);
  EXPECT_EQ(game.Stats.Gold, 12);
  EXPECT_EQ(game.MapName, "cave");
  EXPECT_EQ(game.Grid(), nullptr);  // no such map in the content
}

TEST_F(GameTest, MovesWalkOrPlace) {
  apply(protocol::Spawn{.ID = 2, .X = 10, .Y = 10});
  apply(protocol::CharacterMove{.ID = 2, .X = 11, .Y = 10});
  const Actor& two = *game.Actors.Find(2);
  // A whole tile is 32000 units, all still to cover because no tick has run.
  EXPECT_EQ(two.Mover.Remaining(), 32000);
  EXPECT_EQ(two.Mover.Heading, world::Heading::East);
  // Two tiles from 11 to 13 is no single step, so the actor is placed and stands still.
  apply(protocol::CharacterMove{.ID = 2, .X = 13, .Y = 10});
  EXPECT_EQ(two.Mover.X, 13);
  EXPECT_FALSE(two.Mover.Moving());
  apply(protocol::CharacterMove{.ID = 99, .X = 1, .Y = 1});  // nobody: nothing
}

TEST_F(GameTest, PositionCorrectsAndHolds) {
  apply(protocol::Position{.X = 16, .Y = 17, .Heading = 0});
  const Actor& me = *game.Self();
  EXPECT_EQ(me.Mover.X, 16);
  EXPECT_EQ(me.Mover.Y, 17);
  EXPECT_EQ(me.Mover.Heading, world::Heading::South);
  // The hold stays at its starting 12 because no tick has run since the correction.
  EXPECT_EQ(game.Hold, 12);
}

TEST_F(GameTest, LookSpeedTagAttrs) {
  apply(protocol::CharacterLook{.ID = kMe, .Heading = 2, .Look = {.Body = 4}});
  apply(protocol::CharacterSpeed{.ID = kMe, .Permille = 500});
  apply(protocol::CharacterTag{.ID = kMe, .Guild = "g"});
  apply(protocol::CharacterAttrs{.ID = kMe, .Data = {1, 2}});
  const Actor& me = *game.Self();
  EXPECT_EQ(me.Look.Body, 4);
  EXPECT_EQ(me.Mover.Heading, world::Heading::East);
  // Half of the full pace of 2400.
  EXPECT_EQ(me.Mover.PerTick(), 1200);
  EXPECT_EQ(me.Guild, "g");
  EXPECT_EQ(me.Attrs, (protocol::Bytes{1, 2}));
  apply(protocol::CharacterSpeed{.ID = kMe, .Permille = 0});
  // Even a speed of 0 leaves 1 unit a tick, so a mover under way still arrives.
  EXPECT_EQ(me.Mover.PerTick(), 1);
}

TEST_F(GameTest, EffectDurations) {
  // Effect 7 is beyond the table of three and effect 0 is none, so both take the fallback of 40
  // ticks a play: 3 plays give 120 and 1 gives 40. From 999 loops on, the effect stays for good.
  struct Case {
    uint16_t FX, Loops;
    int64_t Left;
  };
  // Effect 2: 3 frames at speed 2 is 6 animation frames, 20 ticks a pass.
  for (const Case c : {Case{2, 1, 20}, Case{2, 3, 60}, Case{2, 0, 20}, Case{7, 2, 120}, Case{0, 0, 40},
                       Case{2, 999, -1}, Case{2, 1000, -1}}) {
    apply(protocol::Effect{.ID = kMe, .FX = c.FX, .Loops = c.Loops});
    EXPECT_EQ(game.Self()->FXLeft, c.Left) << c.FX << " " << c.Loops;
  }
  apply(protocol::Effect{.ID = kMe, .FX = 2, .Loops = 1});
  // FXLeft starts at 20, so the twentieth tick is the one that clears the effect.
  for (int i = 0; i < 20; ++i) game.Tick();
  EXPECT_EQ(game.Self()->FX, 0);
}

// A shape whose loops repeat plays an effect once more than its loop count says.
TEST_F(GameTest, EffectLoopsFollowTheShape) {
  auto shape = std::make_shared<grid::Shape>(grid::DefaultShape());
  shape->Effects.LoopsRepeat = true;
  grid::Grid map = grid::Grid::Sized(30, 30);
  map.SetShape(shape);
  // Grid() looks the map up in Content whenever there is no private copy, so the new shape counts
  // at once without a map change.
  game.Content.Maps[1] = std::make_shared<const grid::Grid>(std::move(map));
  // At 20 ticks a pass, 0, 1 and 3 loops now play 1, 2 and 4 times.
  for (const auto& [loops, left] : {std::pair{0, 20}, std::pair{1, 40}, std::pair{3, 80}}) {
    apply(protocol::Effect{.ID = kMe, .FX = 2, .Loops = uint16_t(loops)});
    EXPECT_EQ(game.Self()->FXLeft, left) << loops;
  }
}

// A speed from the game's files may be anything: the duration saturates instead of wrapping.
TEST_F(GameTest, EffectOfAHugeSpeedStaysUp) {
  auto anim = std::make_shared<content::Anim>(*game.Content.Anim);
  // Three frames at this speed still fit in 64 bits, so the overflow comes only when the pass is
  // multiplied by the number of plays.
  anim->Graphics[50].Speed = std::numeric_limits<int64_t>::max() / 4;
  game.Content.Anim = anim;
  // 998 is the highest loop count that is still worked out; 999 would take the endless branch and
  // leave the arithmetic untested.
  apply(protocol::Effect{.ID = kMe, .FX = 2, .Loops = 998});
  EXPECT_GT(game.Self()->FXLeft, int64_t{1} << 50);
}

// Entering the world starts the act clock afresh at the current time: every act is due.
TEST_F(GameTest, EnterWorldRestartsTheActClock) {
  protocol::Pace pace;
  pace.Attack = 5000;
  game.UsePace(pace);
  game.CombatMode = true;
  EXPECT_TRUE(game.Attack());
  // 60 ticks are 1000 ms, well short of the 5000 ms between attacks, so the next one is refused.
  for (int i = 0; i < 60; ++i) game.Tick();
  EXPECT_FALSE(game.Attack());
  apply(protocol::EnterWorld{.ID = kMe});
  ASSERT_NE(game.ActClock(), nullptr);
  EXPECT_TRUE(game.Attack());
  // The attack just made is booked on the new clock, so a second one at the same moment is
  // refused.
  EXPECT_FALSE(game.Attack());
}

TEST_F(GameTest, InventorySpellsSkills) {
  // Slot 200 is beyond the 30 slots of the schema and must be ignored without growing the list.
  apply(protocol::Inventory{.Slots = {{.Slot = 3, .Item = 5, .Amount = 2}, {.Slot = 200, .Item = 1}}});
  ASSERT_EQ(game.Inventory.size(), 30u);
  EXPECT_EQ(game.Inventory[3].Item, 5);
  apply(protocol::Spells{.List = {{.Slot = 1, .Name = "fuego"}, {.Slot = 9, .Name = "x"}}});
  // The second list replaces the first, so slot 1 is empty again; slot 9 of the first was beyond
  // the 4 slots.
  apply(protocol::Spells{.List = {{.Slot = 2, .Name = "agua"}}});
  EXPECT_EQ(game.Spells, (std::vector<std::string>{"", "", "agua", ""}));
  apply(protocol::Skills{.Values = {3, 4}, .Points = 5});
  EXPECT_EQ(game.Skills.Points, 5);
}

TEST_F(GameTest, SpellDetailsWriteThreeLines) {
  apply(protocol::SpellDetails{
      .Name = "Fuego", .Description = "quema", .MinSkill = 10, .Mana = 20, .Stamina = 1});
  ASSERT_EQ(game.Console.Lines().size(), 3u);
  EXPECT_EQ(game.Console.Lines()[2].Text,
            "Skill requerido: 10 de magia. Mana necesario: 20. Stamina necesaria: 1.");
}

TEST_F(GameTest, SoundsAndTheirFlags) {
  apply(protocol::Sound{.ID = 0xC000 | 5});  // rain ambience, dry: dropped
  apply(protocol::Rain{.On = true});
  apply(protocol::Sound{.ID = 0x8000 | 6});  // dry ambience, raining: dropped
  apply(protocol::Sound{.ID = 0xC000 | 7, .X = 2, .Y = 3});
  auto heard = game.TakeHeard();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].ID, 7);
  EXPECT_TRUE(heard[0].Spot.Ambient);
  EXPECT_EQ(heard[0].Spot.X, 2);
  // Plain ids without the ambient flag, so the rain doesn't matter and only the cap of 32 cuts the
  // 40.
  for (int i = 0; i < 40; ++i) apply(protocol::Sound{.ID = static_cast<uint16_t>(i)});
  EXPECT_EQ(game.TakeSounds().size(), kMaxSounds);
  EXPECT_TRUE(game.TakeSounds().empty());
}

TEST_F(GameTest, ScriptMessagesBeyond256AreDropped) {
  // One more than kMaxScriptNotes.
  for (int i = 0; i < 257; ++i) apply(protocol::ScriptMessage{.Channel = "c"});
  EXPECT_EQ(game.TakeScriptNotes().size(), 256u);
}

// The private grid covers the content's: the content's own grid never changes.
TEST_F(GameTest, BlockedTilesStayOnThePrivateGrid) {
  // Refers to the content's own grid, so the checks below see any change that leaks through the
  // private copy.
  const grid::Grid& shared = *game.Content.Maps.at(1);
  apply(protocol::Tiles{.Tiles = {{.X = 16, .Y = 15, .Blocked = true}}});
  EXPECT_TRUE(game.Grid()->At(16, 15).Blocked);
  EXPECT_FALSE(shared.At(16, 15).Blocked);
  EXPECT_NE(game.Grid(), &shared);
  // Going to the same map again drops the private copy, and with it the blocked tile.
  apply(protocol::ChangeMap{.Map = 1});
  EXPECT_FALSE(game.Grid()->At(16, 15).Blocked);
  EXPECT_EQ(game.Grid(), &shared);
}

TEST_F(GameTest, SmallRecords) {
  apply(protocol::Zone{.Name = "z", .Music = 0});
  // 3 is the music of the fixture's ChangeMap, which a zone with music 0 leaves alone.
  EXPECT_EQ(game.Music, 3);
  apply(protocol::Zone{.Name = "z", .Music = 8});
  EXPECT_EQ(game.Music, 8);
  apply(protocol::Shop{.Kind = 2});
  EXPECT_TRUE(game.Shop);
  apply(protocol::Shop{.Kind = 0});
  EXPECT_FALSE(game.Shop);
  apply(protocol::State{.Flags = kMeditating});
  // Is() asks whether at least one of the bits is set, so meditating alone is enough.
  EXPECT_TRUE(game.Is(kMeditating | kDead));
  apply(protocol::Daylight{.Darkness = 200});
  EXPECT_EQ(game.Darkness, 200);
  apply(protocol::Restarting{.Window = 60});
  ASSERT_TRUE(game.Restarting);
  EXPECT_EQ(game.Restarting->Window, 60);
  apply(protocol::Bye{});
  EXPECT_TRUE(game.Over);
  // Actor 99 doesn't exist, so the flight is dropped.
  apply(protocol::Projectile{.From = kMe, .To = 99});
  EXPECT_TRUE(game.Flights.empty());
  apply(protocol::Projectile{.From = kMe, .To = kMe, .Graphic = 4});
  EXPECT_EQ(game.Flights.size(), 1u);
  apply(protocol::Ground{.Items = {{.X = 3, .Y = 4, .Graphic = 9}}});
  // Graphic 0 takes the item off its tile.
  apply(protocol::Ground{.Items = {{.X = 3, .Y = 4, .Graphic = 0}}});
  EXPECT_TRUE(game.Ground.empty());
}

// A server may send any number in one tick; what is drawn every frame stops at its most, and
// room comes back as the old ones fade.
TEST_F(GameTest, HitsAndFlightsOfOneTickStopAtTheirMost) {
  for (uint32_t i = 0; i < 10 * kMaxFlights; ++i) {
    apply(protocol::Damage{.ID = kMe, .Amount = i});
    apply(protocol::Projectile{.From = kMe, .To = kMe});
  }
  EXPECT_EQ(game.Self()->Hits.size(), kMaxHits);
  // Amounts count up from 0, so a last kept amount of 63 shows that the first 64 stayed and the
  // later ones were dropped.
  EXPECT_EQ(game.Self()->Hits.back().Amount, kMaxHits - 1);
  EXPECT_EQ(game.Flights.size(), kMaxFlights);
  // A hit is removed once its age passes 59, tested before it ages, so the 61st tick is the first
  // to remove it. Flights are gone by the 21st.
  for (int i = 0; i < 61; ++i) game.Tick();
  apply(protocol::Damage{.ID = kMe, .Amount = 1});
  apply(protocol::Projectile{.From = kMe, .To = kMe});
  EXPECT_EQ(game.Self()->Hits.size(), 1u);
  EXPECT_EQ(game.Flights.size(), 1u);
}

TEST_F(GameTest, AFullGroundTakesNoNewTilesButChangesTheLyingOnes) {
  // 258 messages of 256 items each name 66048 tiles, 512 more than fit.
  for (uint32_t tile = 0; tile < kMaxGroundItems + 512; tile += 256) {
    protocol::Ground batch;
    // Dividing by 1000 gives each number a tile of its own: 1234 lands on 234, 1.
    for (uint32_t at = tile; at < tile + 256; ++at)
      batch.Items.push_back({.X = uint16_t(at % 1000), .Y = uint16_t(at / 1000), .Graphic = 9});
    apply(std::move(batch));
  }
  EXPECT_EQ(game.Ground.size(), kMaxGroundItems);
  apply(protocol::Ground{.Items = {{.X = 0, .Y = 0, .Graphic = 12}}});
  EXPECT_EQ(game.Ground.at({0, 0}).Graphic, 12u);
  // The first item frees a place on the full ground and the second takes it within the same
  // message.
  apply(protocol::Ground{.Items = {{.X = 1, .Y = 0, .Graphic = 0}, {.X = 999, .Y = 999, .Graphic = 5}}});
  EXPECT_EQ(game.Ground.size(), kMaxGroundItems);
  EXPECT_EQ(game.Ground.at({999, 999}).Graphic, 5u);
}

// Hostile numbers: extremes in every field of every message kind the game handles.
TEST_F(GameTest, HostileNumbersNeverCrash) {
  constexpr uint32_t kMax32 = std::numeric_limits<uint32_t>::max();
  constexpr uint16_t kMax16 = std::numeric_limits<uint16_t>::max();
  for (const uint32_t id : {0u, kMe, kMax32}) {
    for (const uint16_t n : {uint16_t{0}, uint16_t{1}, kMax16}) {
      // The low byte only, so the largest value becomes 255 in the one-byte fields.
      const auto b = static_cast<uint8_t>(n);
      apply(protocol::Spawn{.ID = id, .X = n, .Y = n, .Heading = b, .Look = {.Flags = b, .Aura = n}});
      apply(protocol::CharacterMove{.ID = id, .X = n, .Y = n});
      apply(protocol::Position{.X = n, .Y = n, .Heading = b});
      apply(protocol::CharacterLook{.ID = id, .Heading = b});
      apply(protocol::CharacterSpeed{.ID = id, .Permille = n});
      apply(protocol::Effect{.ID = id, .FX = n, .Loops = n});
      apply(protocol::Damage{.ID = id, .Amount = kMax32, .Kind = b});
      apply(protocol::Projectile{.From = id, .To = id, .Graphic = kMax32});
      // These bytes are not valid UTF-8.
      apply(protocol::Chat{.ID = id, .Mode = b, .From = "a", .Text = "\xff\xfe"});
      apply(protocol::Notice{
          .Key = "see_creature", .A = std::numeric_limits<int32_t>::min(), .B = id == 0 ? -1 : 7});
      apply(protocol::Notice{.Key = "text", .A = std::numeric_limits<int32_t>::max(), .Speaker = id});
      apply(protocol::Inventory{.Slots = {{.Slot = b, .Item = n}}});
      apply(protocol::Spells{.List = {{.Slot = b}}});
      apply(protocol::Ground{.Items = {{.X = n, .Y = n, .Graphic = kMax32}}});
      apply(protocol::Tiles{.Tiles = {{.X = n, .Y = n, .Blocked = true}}});
      apply(protocol::Aim{.Kind = b});
      apply(protocol::Sound{.ID = n, .X = n, .Y = n});
      apply(protocol::State{.Flags = n});
      apply(protocol::Zone{.Music = n});
      // Map 1 exists while 0 and 65535 do not, so both outcomes of the lookup are met. The change
      // after it brings a grid back for the next round.
      apply(protocol::ChangeMap{.Map = n, .X = n, .Y = n, .Heading = b});
      apply(protocol::ChangeMap{.Map = 1});
      for (int t = 0; t < 3; ++t) game.Tick();
    }
  }
  EXPECT_LE(game.Console.Lines().size(), kConsoleLines);
}

// Arbitrary bodies for every opcode: whatever decodes is applied, between ticks.
TEST_F(GameTest, ArbitraryDecodedMessagesNeverCrash) {
  // The standard fixes this engine's sequence for a given seed.
  std::mt19937 random(6);
  std::uniform_int_distribution<int> byte(0, 255);
  int applied = 0;
  for (int op = 0; op < 256; ++op) {
    for (int round = 0; round < 200; ++round) {
      std::vector<uint8_t> body{static_cast<uint8_t>(op)};
      // Lengths run from 0 to 23, so some bodies end too early for their kind.
      const int length = round % 24;
      // Mostly small numbers, so that counts and lengths often fit what follows.
      for (int i = 0; i < length; ++i)
        body.push_back(static_cast<uint8_t>(round % 3 == 0 ? byte(random) : byte(random) % 4));
      auto message = protocol::Decode(body);
      // A body that doesn't decode is skipped and not counted.
      if (!message) continue;
      game.Apply(*message);
      game.Tick();
      ++applied;
    }
    // The messages just applied may have changed the map or removed the player, so each opcode
    // starts with both put back.
    apply(protocol::ChangeMap{.Map = 1});
    apply(protocol::Spawn{.ID = kMe, .X = 15, .Y = 15});
  }
  EXPECT_GT(applied, 300);  // the seed is fixed: the same bodies every run
}

// An opened game's content is pointed into, not copied, and lives while the game holds it.
TEST(GameContentOf, PointsIntoTheSharedContent) {
  auto shared = std::make_shared<content::Shared>();
  shared->Maps[3] = grid::Grid::Sized(20, 20);
  shared->Particles[4].Particles = 2;
  // Taken before the pointer is moved on; moving it doesn't move the content, so the address still
  // serves for the comparison.
  const grid::Grid* map = &shared->Maps[3];
  // The test gives up its own reference here, so from this line on only the pointers inside the
  // game keep the content alive.
  Game game(GameContent::Of(std::move(shared), nullptr));
  game.Apply(protocol::ChangeMap{.Map = 3});
  EXPECT_EQ(game.Grid(), map);
  EXPECT_TRUE(game.Particles.Make(4, 0).has_value());
  // The texts were passed as null and stay null.
  EXPECT_EQ(game.Content.Texts, nullptr);
}

}  // namespace
}  // namespace tarvik::clientcore
