// The stand-in's world as tests script it: hand-made tables of creatures and items, a client
// over an in-memory pipe, and what comes back checked message by message.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "foundation/files/test_folder.h"
#include "model/texts/texts.h"
#include "platform/net/pipe.h"
#include "sample/standin/base_testing.h"
#include "sample/standin/expect_testing.h"
#include "sample/standin/scenery.h"
#include "sample/standin/standin.h"
#include "sample/standin/windows.h"
#include "wire/identity/identity.h"
#include "wire/protocol/extensions.h"
#include "wire/protocol/resources.h"
#include "wire/transport/conn.h"

namespace tarvik::standin {
namespace {

using namespace protocol;
using namespace std::chrono_literals;

// A slime that wanders beside the start, a post that never moves, a merchant selling a sword
// and a sword lying on the start itself.
Scenery smallScenery() {
  Scenery s;
  // The sword's Anim is what the wearer's look shows as its weapon, and its price of 100 is what
  // the shop asks. Tests reckon with both numbers.
  s.Items = {{.Number = 2, .Name = "Espada", .Graphic = 70, .Price = 100, .Slot = Wear::kWeapon, .Anim = 5},
             {.Number = 3, .Name = "Pan", .Graphic = 71, .Price = 4}};
  // The post and the merchant have no Health, which is what makes them impossible to hit. The
  // slime's 10 and its Exp of 5 are counted blow by blow in the fighting test.
  s.Creatures = {
      {.Number = 1, .Name = "Babosa", .Body = 9, .Health = 10, .Exp = 5, .Wanders = true, .Die = 33},
      {.Number = 2, .Name = "Poste", .Body = 8},
      {.Number = 3, .Name = "Marta", .Body = 7, .Trade = Trade::kMerchant, .Goods = {2, 3}}};
  // Creatures get their IDs in this order, so the slime is 1, the post 2 and the merchant 3. Tests
  // that look for ID 1 depend on which entry comes first.
  s.Standing = {{.Kind = 1, .X = 52, .Y = 50}, {.Kind = 2, .X = 40, .Y = 40}, {.Kind = 3, .X = 45, .Y = 45}};
  s.Lying = {{.Item = 2, .X = 50, .Y = 50}};
  // Enough for one sword at 100 but not for two, which the trading test needs.
  s.Gold = 150;
  return s;
}

class WorldTest : public files::TestFolder {
 protected:
  // The server is given the public half of this pair; the tickets are signed with the private
  // half, so it accepts the accounts that the tests sign for.
  WorldTest() : issuer_(*crypto::GenerateKeyPair()) {}

  // Builds the server from small, known limits. Call it once the scenery is final and before
  // enter, which needs server_.
  void start(Scenery scenery, const std::function<void(Options&)>& more = {}) {
    Options options;
    options.Folder = root() / "server";
    options.Issuer = issuer_.Public;
    options.Schema.Inventory = 4;
    options.Schema.Bank = 4;
    options.Schema.Skills = {"Magia", "Pesca"};
    options.Schema.SkillPoints = 10;
    options.Schema.MaxSkill = 6;
    options.Scenery = std::move(scenery);
    options.Accounts["ana"] = {"Ana"};
    options.Accounts["bo"] = {"Bo"};
    // Runs after the defaults are set, so a test can change or extend any of them, the scenery
    // included.
    if (more) more(options);
    auto server = Server::Detached(std::move(options), wall_);
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);
  }

  // A client that has entered as the account's character, with the entering burst read.
  std::unique_ptr<transport::Conn> enter(std::string_view account, std::string_view character) {
    // The client keeps one end of the pipe and the server is handed the other, so no socket is
    // opened.
    auto [client, served] = net::Pipe();
    server_->Serve(std::move(served));
    auto conn = transport::NewConn(std::move(client));
    // Bounds the wait: a message that never comes ends in a failed read instead of a test that
    // hangs.
    EXPECT_TRUE(conn->SetReadDeadline(net::After(5s)));
    // The ticket is dated by the manual clock that the server was also given, not by the real one,
    // so its age does not depend on the day the test runs.
    const auto issued =
        std::chrono::system_clock::time_point(std::chrono::nanoseconds(wall_.Now().UnixNanos));
    const std::string ticket =
        *identity::Issue(issuer_.Private, account, "N", "standin", server_->KeyFingerprint(), issued);
    // All three go out in one send, without waiting for the server's answers in between.
    EXPECT_TRUE(conn->Send({Hello{.Version = kProtocolVersion, .Base = "sample"},
                            Authenticate{.Token = Bytes(ticket.begin(), ticket.end())},
                            Login{.Name = std::string(character)}}));
    skipUntil<Notice>(*conn);  // the welcome ends the burst
    return conn;
  }

  // Reads until a message of kind T; returns it.
  template <MessageRecord T>
  static T skipUntil(transport::Conn& conn) {
    // Messages of other kinds are thrown away unread, so use this where what comes between does
    // not matter. A failed read returns an empty T, which ends the loop and lets the caller's own
    // checks report too.
    while (true) {
      auto message = conn.Receive();
      EXPECT_TRUE(message) << message.error().Text();
      if (!message) return T{};
      if (message->Is<T>()) return *message->As<T>();
    }
  }
  template <MessageRecord T>
  static T next(transport::Conn& conn) {
    return ExpectNext<T>(conn);
  }
  // Whatever comes before the Pong of a ping sent now: nothing, when the server was silent.
  static std::vector<Message> pending(transport::Conn& conn) {
    // Relies on the server answering in order: whatever earlier sends caused arrives before this
    // Pong. The Pong itself is read off and left out of the list, so the next read starts after
    // it. A failed read also ends the loop, with what had come until then.
    EXPECT_TRUE(conn.Send({Ping{.Seq = 77}}));
    std::vector<Message> before;
    for (auto message = conn.Receive(); message && !message->Is<Pong>(); message = conn.Receive())
      before.push_back(std::move(*message));
    return before;
  }
  // Reading is how silence is checked, so any messages found here are used up.
  static bool quiet(transport::Conn& conn) { return pending(conn).empty(); }

  // Time stands still unless a test moves it, which keeps ticket dates the same on every run.
  clock::ManualWall wall_{clock::WallTime{.UnixNanos = 1'800'000'000'000'000'000}};
  crypto::KeyPair issuer_;
  // Declared last, so it is destroyed first, while the clock and the keys still exist.
  std::unique_ptr<Server> server_;
};

TEST_F(WorldTest, EnteringShowsCreaturesGroundAndPurse) {
  start(smallScenery());
  // The client is connected by hand, since enter would read away the very burst that is checked
  // here.
  auto [client, served] = net::Pipe();
  server_->Serve(std::move(served));
  auto conn = transport::NewConn(std::move(client));
  ASSERT_TRUE(conn->SetReadDeadline(net::After(5s)));
  const auto issued = std::chrono::system_clock::time_point(std::chrono::nanoseconds(wall_.Now().UnixNanos));
  const std::string ticket =
      *identity::Issue(issuer_.Private, "ana", "N", "standin", server_->KeyFingerprint(), issued);
  ASSERT_TRUE(conn->Send({Hello{.Version = kProtocolVersion, .Base = "sample"},
                          Authenticate{.Token = Bytes(ticket.begin(), ticket.end())}, Login{.Name = "Ana"}}));
  next<Welcome>(*conn);
  next<Account>(*conn);
  next<EnterWorld>(*conn);
  next<ChangeMap>(*conn);  // before anything that belongs to the map
  // The player's own character comes before the creatures, which follow in the order the scenery
  // places them.
  EXPECT_EQ(next<Spawn>(*conn).Name, "Ana");
  std::vector<Spawn> creatures;
  for (int i = 0; i < 3; ++i) creatures.push_back(next<Spawn>(*conn));
  EXPECT_EQ(creatures[0].Name, "Babosa");
  // The slime has health and so carries the flag that the post, with none, lacks.
  EXPECT_EQ(creatures[0].Look.Flags & kLookCreature, kLookCreature);
  EXPECT_EQ(creatures[1].Look.Flags & kLookCreature, 0);  // cannot be hit
  const Ground ground = next<Ground>(*conn);
  ASSERT_EQ(ground.Items.size(), 1u);
  EXPECT_EQ(ground.Items[0].Graphic, 70u);
  EXPECT_EQ(next<Stats>(*conn).Gold, 150);
  // Empty slots are sent as well: four, as the schema says, though nothing is carried.
  EXPECT_EQ(next<Inventory>(*conn).Slots.size(), 4u);
  const Skills skills = next<Skills>(*conn);
  // One byte for each of the schema's two skills, all at zero, beside the 10 free points.
  EXPECT_EQ(skills.Values, Bytes(2, 0));
  EXPECT_EQ(skills.Points, 10);
  EXPECT_EQ(next<Notice>(*conn).Key, "welcome");
}

TEST_F(WorldTest, OnlyWanderingCreaturesMoveAndNeverOntoAPlayer) {
  Scenery scenery = smallScenery();
  // One step west from here would be Ana's own tile, so the slime has the chance to break the rule
  // under test.
  scenery.Standing[0] = {.Kind = 1, .X = 51, .Y = 50};  // beside Ana, who stands at the start
  start(scenery);
  auto ana = enter("ana", "Ana");
  for (int round = 0; round < 40; ++round) server_->Wander();
  const auto creatures = server_->Creatures();
  ASSERT_EQ(creatures.size(), 3u);
  // The map is keyed by creature ID, which follows the order of Standing: 1 is the slime, 2 the
  // post.
  const PlacedCreature slime = creatures.at(1), post = creatures.at(2);
  EXPECT_NE(std::pair(slime.X, slime.Y), std::pair(uint16_t(51), uint16_t(50)));
  EXPECT_EQ(std::pair(post.X, post.Y), std::pair(uint16_t(40), uint16_t(40)));
  // Ana saw every step of the slime, none onto her tile.
  const std::vector<Message> seen = pending(*ana);
  EXPECT_FALSE(seen.empty());
  for (const Message& message : seen) {
    // Nothing but steps may have reached Ana, and all of them by ID 1. A step by the post or the
    // merchant would fail the next check.
    ASSERT_TRUE(message.Is<CharacterMove>()) << message.Name();
    EXPECT_EQ(message.As<CharacterMove>()->ID, 1u);
    EXPECT_NE(std::pair(message.As<CharacterMove>()->X, message.As<CharacterMove>()->Y),
              std::pair(uint16_t(50), uint16_t(50)));
  }
}

// Steps onto a wall or a creature are put back; a free step gets no answer at all.
TEST_F(WorldTest, RefusedStepsArePutBackWithPosition) {
  Scenery scenery = smallScenery();
  scenery.Side = 100;
  // One flag per tile, row after row, so the size has to be Side times Side.
  scenery.Blocked.assign(100 * 100, false);
  // Tiles count from 1 and the vector from 0: for x 50, y 49 the index is 48 * 100 + 49 = 4849.
  scenery.Blocked[(49 - 1) * 100 + (50 - 1)] = true;    // the tile north of the start
  scenery.Standing[1] = {.Kind = 2, .X = 49, .Y = 50};  // the post, west of it
  start(scenery);
  auto ana = enter("ana", "Ana");
  struct Case {
    uint8_t Heading;
    bool Refused;
  };
  // Headings are 1 north, 2 east, 3 south and 4 west. The free step comes last because it moves
  // Ana off 50, 50, where the refused cases expect her to be put back.
  for (const Case c : {Case{1, true}, Case{4, true}, Case{3, false}}) {
    ASSERT_TRUE(ana->Send({Move{.Heading = c.Heading}}));
    const std::vector<Message> answer = pending(*ana);
    ASSERT_EQ(answer.size(), c.Refused ? 1u : 0u) << int(c.Heading);
    if (!c.Refused) continue;
    ASSERT_TRUE(answer[0].Is<Position>());
    EXPECT_EQ(answer[0].As<Position>()->X, 50);
    EXPECT_EQ(answer[0].As<Position>()->Y, 50);
    // A refused step still turns the character: the answer has the old tile but the new heading.
    EXPECT_EQ(answer[0].As<Position>()->Heading, c.Heading);
  }
}

// One long story in which each part uses what the last one left: the place Ana stands, her gold
// and what lies in slot 0. Moving a block changes the numbers expected after it.
TEST_F(WorldTest, FightingAndTradingAnswersAndRefusals) {
  start(smallScenery());
  auto ana = enter("ana", "Ana");
  // Nothing faces Ana yet; buying with no shop open is ignored.
  ASSERT_TRUE(ana->Send({Attack{}}));
  EXPECT_EQ(next<Notice>(*ana).Key, "no_target");
  ASSERT_TRUE(ana->Send({Buy{.Slot = 0, .Amount = 1}}));
  EXPECT_TRUE(quiet(*ana));

  // Two steps east bring the slime in front; blows until it dies.
  ASSERT_TRUE(ana->Send({Move{.Heading = 2}}));
  ASSERT_TRUE(ana->Send({Move{.Heading = 2}}));  // onto the slime: refused
  EXPECT_EQ(next<Position>(*ana).X, 51);
  ASSERT_TRUE(ana->Send({Click{.X = 52, .Y = 50}}));
  const Notice seen = next<Notice>(*ana);
  EXPECT_EQ(seen.Key, "see_creature");
  EXPECT_EQ(seen.A, 0);  // unhurt
  EXPECT_EQ(seen.Speaker, 1u);
  int32_t dealt = 0;
  // A blow deals at least 4, as checked below, so a slime with 10 health falls after three at
  // most: 4 + 4 + 4 = 12. The loop counts the damage itself, since the number of blows is not
  // fixed.
  while (dealt < 10) {
    ASSERT_TRUE(ana->Send({Attack{}}));
    const Damage damage = next<Damage>(*ana);
    EXPECT_EQ(damage.ID, 1u);
    EXPECT_GE(damage.Amount, 4u);
    dealt += int32_t(damage.Amount);
    // Each blow is told twice, first as Damage for all to draw and then as a Notice with the same
    // amount. Both must be read, or the next round would find the Notice in place of its Damage.
    EXPECT_EQ(next<Notice>(*ana).A, int32_t(damage.Amount));
  }
  const Sound died = next<Sound>(*ana);  // no hurt sound before: it has none
  EXPECT_EQ(died.ID, 33);
  EXPECT_EQ(died.X, 52);
  EXPECT_EQ(next<Despawn>(*ana).ID, 1u);
  // Two notices follow the death: the kill, then the experience gained, 5 as the slime's kind sets
  // it. Stats with the new total comes after both.
  EXPECT_EQ(next<Notice>(*ana).Key, "creature_killed");
  EXPECT_EQ(next<Notice>(*ana).A, 5);
  EXPECT_EQ(next<Stats>(*ana).Exp, 5);
  EXPECT_TRUE(server_->Creatures().size() == 2);

  // The merchant: a sword costs 100 of 150, a second one is refused; bread is sold back.
  ASSERT_TRUE(ana->Send({Action{.X = 45, .Y = 45}}));
  // The shop's slots follow the merchant's Goods, so slot 0 is the sword and slot 1 the bread.
  const Shop shop = next<Shop>(*ana);
  EXPECT_EQ(shop.Kind, kMerchantShop);
  ASSERT_EQ(shop.Slots.size(), 2u);
  EXPECT_EQ(shop.Slots[0].Price, 100);
  ASSERT_TRUE(ana->Send({Buy{.Slot = 0, .Amount = 1}}));
  EXPECT_EQ(next<Inventory>(*ana).Slots.at(0).Name, "Espada");
  // 150 - 100 = 50, which is why the same purchase is refused right after.
  EXPECT_EQ(next<Stats>(*ana).Gold, 50);
  EXPECT_EQ(next<Notice>(*ana).Key, "bought");
  ASSERT_TRUE(ana->Send({Buy{.Slot = 0, .Amount = 1}}));
  EXPECT_EQ(next<Notice>(*ana).Key, "no_gold");
  ASSERT_TRUE(ana->Send({Equip{.Slot = 0}}));
  EXPECT_TRUE(next<Inventory>(*ana).Slots.at(0).Equipped);
  // The look shows the item's Anim, not its Number or Graphic, and goes back to 0 once the sword
  // is taken off.
  EXPECT_EQ(next<CharacterLook>(*ana).Look.Weapon, 5);
  ASSERT_TRUE(ana->Send({Sell{.Slot = 0, .Amount = 1}}));  // worn: not for sale
  EXPECT_TRUE(quiet(*ana));
  ASSERT_TRUE(ana->Send({Equip{.Slot = 0}}));  // taken off, it sells for a third of its price
  EXPECT_FALSE(next<Inventory>(*ana).Slots.at(0).Equipped);
  EXPECT_EQ(next<CharacterLook>(*ana).Look.Weapon, 0);
  // Three are asked for but one is held, so one is sold, as the notice's A tells. Its price is a
  // third in whole coins, 100 / 3 = 33.
  ASSERT_TRUE(ana->Send({Sell{.Slot = 0, .Amount = 3}}));
  EXPECT_EQ(next<Inventory>(*ana).Slots.at(0).Item, 0);
  EXPECT_EQ(next<Stats>(*ana).Gold, 50 + 33);
  const Notice sold = next<Notice>(*ana);
  EXPECT_EQ(sold.Key, "sold");
  EXPECT_EQ(sold.A, 1);
  ASSERT_TRUE(ana->Send({CloseShop{}}));
  // Closing is confirmed with a Shop of kind 0.
  EXPECT_EQ(next<Shop>(*ana).Kind, 0);
}

// A second map behind an exit east of the start, with a crab of its own.
void withSecondMap(Options& o) {
  // Set on the first map before the copy is taken, so it must come after the test's scenery is in
  // place; start calls this at that point.
  o.Scenery.Exits = {{.X = 51, .Y = 50, .Map = 2, .ToX = 10, .ToY = 10}};
  // The copy brings along the kinds of items and creatures, so both maps share their numbers.
  // Exits, creatures placed, things lying and size are then replaced.
  Scenery there = o.Scenery;
  // The way back lies one tile west of the arrival at 10, 10. It leads to 49, 50 and not onto the
  // exit at 51, 50, so nobody is sent straight back.
  there.Exits = {{.X = 9, .Y = 10, .Map = 1, .ToX = 49, .ToY = 50}};
  there.Standing = {{.Kind = 1, .X = 14, .Y = 14}};
  there.Lying.clear();
  there.Side = 30;
  o.Elsewhere = {{.Map = {.Map = 2, .Name = "Costa", .Music = 4}, .Scenery = std::move(there)}};
  // Game masters are named by account, not by character.
  o.GameMasters = {"bo"};
}

TEST_F(WorldTest, ExitsAndAGameMastersTeleportLeadBetweenMapsEachSeeingOnlyItsOwn) {
  start(smallScenery(), withSecondMap);
  // The order of entering matters: Ana comes first and so gets kFirstPlayer, and Bo gets the ID
  // after it.
  auto ana = enter("ana", "Ana");
  auto bo = enter("bo", "Bo");
  EXPECT_EQ(next<Spawn>(*ana).Name, "Bo");

  ASSERT_TRUE(ana->Send({Move{.Heading = 2}}));  // onto the exit
  EXPECT_EQ(skipUntil<Despawn>(*bo).ID, kFirstPlayer) << "Ana, the first to enter, left Bo's map";
  // A change of map repeats the order of entering: the map, one's own character, the others on it,
  // then the ground, which is sent even when nothing lies there.
  const ChangeMap moved = next<ChangeMap>(*ana);
  EXPECT_EQ(moved.Map, 2);
  EXPECT_EQ(moved.X, 10);
  EXPECT_EQ(moved.Name, "Costa");
  EXPECT_EQ(moved.Music, 4);
  EXPECT_EQ(next<Spawn>(*ana).Name, "Ana");
  EXPECT_EQ(next<Spawn>(*ana).X, 14);  // the crab there, and nobody of the first map
  EXPECT_TRUE(next<Ground>(*ana).Items.empty());
  // The speaker hears his own words. Reading them first shows that the server has dealt with the
  // talk before Ana's silence is checked.
  ASSERT_TRUE(bo->Send({Say{.Text = "hola"}}));
  EXPECT_EQ(next<Chat>(*bo).Text, "hola");
  EXPECT_TRUE(quiet(*ana)) << "talk stays on its map";

  // Anyone may ask; only a game master is moved, and only onto an open tile.
  ASSERT_TRUE(ana->Send({Command{.Text = "telep 1 45 50"}}));
  EXPECT_TRUE(quiet(*ana));
  // An occupied tile and a coordinate that is no number are both passed over without an answer, so
  // one check of silence covers the two.
  ASSERT_TRUE(bo->Send({Command{.Text = "telep 2 14 14"}}));  // the crab stands there
  ASSERT_TRUE(bo->Send({Command{.Text = "telep 2 x 12"}}));
  EXPECT_TRUE(quiet(*bo));
  ASSERT_TRUE(bo->Send({Command{.Text = "telep 2 12 12"}}));
  EXPECT_EQ(next<ChangeMap>(*bo).Map, 2);
  const Spawn arrived = skipUntil<Spawn>(*ana);
  EXPECT_EQ(arrived.Name, "Bo");
  // A game master's look carries this flag to the other players too, not just to his own client.
  EXPECT_EQ(arrived.Look.Flags & kLookMayWarp, kLookMayWarp);
  EXPECT_EQ(server_->Where(arrived.ID).Map, 2);
  EXPECT_EQ(server_->Where(arrived.ID).X, 12);

  // And back through the second map's exit.
  ASSERT_TRUE(ana->Send({Move{.Heading = 4}}));
  const ChangeMap back = skipUntil<ChangeMap>(*ana);
  EXPECT_EQ(back.Map, 1);
  EXPECT_EQ(back.X, 49);
}

TEST_F(WorldTest, CreaturesStrikeBackAndAPlayerKilledWakesWholeAtTheStart) {
  Scenery scenery = smallScenery();
  // With 1000 health the wolf outlives both blows, and with least and most alike each bite takes
  // exactly 60: the first leaves 100 - 60 = 40, the second is more than that.
  scenery.Creatures.push_back(
      {.Number = 4, .Name = "Lobo", .Body = 6, .Health = 1000, .HitLeast = 60, .HitMost = 60});
  // Two tiles north of the start, so one step north leaves Ana next to it and facing it.
  scenery.Standing = {{.Kind = 4, .X = 50, .Y = 48}};
  start(std::move(scenery));
  auto ana = enter("ana", "Ana");
  // Both go in one send, and the blow depends on the step being handled first.
  ASSERT_TRUE(ana->Send({Move{.Heading = 1}, Attack{}}));  // a step north, facing the wolf
  // One exchange reads as the blow and its notice, then the bite and Ana's new health.
  EXPECT_EQ(next<Damage>(*ana).ID, 1u);
  next<Notice>(*ana);
  const Damage bitten = next<Damage>(*ana);
  EXPECT_EQ(bitten.ID, kFirstPlayer);
  EXPECT_EQ(bitten.Amount, 60u);
  EXPECT_EQ(next<Stats>(*ana).Health.Cur, 40);
  // Where asks the server itself, which shows that its state agrees with what the client was told.
  EXPECT_EQ(server_->Where(kFirstPlayer).Y, 49);

  ASSERT_TRUE(ana->Send({Attack{}}));
  EXPECT_EQ(next<Damage>(*ana).ID, 1u);
  next<Notice>(*ana);
  EXPECT_EQ(next<Damage>(*ana).ID, kFirstPlayer);
  // The death of a player shows as a move to the start and full health, in place of the Stats that
  // followed the first bite.
  const Position woke = next<Position>(*ana);
  EXPECT_EQ(woke.X, 50);
  EXPECT_EQ(woke.Y, 50);
  EXPECT_EQ(next<Stats>(*ana).Health.Cur, 100);
  EXPECT_EQ(server_->Where(kFirstPlayer).Health, 100);
  EXPECT_EQ(server_->Where(kFirstPlayer).Y, 50);
}

TEST_F(WorldTest, TheDeadLeaveTheirLootAndPlayersDropWhatTheyCarry) {
  Scenery scenery = smallScenery();
  // One blow is enough, so the loot falls at once.
  scenery.Creatures[0].Health = 1;
  // A chance of 100 and equal bounds take the luck out of it: exactly two loaves.
  scenery.Creatures[0].Drops = {{.Item = 3, .Least = 2, .Most = 2, .Chance = 100}};
  // Ana faces south on entering, so the slime is in front of her without a step.
  scenery.Standing = {{.Kind = 1, .X = 50, .Y = 51}};
  start(std::move(scenery));
  auto ana = enter("ana", "Ana");
  ASSERT_TRUE(ana->Send({Attack{}}));
  // Skips the blow, the death and its notices; the ground message is the loot, lying on the tile
  // where the slime died.
  const Ground loot = skipUntil<Ground>(*ana);
  ASSERT_EQ(loot.Items.size(), 1u);
  EXPECT_EQ(loot.Items[0].Y, 51);
  EXPECT_EQ(loot.Items[0].Graphic, 71u);
  // PickUp takes from the tile one stands on, so the step onto the loot has to come first.
  ASSERT_TRUE(ana->Send({Move{.Heading = 3}, PickUp{}}));
  skipUntil<Ground>(*ana);
  EXPECT_EQ(next<Inventory>(*ana).Slots.at(0).Amount, 2);
  next<Notice>(*ana);

  // One of the two loaves goes and one stays in the slot. The pack is told before the ground here,
  // the other way round from picking up.
  ASSERT_TRUE(ana->Send({protocol::Drop{.Slot = 0, .Amount = 1}}));
  EXPECT_EQ(next<Inventory>(*ana).Slots.at(0).Amount, 1);
  EXPECT_EQ(next<Ground>(*ana).Items.at(0).Graphic, 71u);
  ASSERT_TRUE(ana->Send({protocol::Drop{.Slot = 0, .Amount = 1}}));  // one thing to a tile
  ASSERT_TRUE(ana->Send({protocol::Drop{.Slot = 3, .Amount = 1}}));  // an empty slot
  // Far past the four slots of the pack, and passed over in silence like the two before it.
  ASSERT_TRUE(ana->Send({protocol::Drop{.Slot = 200, .Amount = 1}}));
  EXPECT_TRUE(quiet(*ana));
}

TEST_F(WorldTest, SpellsCostManaAndStrikeOrHeal) {
  Scenery scenery = smallScenery();
  // Equal bounds make each bite exactly 5, and 1000 health keeps the wolf alive throughout.
  scenery.Creatures.push_back(
      {.Number = 4, .Name = "Lobo", .Body = 6, .Health = 1000, .HitLeast = 5, .HitMost = 5});
  // Three tiles east of the start, out of reach of a blow, so damage to it must come from the
  // spell.
  scenery.Standing = {{.Kind = 4, .X = 53, .Y = 50}};
  // A cast names a spell by its place in this list from 0, not by Number. At 40 mana each, a full
  // 100 pays for two casts, 100 to 60 to 20, and not for a third.
  scenery.Spells = {
      {.Number = 1, .Name = "Dardo", .Words = "OHL VOR", .FX = 7, .Mana = 40, .Least = 3, .Most = 3},
      {.Number = 2, .Name = "Curar", .FX = 8, .Mana = 40, .Heals = true, .Least = 30, .Most = 30}};
  start(std::move(scenery));
  auto ana = enter("ana", "Ana");
  ASSERT_TRUE(ana->Send({protocol::Cast{.Slot = 0, .X = 53, .Y = 50}}));
  // A spell that strikes is read as its words, the mana paid, the effect and then the damage.
  EXPECT_EQ(next<Chat>(*ana).Text, "OHL VOR");
  EXPECT_EQ(next<Stats>(*ana).Mana.Cur, 60);
  const Effect shown = next<Effect>(*ana);
  EXPECT_EQ(shown.FX, 7);
  EXPECT_EQ(next<Damage>(*ana).Amount, 3u);
  next<Notice>(*ana);
  EXPECT_EQ(next<Damage>(*ana).Amount, 5u);  // the wolf bites back from afar
  EXPECT_EQ(next<Stats>(*ana).Health.Cur, 95);
  ASSERT_TRUE(ana->Send({protocol::Cast{.Slot = 1, .X = 50, .Y = 50}}));
  // This spell has no Words, so no Chat comes first. Health and mana arrive in a single Stats: 95
  // + 30 stops at the full 100, and 60 - 40 leaves 20.
  EXPECT_EQ(next<Effect>(*ana).FX, 8);
  const Stats healed = next<Stats>(*ana);
  EXPECT_EQ(healed.Health.Cur, 100);
  EXPECT_EQ(healed.Mana.Cur, 20);
  ASSERT_TRUE(ana->Send({protocol::Cast{.Slot = 0, .X = 53, .Y = 50}}));  // 20 of 40 mana
  ASSERT_TRUE(ana->Send({protocol::Cast{.Slot = 9, .X = 53, .Y = 50}}));  // no such spell
  EXPECT_TRUE(quiet(*ana));
}

TEST_F(WorldTest, ATrainerCallsUpTheCreatureChosen) {
  Scenery scenery = smallScenery();
  // The trainer offers a single creature, so 0 is the one valid index.
  scenery.Creatures.push_back({.Number = 5,
                               .Name = "Entrenador",
                               .Body = 7,
                               .Trade = Trade::kTrainer,
                               .Trains = {{.Kind = 1, .Name = "Babosa"}}});
  scenery.Standing = {{.Kind = 5, .X = 55, .Y = 55}};
  start(std::move(scenery));
  auto ana = enter("ana", "Ana");
  ASSERT_TRUE(ana->Send({Train{.Index = 0}}));  // no trainer in use yet
  EXPECT_TRUE(quiet(*ana));
  ASSERT_TRUE(ana->Send({Action{.X = 55, .Y = 55}}));
  // Using the trainer is what opens the list; the Train messages that follow pick from it by
  // position.
  EXPECT_EQ(next<protocol::Creatures>(*ana).Names, (std::vector<std::string>{"Babosa"}));
  // Past the end of the one-entry list, so nothing is called up.
  ASSERT_TRUE(ana->Send({Train{.Index = 3}}));
  EXPECT_TRUE(quiet(*ana));
  ASSERT_TRUE(ana->Send({Train{.Index = 0}}));
  // The slime appears on the tile north of the trainer, and counts with it as the second creature
  // on the server.
  const Spawn called = next<Spawn>(*ana);
  EXPECT_EQ(called.Name, "Babosa");
  EXPECT_EQ(called.X, 55);
  EXPECT_EQ(called.Y, 54);
  EXPECT_EQ(server_->Creatures().size(), 2u);
}

TEST_F(WorldTest, ScriptAndExtensionCallsComeBackAsTheyWent) {
  start(smallScenery());
  auto ana = enter("ana", "Ana");
  // Channel, name and contents must come back unchanged, and in the order in which they were sent.
  ASSERT_TRUE(ana->Send(
      {ScriptCall{.Channel = "banner", .Data = Bytes{1, 2, 3}}, ExtCall{.Name = "clima", .Payload = "{}"}}));
  const ScriptMessage echoed = next<ScriptMessage>(*ana);
  EXPECT_EQ(echoed.Channel, "banner");
  EXPECT_EQ(echoed.Data, (Bytes{1, 2, 3}));
  const Ext ext = next<Ext>(*ana);
  EXPECT_EQ(ext.Name, "clima");
  EXPECT_EQ(ext.Payload, "{}");
}

TEST_F(WorldTest, PickingUpIsSeenByOthersAndAnEmptyTileSaysSo) {
  start(smallScenery());
  auto ana = enter("ana", "Ana");
  auto bo = enter("bo", "Bo");
  // Bo's arrival must be read off first, or it would stand where the next Ground is expected.
  skipUntil<Spawn>(*ana);  // Bo arrives
  ASSERT_TRUE(ana->Send({PickUp{}}));
  // A tile that has been emptied is sent as an entry with graphic 0, not left out of the list.
  const Ground gone = next<Ground>(*ana);
  ASSERT_EQ(gone.Items.size(), 1u);
  EXPECT_EQ(gone.Items[0].Graphic, 0u);
  EXPECT_EQ(next<Inventory>(*ana).Slots.at(0).Item, 2);
  EXPECT_EQ(next<Notice>(*ana).Key, "picked_up");
  // Bo gets the same change of the ground, though the item and the notice go to Ana.
  EXPECT_EQ(next<Ground>(*bo).Items[0].Graphic, 0u);
  ASSERT_TRUE(ana->Send({PickUp{}}));
  EXPECT_EQ(next<Notice>(*ana).Key, "nothing_here");
}

// Free points are spent all at once, or not at all past the points or a skill's maximum.
TEST_F(WorldTest, AssignedSkillsSpendFreePoints) {
  start(smallScenery());
  auto ana = enter("ana", "Ana");
  struct Case {
    Bytes Add;
    bool Taken;
  };
  // The cases run in order on one character. The 7 is within the 10 free points and fails on the
  // maximum alone. Taking {6, 3} spends 9 and leaves 1. The last asks for 2, and since 3 + 2 = 5
  // is under the maximum, it fails on points alone.
  const Case cases[] = {{{7, 0}, false},  // past the maximum of 6
                        {{1}, false},     // not one value per skill
                        {{6, 3}, true},
                        {{0, 2}, false}};  // one point left
  for (const Case& c : cases) {
    ASSERT_TRUE(ana->Send({AssignSkills{.Add = c.Add}}));
    const std::vector<Message> answer = pending(*ana);
    ASSERT_EQ(answer.size(), c.Taken ? 1u : 0u);
    if (!c.Taken) continue;
    EXPECT_EQ(answer[0].As<Skills>()->Values, (Bytes{6, 3}));
    EXPECT_EQ(answer[0].As<Skills>()->Points, 1);
  }
}

// Each kind opens by word and by number; a press refreshes it, closing it by hand ends it. None
// carries a close button of its own: the client adds one under the server's buttons.
TEST_F(WorldTest, EveryKindOfServerWindow) {
  start(smallScenery());
  auto ana = enter("ana", "Ana");
  // The words stand in the order of the kind numbers, so kind 1 is at index 0.
  const char* kinds[] = {"craft", "trade", "guild", "forum", "stats", "gm", "text"};
  for (uint8_t kind = 1; kind <= 7; ++kind) {
    const std::string word = kinds[kind - 1];
    ASSERT_TRUE(ana->Send({Command{.Text = "ventana " + word}}));
    const Window opened = next<Window>(*ana);
    EXPECT_EQ(opened.Kind, kind) << word;
    EXPECT_FALSE(opened.Title.empty());
    EXPECT_EQ(std::ranges::count(opened.Buttons, std::string("Cerrar")), 0) << word;
    ASSERT_TRUE(ana->Send({Command{.Text = "ventana " + std::to_string(kind)}}));
    EXPECT_EQ(next<Window>(*ana).Title, opened.Title);
    if (!opened.Buttons.empty()) {
      // A press on an open window sends it again with one more line. Kinds without buttons have
      // nothing to press and skip this.
      ASSERT_TRUE(ana->Send({WindowAction{.Kind = kind, .Button = 0, .Row = 20, .Values = {"3"}}}));
      const Window again = next<Window>(*ana);
      EXPECT_EQ(again.Title, opened.Title);
      EXPECT_EQ(again.Lines.size(), opened.Lines.size() + 1);
    }
    // The next kind in the ring, with 7 going round to 1, so it is never the one that is open and
    // the press is ignored.
    ASSERT_TRUE(ana->Send({WindowAction{.Kind = uint8_t(kind % 7 + 1), .Button = 0}}));  // another kind
    ASSERT_TRUE(ana->Send({WindowAction{.Kind = kind, .Button = kNoButton}}));
    // No check follows at once. An answer to any of these three would turn up as the next round's
    // first Window, with the wrong kind, or break the silence checked after the loop.
    ASSERT_TRUE(ana->Send({WindowAction{.Kind = kind, .Button = 0}}));  // closed: no answer
  }
  ASSERT_TRUE(
      ana->Send({Command{.Text = "ventana"}, Command{.Text = "ventana nada"}, Command{.Text = "meditar"}}));
  EXPECT_TRUE(quiet(*ana));
  // Two commands for each of the 7 kinds and the three above make 17. Those that got no answer are
  // recorded all the same.
  EXPECT_EQ(server_->ReceivedOf<Command>().size(), 17u);
}

// The sample base gives the stand-in a merchant, a banker, prey near the start, something of
// each worn kind on the ground, and a text for every notice it sends.
TEST(SampleWorld, LoadsAsTheStandinsMapWithTextsForEveryNotice) {
  const files::Path& dir = SampleBaseFolder();
  // The second argument picks the map to start on; asking for map 9, further down, fails.
  auto world = LoadBaseWorld(dir, 1);
  ASSERT_TRUE(world) << world.error().Text();
  EXPECT_EQ(world->Start.Name, "Ferrow");
  EXPECT_EQ(world->Start.X, 58);
  EXPECT_EQ(world->Schema.Inventory, 20);
  EXPECT_FALSE(world->Schema.Skills.empty());
  int merchants = 0, bankers = 0, prey = 0;
  for (const PlacedCreature& placed : world->Scenery.Standing) {
    const CreatureKind* kind = world->Scenery.Creature(placed.Kind);
    // Each creature placed must have a kind in the table. This stops the test here, since the
    // pointer is read next.
    ASSERT_NE(kind, nullptr);
    // Each condition adds 0 or 1. A merchant with nothing to sell does not count, nor does a
    // wanderer that cannot be hit.
    merchants += kind->Trade == Trade::kMerchant && !kind->Goods.empty();
    bankers += kind->Trade == Trade::kBanker;
    prey += kind->Wanders && kind->Health > 0;
  }
  EXPECT_EQ(merchants, 1);
  EXPECT_EQ(bankers, 1);
  EXPECT_EQ(prey, 2);
  std::vector<Wear> worn;
  for (const PlacedItem& item : world->Scenery.Lying) worn.push_back(world->Scenery.Item(item.Item)->Slot);
  EXPECT_EQ(worn, (std::vector<Wear>{Wear::kWeapon, Wear::kShield, Wear::kHelmet}));
  EXPECT_FALSE(LoadBaseWorld(dir, 9));

  // The other maps behind the start's exits, the spells that strike or heal, blows and loot.
  std::vector<uint16_t> ways;
  for (const Way& way : world->Scenery.Exits) ways.push_back(way.Map);
  EXPECT_EQ(ways, (std::vector<uint16_t>{2, 3}));
  ASSERT_EQ(world->Elsewhere.size(), 2u);
  for (const Place& place : world->Elsewhere) {
    EXPECT_FALSE(place.Map.Name.empty());
    // The other maps each have a single way out, which leads back to map 1, so no trip ends in a
    // dead end.
    ASSERT_EQ(place.Scenery.Exits.size(), 1u) << place.Map.Map;
    EXPECT_EQ(place.Scenery.Exits[0].Map, 1);
    EXPECT_GT(place.Scenery.Side, 0);
  }
  std::vector<std::string> spells;
  for (const SpellKind& spell : world->Scenery.Spells)
    spells.push_back(spell.Name + (spell.Heals ? "+" : "-"));
  EXPECT_EQ(spells, (std::vector<std::string>{"Dardo mágico-", "Curar heridas+", "Bola de fuego-"}));
  const CreatureKind* crab = nullptr;
  // The pointer leads into the loaded world's own list, so that list must stay unchanged while
  // crab is in use.
  for (const CreatureKind& kind : world->Scenery.Creatures)
    if (kind.Name == "Cangrejo") crab = &kind;
  ASSERT_NE(crab, nullptr);
  EXPECT_EQ(crab->HitMost, 2);
  ASSERT_EQ(crab->Drops.size(), 1u);
  EXPECT_EQ(crab->Drops[0].Item, 16);
  EXPECT_EQ(crab->Drops[0].Chance, 30);

  // What content connections hand out: shared files only, under the stack's name and hash.
  auto served = ServedContent(dir);
  ASSERT_TRUE(served) << served.error().Text();
  EXPECT_EQ(served->Base, "ferrow@1.0.0");
  EXPECT_EQ(served->Hash.size(), 64u);
  bool anim = false;
  for (const ContentFile& file : served->Files) {
    // Files under server/ must stay out of what clients are given.
    EXPECT_FALSE(file.Path.starts_with("server/")) << file.Path;
    // It is not enough that the file is listed; it must have contents as well.
    anim = anim || (file.Path == "shared/anim.json" && !file.Bytes.empty());
  }
  EXPECT_TRUE(anim);

  auto texts = texts::LoadTexts(dir, "es");
  ASSERT_TRUE(texts) << texts.error().Text();
  for (const std::string_view key : kNoticeKeys) {
    const auto found = texts->Notices.find(std::string(key));
    ASSERT_NE(found, texts->Notices.end()) << key;
    EXPECT_FALSE(found->second.Text.empty()) << key;
  }
  // Besides the server's notices, only the one the client writes itself.
  EXPECT_TRUE(texts->Notices.contains("combat_mode_needed"));
  // With every key found above, equal counts mean that no text is left without a notice. A new
  // notice key needs its text, and a text without a key fails here.
  EXPECT_EQ(texts->Notices.size(), std::size(kNoticeKeys) + 1);
}

TEST_F(WorldTest, AGameMasterSpectatesOthersInTurnAndStops) {
  // Adds a third account to the two-map setup, with a space in the character's name for the
  // command that has to spell it.
  start(smallScenery(), [](Options& o) {
    withSecondMap(o);  // bo is the game master
    o.Accounts["cy"] = {"Cy Do"};
  });
  auto ana = enter("ana", "Ana");
  auto bo = enter("bo", "Bo");
  auto cy = enter("cy", "Cy Do");
  // Both arrivals are read off so that the silence checked next is not broken by them.
  EXPECT_EQ(next<Spawn>(*ana).Name, "Bo");
  EXPECT_EQ(next<Spawn>(*ana).Name, "Cy Do");
  ASSERT_TRUE(ana->Send({Command{.Text = "espectar"}}));
  ASSERT_TRUE(quiet(*ana)) << "only a game master spectates";

  ASSERT_TRUE(bo->Send({Command{.Text = "espectar"}}));
  // Without a name the watch begins with the first other player. After Watch come a deed and the
  // followed player's bank, here "0".
  const Watch first = skipUntil<Watch>(*bo);
  EXPECT_TRUE(first.On);
  EXPECT_EQ(first.Name, "Ana");
  EXPECT_EQ(first.About, "nivel 1");
  EXPECT_FALSE(next<Deed>(*bo).Text.empty());
  const Ext bank = next<Ext>(*bo);
  EXPECT_EQ(bank.Name, kWatchBankExt);
  EXPECT_EQ(bank.Payload, "0");

  struct Step {
    std::string_view command, name;
  };
  // Each step starts from where the last one ended. The ring is Ana and Cy Do, without Bo himself:
  // + goes from Ana to Cy Do, + again comes round to Ana, and - goes back round to Cy Do. In a
  // name, + stands for a space.
  for (const Step s : {Step{"espectar +", "Cy Do"}, Step{"espectar +", "Ana"}, Step{"espectar -", "Cy Do"},
                       Step{"espectar Ana", "Ana"}, Step{"espectar Cy+Do", "Cy Do"}}) {
    ASSERT_TRUE(bo->Send({Command{.Text = std::string(s.command)}}));
    EXPECT_EQ(skipUntil<Watch>(*bo).Name, s.name) << s.command;
  }
  ASSERT_TRUE(bo->Send({Command{.Text = "espectar Nadie"}}));
  ASSERT_TRUE(bo->Send({Command{.Text = "noespectar"}}));
  EXPECT_FALSE(skipUntil<Watch>(*bo).On) << "an unknown name changes nothing; noespectar ends it";
  // Bo's restored view has to be read off before his silence can be checked. The second noespectar
  // finds no watch to end and gets no answer.
  skipUntil<Inventory>(*bo);  // the own view again
  ASSERT_TRUE(bo->Send({Command{.Text = "noespectar"}}));
  EXPECT_TRUE(quiet(*bo));
  (void)cy;
}

// While spectating, the game master's client is told it plays the followed character and sees
// what that one sees, on whichever map it walks; stopping brings back its own view.
TEST_F(WorldTest, ASpectatorSeesTheWorldOfTheFollowedPlayer) {
  start(smallScenery(), withSecondMap);  // bo is the game master
  auto ana = enter("ana", "Ana");
  auto bo = enter("bo", "Bo");
  ASSERT_TRUE(ana->Send({Move{.Heading = 3}}));  // to 50, 51
  EXPECT_EQ(skipUntil<CharacterMove>(*bo).Y, 51);

  ASSERT_TRUE(bo->Send({Command{.Text = "espectar Ana"}}));
  // The view is built up as if Bo were entering as Ana: her ID, her map and present tile rather
  // than the start, then her own character ahead of the rest.
  EXPECT_EQ(skipUntil<EnterWorld>(*bo).ID, kFirstPlayer);
  const ChangeMap seen = next<ChangeMap>(*bo);
  EXPECT_EQ(std::tuple(seen.Map, seen.X, seen.Y), std::tuple(uint16_t(1), uint16_t(50), uint16_t(51)));
  const Spawn self = next<Spawn>(*bo);
  EXPECT_EQ(self.ID, kFirstPlayer);
  EXPECT_EQ(self.Name, "Ana");
  EXPECT_EQ(skipUntil<Watch>(*bo).Name, "Ana");

  ASSERT_TRUE(ana->Send({Move{.Heading = 2}}));  // to 51, 51, beside Bo's own tile
  const CharacterMove walked = skipUntil<CharacterMove>(*bo);
  EXPECT_EQ(std::tuple(walked.ID, walked.X), std::tuple(kFirstPlayer, uint16_t(51)));
  // North from 51, 51 is the exit, which leads to 10, 10 on the second map. Bo is sent the change
  // of map as Ana sees it, while his own character stays on the first.
  ASSERT_TRUE(ana->Send({Move{.Heading = 1}}));  // onto the exit at 51, 50, to the second map
  const ChangeMap there = skipUntil<ChangeMap>(*bo);
  EXPECT_EQ(std::tuple(there.Map, there.X, there.Y), std::tuple(uint16_t(2), uint16_t(10), uint16_t(10)));
  EXPECT_EQ(next<Spawn>(*bo).ID, kFirstPlayer);
  ASSERT_TRUE(ana->Send({Move{.Heading = 2}}));
  EXPECT_EQ(skipUntil<CharacterMove>(*bo).X, 11) << "the spectator follows onto a map it does not stand on";

  ASSERT_TRUE(bo->Send({Command{.Text = "noespectar"}}));
  // Read with next, not skipUntil, because the order is what is being tested: the client must know
  // the watch is over before it is told who it plays.
  EXPECT_FALSE(next<Watch>(*bo).On) << "the watch ends before the own view comes back";
  // Bo entered second, so his ID is the one after Ana's, and his tile is the start he never left.
  EXPECT_EQ(next<EnterWorld>(*bo).ID, kFirstPlayer + 1);
  const ChangeMap own = next<ChangeMap>(*bo);
  EXPECT_EQ(std::tuple(own.Map, own.X, own.Y), std::tuple(uint16_t(1), uint16_t(50), uint16_t(50)));
  EXPECT_EQ(next<Spawn>(*bo).Name, "Bo");

  ASSERT_TRUE(bo->Send({Command{.Text = "espectar Ana"}}));
  EXPECT_EQ(skipUntil<Watch>(*bo).Name, "Ana");
  // The watch ends without a command from Bo, and his own view comes back just as it does after
  // noespectar.
  ana->Close();
  EXPECT_FALSE(skipUntil<Watch>(*bo).On) << "the followed player left";
  EXPECT_EQ(next<EnterWorld>(*bo).ID, kFirstPlayer + 1);
}

}  // namespace
}  // namespace tarvik::standin
