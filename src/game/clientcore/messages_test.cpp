// Every message a server sends has its effect on the game, or is known to have none.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "game/clientcore/test_game.h"
#include "wire/protocol/registry.h"

namespace tarvik::clientcore {
namespace {

// One case of the table: a message and a condition on the game that the message must turn from
// false to true. The test enters a session, runs Prepare, checks that Effect is false, applies the
// message and checks that Effect is true.
struct Row {
  // Marks the kind as covered when the test compares the table with the registry.
  protocol::Op Op = 0;
  std::function<protocol::Message()> Make;
  // True once the message has had its effect; false on the game as entered.
  std::function<bool(const Game&)> Effect;
  // Brings the game to the state that the message needs, after the session is entered and before
  // Effect is first asked. Null when the session alone is enough.
  std::function<void(Game&)> Prepare;
};

template <class T>
Row R(const T& record, std::function<bool(const Game&)> effect,
      std::function<void(Game&)> prepare = nullptr) {
  // The opcode comes from the record's own type, so the two cannot disagree. The record is
  // captured by value because Make runs long after the temporary in the table is gone.
  return {T::kOp, [record] { return protocol::Message(record); }, std::move(effect), std::move(prepare)};
}

// Starts at X 22, so that the CharacterMove row, which goes to 23, makes a visible change.
void WithActor2(Game& g) { g.Apply(protocol::Spawn{.ID = 2, .X = 22, .Y = 20}); }
void Watching(Game& g) { g.Apply(protocol::Watch{.On = true, .Name = "ana"}); }
// Starts at X 1, so that the FarMoves row, which goes to 7, makes a visible change.
void WithFar(Game& g) { g.Apply(protocol::FarActors{.Actors = {{.ID = 9, .X = 1, .Y = 1}}}); }
// Dereferences without a check, so a row that uses it must also name WithActor2: Effect is asked
// once before the message is applied, when only Prepare can have put actor 2 there.
const Actor& Two(const Game& g) { return *g.Actors.Find(2); }

std::vector<Row> Rows() {
  using namespace protocol;
  // Rows that remove something need it there first, or their condition would hold too early:
  // Despawn prepares actor 2 and FarGone the far actor 9. Conditions on Console.Logged() are exact
  // totals, one line for Aim and three for SpellDetails, so they also rely on entering a session
  // logging nothing. The speed row gives 500 thousandths of the default pace: 2400 * 500 / 1000 =
  // 1200 per tick.
  return {
      R(EnterWorld{.ID = 2}, [](const Game& g) { return g.SelfID() == 2; }),
      R(ChangeMap{.Map = 2, .Name = "cave", .Music = 5},
        [](const Game& g) { return g.MapID == 2 && g.MapName == "cave" && g.Music == 5 && !g.Self(); }),
      R(Spawn{.ID = 2, .Name = "ana", .X = 22, .Y = 20},
        [](const Game& g) { return g.Actors.Find(2) && g.Actors.Find(2)->Name == "ana"; }),
      R(
          Despawn{.ID = 2}, [](const Game& g) { return !g.Actors.Find(2); }, WithActor2),
      R(
          CharacterMove{.ID = 2, .X = 23, .Y = 20}, [](const Game& g) { return Two(g).Mover.X == 23; },
          WithActor2),
      R(
          CharacterLook{.ID = 2, .Heading = 1, .Look = {.Body = 3}},
          [](const Game& g) {
            // Heading 1 is North. Both parts must match, so a message that changed only the look
            // or only the heading fails.
            return Two(g).Look.Body == 3 && Two(g).Mover.Heading == world::Heading::North;
          },
          WithActor2),
      R(Position{.X = 21, .Y = 22, .Heading = 2},
        [](const Game& g) { return g.Self()->Mover.Y == 22 && g.Hold == 12; }),
      R(Chat{.ID = kPlayer, .From = "me", .Text = "hola"},
        [](const Game& g) { return g.Self()->Bubble == "hola"; }),
      R(Notice{.Key = "text", .Name = "aviso"}, [](const Game& g) { return g.Console.Logged() == 1; }),
      R(Stats{.Gold = 9}, [](const Game& g) { return g.Stats.Gold == 9; }),
      R(Inventory{.Slots = {{.Slot = 1, .Item = 4}}}, [](const Game& g) { return g.Inventory[1].Item == 4; }),
      R(Ground{.Items = {{.X = 21, .Y = 21, .Graphic = 8}}},
        [](const Game& g) { return g.Ground.contains({21, 21}); }),
      R(Tiles{.Tiles = {{.X = 21, .Y = 20, .Blocked = true}}},
        [](const Game& g) { return g.Grid()->At(21, 20).Blocked; }),
      R(Sound{.ID = 5}, [](const Game& g) { return g.SoundsWaiting() == 1; }),
      R(Sign{.Text = "s"}, [](const Game& g) { return g.Sign && g.Sign->Text == "s"; }),
      R(Aim{.Kind = 1}, [](const Game& g) { return g.Aim == 1 && g.Console.Logged() == 1; }),
      R(State{.Flags = kBlind}, [](const Game& g) { return g.Is(kBlind); }),
      R(Bye{}, [](const Game& g) { return g.Over; }),
      R(Rain{.On = true, .Particle = 5}, [](const Game& g) { return g.Raining && g.Weather(); }),
      R(Effect{.ID = kPlayer, .FX = 3, .Loops = 1}, [](const Game& g) { return g.Self()->FX == 3; }),
      R(Skills{.Values = {1, 2, 3}, .Points = 4}, [](const Game& g) { return g.Skills.Points == 4; }),
      R(Creatures{.Names = {"rata"}}, [](const Game& g) { return g.Creatures.size() == 1; }),
      R(Spells{.List = {{.Slot = 2, .Name = "dardo"}}},
        [](const Game& g) { return g.SpellName(2) == "dardo"; }),
      R(SpellDetails{.Name = "dardo"}, [](const Game& g) { return g.Console.Logged() == 3; }),
      R(Shop{.Kind = 1}, [](const Game& g) { return g.Shop.has_value(); }),
      R(Window{.Kind = 3, .Title = "t"}, [](const Game& g) { return g.Dialog.Open() != nullptr; }),
      R(
          CharacterTag{.ID = 2, .Guild = "g"}, [](const Game& g) { return Two(g).Guild == "g"; }, WithActor2),
      R(Music{.ID = 6}, [](const Game& g) { return g.Music == 6; }),
      R(protocol::Watch{.On = true, .Name = "ana"}, [](const Game& g) { return g.Watching(); }),
      R(
          Deed{.Text = "cazo", .Count = 1},
          [](const Game& g) { return g.Watching() && !g.Watch.Watched()->Deeds.empty(); }, Watching),
      R(Ext{.Name = "quest", .Payload = "1"}, [](const Game& g) { return g.Watch.Ext.contains("quest"); }),
      R(
          Projectile{.From = kPlayer, .To = 2, .Graphic = 1},
          [](const Game& g) { return g.Flights.size() == 1; }, WithActor2),
      R(
          Damage{.ID = 2, .Amount = 5}, [](const Game& g) { return Two(g).Hits.size() == 1; }, WithActor2),
      R(Daylight{.Darkness = 100}, [](const Game& g) { return g.Darkness == 100; }),
      R(ScriptMessage{.Channel = "c"}, [](const Game& g) { return g.ScriptNotesWaiting() == 1; }),
      R(
          CharacterSpeed{.ID = 2, .Permille = 500},
          [](const Game& g) { return Two(g).Mover.PerTick() == 1200; }, WithActor2),
      R(
          CharacterParticle{.ID = 2, .Particle = 5},
          [](const Game& g) { return Two(g).Emissions.size() == 1; }, WithActor2),
      R(GroundParticle{.X = 21, .Y = 21, .Particle = 5},
        [](const Game& g) { return g.Particles.Ground().size() == 1; }),
      R(Zone{.Name = "plaza", .Music = 0}, [](const Game& g) { return g.MapName == "plaza"; }),
      R(Restarting{.Window = 30}, [](const Game& g) { return g.Restarting && g.Restarting->Window == 30; }),
      R(
          CharacterAttrs{.ID = 2, .Data = {1}}, [](const Game& g) { return Two(g).Attrs.size() == 1; },
          WithActor2),
      R(protocol::FarActors{.Actors = {{.ID = 9}}}, [](const Game& g) { return g.FarOrder().size() == 1; }),
      R(
          FarMoves{.Moves = {{.ID = 9, .X = 7, .Y = 7}}}, [](const Game& g) { return g.Far.Find(9)->X == 7; },
          WithFar),
      R(
          FarGone{.IDs = {9}}, [](const Game& g) { return g.FarOrder().empty(); }, WithFar),
      R(MapTiles{.Map = 1, .Tiles = {{.X = 3, .Y = 3, .Layers = {4}}}},
        [](const Game& g) { return g.Grid()->At(3, 3).Layers[0] == 4; }),
  };
}

// Kinds that belong to the connection's start or to content transfer: the game ignores them.
const std::set<protocol::Op> kIgnored{
    protocol::Welcome::kOp,   protocol::Failure::kOp,    protocol::Dice::kOp,     protocol::Pong::kOp,
    protocol::Account::kOp,   protocol::Deleted::kOp,    protocol::Manifest::kOp, protocol::Chunk::kOp,
    protocol::Artifacts::kOp, protocol::StudioReply::kOp};

// Works in two passes: first every row is played, then the registry is searched for server
// messages that have no row. A kind newly added to the registry fails the second pass until it
// gets a row or is listed in kIgnored.
TEST(Messages, EveryServerMessageHasItsEffect) {
  const std::vector<Row> rows = Rows();
  std::set<protocol::Op> covered;
  for (const Row& row : rows) {
    covered.insert(row.Op);
    // A new game for each row keeps effects from leaking between rows, so their order does not
    // matter and totals such as one logged line stay exact.
    Game game(SessionContent());
    EnterSession(game);
    if (row.Prepare) row.Prepare(game);
    const protocol::Message message = row.Make();
    // Without this check, a condition that already holds after Prepare would pass even if the
    // message did nothing.
    EXPECT_FALSE(row.Effect(game)) << message.Name() << ": already there before";
    game.Apply(message);
    EXPECT_TRUE(row.Effect(game)) << message.Name();
  }
  for (const protocol::Kind* kind : protocol::Kinds().All()) {
    // Opcodes from 128 up belong to the server, 128 included.
    if (kind->Opcode() < 128) continue;  // what the client sends
    // Being listed in kIgnored is enough here; those messages are not applied to a game.
    EXPECT_TRUE(covered.contains(kind->Opcode()) || kIgnored.contains(kind->Opcode()))
        << kind->Name() << " has no effect tested";
  }
}

}  // namespace
}  // namespace tarvik::clientcore
