// Two clients play the sample world against the stand-in over real TLS, each through the
// client's own link and game state, and the game state is checked after every exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <variant>

#include "foundation/clock/test_time.h"
#include "foundation/files/test_folder.h"
#include "game/clientcore/chat.h"
#include "game/clientcore/game.h"
#include "game/clientcore/link.h"
#include "game/clientcore/skill_draft.h"
#include "model/content/shared.h"
#include "model/texts/texts.h"
#include "sample/standin/base_testing.h"
#include "sample/standin/scenery.h"
#include "sample/standin/standin.h"
#include "wire/identity/identity.h"
#include "wire/transport/dial.h"

namespace tarvik::standin {
namespace {

using namespace protocol;
using namespace std::chrono_literals;
using world::Heading;

// One player: the connection and the state built from what arrives on it. After a failed join()
// either pointer may be null, which is why tests assert Game before going on.
struct Client {
  std::unique_ptr<clientcore::Link> Link;
  std::unique_ptr<clientcore::Game> Game;
  // Valid only once the player's own character is known to the game state; before that there is
  // nothing to dereference.
  const clientcore::Actor& Self() const { return *Game->Self(); }
  bool SaysLine(std::string_view text) const {
    // Looks through all the lines kept and wants an exact match. A line from an earlier step also
    // satisfies it, so a wait needs a text that has not been said yet.
    for (const auto& line : Game->Console.Lines())
      if (line.Text == text) return true;
    return false;
  }
};

// Starts a server on the sample world and prepares the content its clients share. join() yields a
// signed-in player. After that nothing moves by itself: a client takes in messages and advances
// only while until() is running with that client in its list.
class PlayTest : public files::TestFolder {
 protected:
  void SetUp() override {
    auto world = LoadBaseWorld(SampleBaseFolder(), 1);
    ASSERT_TRUE(world) << world.error().Text();
    // Kept for the whole test: the server's options are filled with copies, and the tests take
    // expected tiles, names and prices from this one.
    world_ = *world;
    auto shared = content::LoadShared(SampleBaseFolder());
    ASSERT_TRUE(shared) << shared.error().Text();
    // The maps, animations and texts are held as shared constants, so each Game built from
    // content_ can use the same ones.
    for (auto& [number, grid] : shared->Content.Maps)
      content_.Maps[number] = std::make_shared<const grid::Grid>(std::move(grid));
    content_.Anim = std::make_shared<const content::Anim>(std::move(shared->Content.Animations));
    auto texts = texts::LoadTexts(SampleBaseFolder(), "es");
    ASSERT_TRUE(texts) << texts.error().Text();
    content_.Texts = std::make_shared<const texts::Texts>(std::move(*texts));

    Options options;
    options.Folder = root() / "server";
    options.Issuer = issuer_.Public;
    options.ServerID = "ferrow";
    options.Schema = world_.Schema;
    options.Start = world_.Start;
    options.Scenery = world_.Scenery;
    // These are agreed words rather than values computed from the files; join() must greet with
    // the same pair.
    options.Content = {.Base = "ferrow", .Hash = "sample"};
    // Each account owns one character, and join() has to name a matching pair, such as "ana" with
    // "Ana".
    options.Accounts = {{"ana", {"Ana"}}, {"borin", {"Borin"}}};
    auto server = Server::Start(std::move(options), wall_);
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);
  }

  // Dials, greets, signs in and enters as the account's character.
  Client join(std::string_view account, std::string_view character) {
    Client c;
    auto conn = transport::Dial(server_->Address(), transport::PinFile{.Path = root() / "pins"});
    EXPECT_TRUE(conn) << conn.error().Text();
    // A function that returns a value cannot use ASSERT, so each failure is recorded and the
    // client is returned half-built.
    if (!conn) return c;
    auto link = clientcore::Link::Greet(std::move(*conn), {.Base = "ferrow", .Hash = "sample"});
    EXPECT_TRUE(link) << link.error().Text();
    if (!link) return c;
    c.Link = std::move(*link);
    EXPECT_TRUE(c.Link->Proven(c.Link->Fingerprint()));
    // The issue time is read from the clock the server was given, so the ticket's times and the
    // server's idea of now cannot drift apart.
    const auto issued =
        std::chrono::system_clock::time_point(std::chrono::nanoseconds(wall_.Now().UnixNanos));
    // The ticket is signed with the private half of the key whose public half the server got as
    // Issuer. It is also bound to the server's ID and key fingerprint, so both must match those of
    // server_.
    auto ticket =
        identity::Issue(issuer_.Private, account, "Nombre", "ferrow", server_->KeyFingerprint(), issued);
    auto signedIn = c.Link->Authenticate(*ticket);
    EXPECT_TRUE(signedIn) << signedIn.error().Text();
    c.Game = std::make_unique<clientcore::Game>(content_);
    // The schema and pace from Welcome are applied before Enter, which is handed the same game to
    // fill.
    c.Game->Use(c.Link->Welcome().Schema);
    c.Game->UsePace(c.Link->Welcome().Pace);
    auto entered = c.Link->Enter(Login{.Name = std::string(character)}, *c.Game);
    EXPECT_TRUE(entered) << entered.error().Text();
    return c;
  }

  // Drains and ticks every client until `done` holds; false after five seconds (the build's test limit).
  bool until(std::initializer_list<Client*> clients, const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + clock::TestLimit(5s);
    while (std::chrono::steady_clock::now() < limit) {
      // Clients that are not listed stand still. To see something through Borin's eyes, Borin has
      // to be in the list, even when Ana caused it.
      for (Client* c : clients) {
        c->Link->Drain(*c->Game);
        c->Game->Tick();
      }
      // Checked after the round, so the condition sees what has just arrived, and it is checked at
      // least once.
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }

  // One predicted step, sent, then walked to its end.
  void walk(Client& c, Heading heading) {
    // A new step must wait until the last one has been walked out and no correction from the
    // server is holding the character.
    ASSERT_TRUE(until({&c}, [&] { return !c.Self().Mover.Moving() && c.Game->Hold == 0; }));
    auto move = c.Game->Walk(heading);
    // Walk may also answer with nothing or with a Turn, as it does towards an occupied tile. Here
    // only a real step will do.
    ASSERT_TRUE(move && move->Is<Move>())
        << "no step " << int(heading) << " from " << c.Self().Mover.X << "," << c.Self().Mover.Y;
    ASSERT_TRUE(c.Link->Send(*move));
    // This waits for the client's own prediction to finish and not for the server, which stays
    // silent about steps it accepts.
    ASSERT_TRUE(until({&c}, [&] { return !c.Self().Mover.Moving(); }));
  }

  bool at(const Client& c, int64_t x, int64_t y) const {
    return c.Self().Mover.X == x && c.Self().Mover.Y == y;
  }

  // The actor on a tile, or 0.
  static uint32_t actorAt(const Client& c, int64_t x, int64_t y) {
    // The player's own character is left out, so a tile the player stands on can still be asked
    // about.
    for (const auto& [id, actor] : c.Game->Actors.All())
      if (actor.Mover.X == x && actor.Mover.Y == y && id != c.Game->SelfID()) return id;
    return 0;
  }

  // A failed ASSERT in here leaves only this helper; the test itself carries on to its next line.
  void send(Client& c, MessageRef message) { ASSERT_TRUE(c.Link->Send(message)); }

  // Gives the first slot with that name, or null. The pointer leads into the inventory, which
  // server messages may change, so callers look the item up again after each exchange.
  const ItemSlot* carried(const Client& c, std::string_view name) const {
    for (const ItemSlot& slot : c.Game->Inventory)
      if (slot.Name == name) return &slot;
    return nullptr;
  }

  // Begins at the real time and then moves only when a test moves it.
  clock::ManualWall wall_{
      clock::WallTime{.UnixNanos = int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count())}};
  crypto::KeyPair issuer_ = *crypto::GenerateKeyPair();
  BaseWorld world_;
  clientcore::GameContent content_;
  // Declared last so that it is destroyed first, while the clock passed to it still exists.
  std::unique_ptr<Server> server_;
};

// One long visit in which each stage builds on the one before: Ana's tile, her gold and what she
// carries are carried forward. Gold, for instance, goes from 500 to 503 after the fight and then
// down by two potions. Moving or removing a stage changes what later ones must expect.
TEST_F(PlayTest, JoinWalkTalkFightPickUpWearTradeBankAndWindows) {
  Client ana = join("ana", "Ana");
  ASSERT_TRUE(ana.Game);
  // Entering: the map, everyone on it, the ground, the purse and the welcome.
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Ready() && ana.SaysLine("Bienvenido a Ferrow, Ana."); }));
  EXPECT_EQ(ana.Game->MapID, 1);
  EXPECT_EQ(ana.Game->MapName, "Ferrow");
  EXPECT_TRUE(at(ana, 58, 45));
  // Ana herself plus the creatures placed on the map; Borin has not joined yet.
  EXPECT_EQ(ana.Game->Actors.All().size(), 1 + world_.Scenery.Standing.size());
  EXPECT_EQ(ana.Game->Ground.size(), world_.Scenery.Lying.size());
  EXPECT_EQ(ana.Game->Stats.Gold, 500);
  EXPECT_EQ(ana.Game->Inventory.size(), world_.Schema.Inventory);

  // Free skill points drafted in the client and assigned by the server.
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Skills.Points == world_.Schema.SkillPoints; }));
  // Makes sure that index 1, used below, exists.
  ASSERT_GE(ana.Game->Skills.Values.size(), 2u);
  clientcore::SkillDraft draft;
  draft.Change(*ana.Game, 1, 3);
  auto assign = draft.Command();
  ASSERT_TRUE(assign && assign->Is<AssignSkills>());
  send(ana, *assign);
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Skills.Values[1] == 3; }));
  EXPECT_EQ(ana.Game->Skills.Points, world_.Schema.SkillPoints - 3);

  Client borin = join("borin", "Borin");
  ASSERT_TRUE(borin.Game);
  const uint32_t anaID = ana.Game->SelfID(), borinID = borin.Game->SelfID();
  ASSERT_TRUE(until({&ana, &borin}, [&] { return ana.Game->Actors.Find(borinID) && borin.Game->Ready(); }));
  ASSERT_NE(borin.Game->Actors.Find(anaID), nullptr);

  // Walking: predicted, never echoed; Borin sees Ana arrive on the tile east.
  walk(ana, Heading::East);
  EXPECT_TRUE(at(ana, 59, 45));
  ASSERT_TRUE(until({&borin}, [&] { return borin.Game->Actors.Find(anaID)->Mover.X == 59; }));
  ASSERT_TRUE(server_->WaitFor<Move>(1));

  // A step the client did not predict (into Borin) is refused and put back with Position.
  const uint32_t before = uint32_t(server_->ReceivedOf<Move>().size());
  // Sent past Game::Walk, which would not have offered this step. The client has therefore
  // predicted nothing.
  send(ana, Move{.Heading = uint8_t(Heading::West)});
  ASSERT_TRUE(server_->WaitFor<Move>(before + 1));
  // The tile does not change, so the hold that Position brings is the sign that the correction has
  // arrived. The heading does change, to west.
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Hold > 0; }));
  EXPECT_TRUE(at(ana, 59, 45));
  EXPECT_EQ(ana.Self().Mover.Heading, Heading::West);

  // Talking: both consoles, and a bubble over the speaker for the other.
  auto say = clientcore::ParseChat("hola, Borin");
  ASSERT_TRUE(say);
  send(ana, *say);
  ASSERT_TRUE(until({&ana, &borin},
                    [&] { return ana.SaysLine("Ana: hola, Borin") && borin.SaysLine("Ana: hola, Borin"); }));
  EXPECT_EQ(borin.Game->Actors.Find(anaID)->Bubble, "hola, Borin");

  // Fighting the creature east of Ana until it dies, with experience and gold.
  const uint32_t prey = actorAt(ana, 60, 45);
  ASSERT_NE(prey, 0u);
  const std::string preyName = ana.Game->Actors.Find(prey)->Name;
  auto look = ana.Game->ClickTile({60, 45});
  ASSERT_TRUE(look && look->Is<Click>());
  send(ana, *look);
  ASSERT_TRUE(until({&ana}, [&] { return ana.SaysLine("Ves a " + preyName + ", ileso."); }));
  // Facing the creature, once the correction's hold is over: a turn, not a step.
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Hold == 0 && ana.Game->TurnHold == 0; }));
  auto turn = ana.Game->Walk(Heading::East);
  ASSERT_TRUE(turn && turn->Is<Turn>());
  send(ana, *turn);
  send(ana, ana.Game->ToggleCombat());
  // At most twelve blows, and the loop ends as soon as the creature is gone. Each round looks it
  // up again, because the blow may have removed it.
  for (int blow = 0; blow < 12 && ana.Game->Actors.Find(prey); ++blow) {
    auto attack = ana.Game->Attack();
    ASSERT_TRUE(attack && attack->Is<Attack>());
    // Each blow is expected to add a console line, so a growing count shows that the server has
    // answered. Sending the next attack earlier would blur which answer belongs to which blow.
    const size_t lines = ana.Game->Console.Logged();
    send(ana, *attack);
    ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Console.Logged() > lines; }));
    if (const clientcore::Actor* hurt = ana.Game->Actors.Find(prey)) {
      EXPECT_FALSE(hurt->Hits.empty());
    }
  }
  ASSERT_TRUE(
      until({&ana, &borin}, [&] { return !ana.Game->Actors.Find(prey) && !borin.Game->Actors.Find(prey); }));
  ASSERT_TRUE(until({&ana}, [&] {
    // The lines and the experience figure are awaited together, since one may arrive before the
    // other.
    return ana.SaysLine("Has matado a " + preyName + ".") &&
           ana.SaysLine("Has ganado 10 puntos de experiencia.") && ana.Game->Stats.Exp == 10;
  }));
  EXPECT_EQ(ana.Game->Stats.Gold, 503);
  // Its death was heard where it stood (among the footsteps of the walk).
  const auto placed = std::ranges::find_if(world_.Scenery.Standing,
                                           [](const PlacedCreature& p) { return p.X == 60 && p.Y == 45; });
  ASSERT_NE(placed, world_.Scenery.Standing.end());
  const CreatureKind& slain = *world_.Scenery.Creature(placed->Kind);
  // Without a death sound of its own, the search below would prove nothing.
  ASSERT_NE(slain.Die, 0);
  bool died = false;
  for (const clientcore::Heard& sound : ana.Game->TakeHeard())
    died = died || (sound.ID == slain.Die && sound.Placed && sound.Spot.X == 60 && sound.Spot.Y == 45);
  EXPECT_TRUE(died);

  // Picking up the weapon lying two tiles south of the start (where Borin stands).
  const PlacedItem weapon = world_.Scenery.Lying.front();
  const ItemKind& weaponKind = *world_.Scenery.Item(weapon.Item);
  // Goes round Borin: (59, 45), (59, 46), (58, 46), (58, 47). The direct way leads through his
  // tile.
  walk(ana, Heading::South);
  walk(ana, Heading::West);
  walk(ana, Heading::South);
  ASSERT_TRUE(at(ana, weapon.X, weapon.Y));
  ASSERT_TRUE(ana.Game->Ground.contains({weapon.X, weapon.Y}));
  send(ana, PickUp{});
  ASSERT_TRUE(until({&ana, &borin}, [&] {
    return carried(ana, weaponKind.Name) && !borin.Game->Ground.contains({weapon.X, weapon.Y});
  }));
  EXPECT_FALSE(ana.Game->Ground.contains({weapon.X, weapon.Y}));
  ASSERT_TRUE(until({&ana}, [&] { return ana.SaysLine("Has recogido " + weaponKind.Name + "."); }));

  // Wearing it changes Ana's look for Borin too.
  ana.Game->Selected = carried(ana, weaponKind.Name)->Slot;
  auto equip = ana.Game->EquipSelected();
  ASSERT_TRUE(equip && equip->Is<Equip>());
  send(ana, *equip);
  ASSERT_TRUE(until({&ana, &borin}, [&] {
    return carried(ana, weaponKind.Name)->Equipped && ana.Self().Look.Weapon == weaponKind.Anim &&
           borin.Game->Actors.Find(anaID)->Look.Weapon == weaponKind.Anim;
  }));
  // If the weapon had no look of its own, the comparison above could hold without anything having
  // changed.
  EXPECT_NE(weaponKind.Anim, 0);

  // The merchant's shop: opened by using the merchant's tile, two potions bought.
  const auto trader = [&](Trade kind) {
    for (const PlacedCreature& placed : world_.Scenery.Standing)
      if (world_.Scenery.Creature(placed.Kind)->Trade == kind) return placed;
    // A default creature if the map has no such trader; the wait for the shop then fails the test.
    return PlacedCreature{};
  };
  const PlacedCreature merchant = trader(Trade::kMerchant);
  send(ana, Action{.X = merchant.X, .Y = merchant.Y});
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Shop && !ana.Game->Shop->Slots.empty(); }));
  EXPECT_EQ(ana.Game->Shop->Kind, kMerchantShop);
  // A copy, because the shop's list is replaced later by the bank's while the name and price are
  // still needed.
  const ShopSlot goods = ana.Game->Shop->Slots.front();
  auto buy = ana.Game->Take(goods.Slot, 2);
  ASSERT_TRUE(buy && buy->Is<Buy>());
  send(ana, *buy);
  ASSERT_TRUE(
      until({&ana}, [&] { return carried(ana, goods.Name) && carried(ana, goods.Name)->Amount == 2; }));
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Stats.Gold == 503 - 2 * goods.Price; }));
  ASSERT_TRUE(until({&ana}, [&] { return ana.SaysLine("Has comprado 2 de " + goods.Name + "."); }));

  // The bank: one potion deposited shows in the bank's list.
  const PlacedCreature banker = trader(Trade::kBanker);
  send(ana, Action{.X = banker.X, .Y = banker.Y});
  // The merchant's shop is still open at this point, so an open shop alone would satisfy the wait
  // at once. The kind has to be checked too.
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Shop && ana.Game->Shop->Kind == kBankShop; }));
  EXPECT_TRUE(ana.Game->Shop->Slots.empty());
  ana.Game->Selected = carried(ana, goods.Name)->Slot;
  // The same Give and Take serve both windows: with the bank open they produce Deposit and
  // Withdraw, with the merchant's shop open Take produced Buy.
  auto deposit = ana.Game->Give(1);
  ASSERT_TRUE(deposit && deposit->Is<Deposit>());
  send(ana, *deposit);
  ASSERT_TRUE(until({&ana}, [&] { return !ana.Game->Shop->Slots.empty(); }));
  EXPECT_EQ(ana.Game->Shop->Slots.front().Name, goods.Name);
  EXPECT_EQ(ana.Game->Shop->Slots.front().Amount, 1);
  EXPECT_EQ(carried(ana, goods.Name)->Amount, 1);
  // Five are asked for and one is kept. The server hands over what there is: the list empties and
  // the carried amount returns from 1 to 2.
  auto withdraw = ana.Game->Take(ana.Game->Shop->Slots.front().Slot, 5);  // more than kept
  ASSERT_TRUE(withdraw && withdraw->Is<Withdraw>());
  send(ana, *withdraw);
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Shop->Slots.empty(); }));
  ASSERT_TRUE(until({&ana}, [&] { return carried(ana, goods.Name)->Amount == 2; }));
  send(ana, CloseShop{});
  ASSERT_TRUE(until({&ana}, [&] { return !ana.Game->Shop; }));

  // A crafting window asked for by a typed command: a press refreshes it and the chosen row
  // and the typed amount survive; its last button has the server close it.
  auto typed = clientcore::ParseInput("/ventana craft");
  ASSERT_TRUE(typed && std::holds_alternative<Command>(*typed));
  send(ana, std::get<Command>(*typed));
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Dialog.Open() != nullptr; }));
  clientcore::OpenWindow& craft = *ana.Game->Dialog.Open();
  EXPECT_EQ(craft.Kind, 1);
  EXPECT_EQ(craft.Title, "Herrería");
  ASSERT_EQ(craft.Rows.size(), 3u);
  ASSERT_EQ(craft.Values.size(), 1u);
  // Chosen is a position and not the row's own number: position 1 is the second row, which the
  // server names as row 20 in its answer.
  craft.Chosen = 1;
  craft.Values[0] = "3";
  // Noted before the press, since the refresh changes the window. Afterwards the window is fetched
  // again through Open() and the old reference is not used.
  const size_t lines = craft.Lines.size();
  auto press = ana.Game->Press(0);
  ASSERT_TRUE(press && press->Is<WindowAction>());
  send(ana, *press);
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Dialog.Open()->Lines.size() == lines + 1; }));
  EXPECT_EQ(ana.Game->Dialog.Open()->Chosen, 1);
  EXPECT_EQ(ana.Game->Dialog.Open()->Values, std::vector<std::string>{"3"});
  EXPECT_EQ(ana.Game->Dialog.Open()->Lines.back(), "Pulsaste «Aceptar» sobre la fila 20 con «3».");
  send(ana, *ana.Game->Dismiss());
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Dialog.Open() == nullptr; }));

  // Every kind opens, and closing one by hand tells the server.
  for (uint8_t kind = 1; kind <= 7; ++kind) {
    send(ana, Command{.Text = "ventana " + std::to_string(kind)});
    ASSERT_TRUE(
        until({&ana}, [&] { return ana.Game->Dialog.Open() && ana.Game->Dialog.Open()->Kind == kind; }));
    auto dismiss = ana.Game->Dismiss();
    ASSERT_TRUE(dismiss && dismiss->Is<WindowAction>());
    // The client closes the window itself, before the message is even sent; the server is only
    // told.
    EXPECT_EQ(ana.Game->Dialog.Open(), nullptr);
    send(ana, *dismiss);
  }
  // Two from the crafting window, its press and its dismissal, and one for each of the seven
  // kinds.
  ASSERT_TRUE(server_->WaitFor<WindowAction>(2 + 7));

  // A sign of the town, read by using its tile.
  ASSERT_FALSE(world_.Scenery.Signs.empty());
  const SignPost& sign = world_.Scenery.Signs.front();
  send(ana, Action{.X = sign.X, .Y = sign.Y});
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Sign.has_value(); }));
  EXPECT_EQ(ana.Game->Sign->Text, sign.Text);
  // Keeps the comparison above from passing on two empty texts.
  EXPECT_FALSE(sign.Text.empty());

  // Leaving: Borin sees Ana go.
  ana.Link->Close();
  // Only Borin is listed, because Ana's connection is closed and there is nothing left to drain.
  ASSERT_TRUE(until({&borin}, [&] { return !borin.Game->Actors.Find(anaID); }));
}

// The messages are injected at the server, not provoked by a request. The test does not wait for
// the map to be ready first, so they may arrive while the client is still entering.
TEST_F(PlayTest, RestartingAndByeReachTheGameAtAnyTime) {
  Client ana = join("ana", "Ana");
  ASSERT_TRUE(ana.Game);
  ASSERT_TRUE(server_->Inject(Restarting{.Token = {1, 2, 3}, .Window = 90, .Reason = "mantenimiento"}));
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Restarting.has_value(); }));
  EXPECT_EQ(ana.Game->Restarting->Window, 90);
  EXPECT_EQ(ana.Game->Restarting->Reason, "mantenimiento");
  ASSERT_TRUE(server_->Inject(Bye{}));
  ASSERT_TRUE(until({&ana}, [&] { return ana.Game->Over; }));
}

}  // namespace
}  // namespace tarvik::standin
