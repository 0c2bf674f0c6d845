// The world's answers to the editor's "around" and "goto": what is near a player, nearest first,
// and a trip beside a creature, alive or where its map places it.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "foundation/json/json.h"
#include "sample/standin/studio.h"
#include "sample/standin/world.h"

namespace tarvik::standin {
namespace {

class Nobody final : public World::Peer {
 public:
  // Messages are dropped: these tests read the world's own answers, not what a client is sent.
  void Deliver(std::span<const protocol::MessageRef>) override {}
};

// A slime beside the start, a post farther off, a merchant out of reach and bread on the ground;
// a wolf stands only on the second map, and the bear's kind stands nowhere.
World world() {
  Scenery s;
  s.Items = {{.Number = 3, .Name = "Pan"}};
  s.Creatures = {{.Number = 1, .Name = "Babosa"},
                 {.Number = 2, .Name = "Poste"},
                 {.Number = 3, .Name = "Marta"},
                 {.Number = 4, .Name = "Lobo"},
                 {.Number = 5, .Name = "Oso"}};
  // From the start at 50, 50 these lie 1, max(3, 3) = 3 and 20 tiles away; the bread below lies 2
  // away.
  s.Standing = {{.Kind = 1, .X = 51, .Y = 50}, {.Kind = 2, .X = 47, .Y = 53}, {.Kind = 3, .X = 70, .Y = 50}};
  s.Lying = {{.Item = 3, .Amount = 4, .X = 50, .Y = 48}};
  Scenery woods;
  woods.Standing = {{.Kind = 4, .X = 20, .Y = 20}};
  return World(protocol::ChangeMap{.Map = 1, .X = 50, .Y = 50}, {}, std::move(s), 1,
               {{.Map = {.Map = 2, .X = 10, .Y = 10}, .Scenery = std::move(woods)}});
}

TEST(WorldNear, AroundListsWhatIsWithinReachNearestFirst) {
  World w = world();
  Nobody peer;
  w.Join(7, "Ana", peer, true);
  w.Join(8, "Bo", peer);
  // At 53, 52 Bo is max(3, 2) = 3 away, a tie with the post. Creatures are gathered before
  // players, so the post is listed first.
  ASSERT_TRUE(w.Teleport(8, 1, 53, 52));
  std::vector<std::string> seen;
  for (const World::Near& n : w.Around(7, kNearReach, 8))
    seen.push_back(n.Kind + " " + n.Name + " " + std::to_string(n.Dist) + " " + std::to_string(n.Amount));
  EXPECT_EQ(seen,
            (std::vector<std::string>{"npc Babosa 1 0", "item Pan 2 4", "npc Poste 3 0", "player Bo 3 0"}));
  EXPECT_EQ(w.Around(7, kNearReach, 2).size(), 2u);
  // No player 99 has joined, so there is no tile to measure from.
  EXPECT_TRUE(w.Around(99, kNearReach, 8).empty());
}

TEST(WorldNear, GoingToACreatureStandsBesideTheNearestOrWhereItsMapPlacesIt) {
  World w = world();
  Nobody peer;
  w.Join(7, "Ana", peer, true);
  ASSERT_TRUE(w.ToCreature(7, 2));
  World::Standing at = w.Where(7);
  // The post stands at 47, 53, and the first neighbour tried is the one to the south.
  EXPECT_EQ(std::tuple(at.Map, at.X, at.Y), std::tuple(1, 47, 54));
  ASSERT_TRUE(w.ToCreature(7, 4));  // the wolf lives on the second map
  at = w.Where(7);
  EXPECT_EQ(std::tuple(at.Map, at.X, at.Y), std::tuple(2, 20, 21));
  // No creature 5 is alive or placed on either map, so there is no spot to try and the player
  // stays where the last trip led.
  EXPECT_FALSE(w.ToCreature(7, 5));
  EXPECT_EQ(w.Where(7).Map, 2) << "a trip that has no place moves nobody";
}

TEST(WorldNear, TheEditorAnswersGotoAndAroundThroughThePresence) {
  std::vector<std::string> trips;
  // The callbacks log a trip before they answer, so refused ones are logged too. Map 9 is refused,
  // and so is every creature but 4.
  const Presence here{.Goto =
                          [&](int64_t m, int64_t x, int64_t y) {
                            trips.push_back(fmt::format("{} {} {}", m, x, y));
                            return m != 9;
                          },
                      .GotoCreature =
                          [&](int64_t n) {
                            trips.push_back(fmt::format("npc {}", n));
                            return n == 4;
                          },
                      .Around =
                          [](int64_t limit) {
                            // As many copies as the limit handed in, so the size of the reply
                            // shows which limit came through.
                            return std::vector<studio::Thing>(
                                size_t(limit), {.Kind = "npc", .Name = "Babosa", .X = 1, .Y = 2});
                          }};
  const auto answer = [&](const studio::Request& r) {
    // The outer value tells whether WorldOp takes the op at all, the inner one whether it
    // succeeded. The first star therefore needs an op that it takes, unlike the hello below.
    Result<studio::Reply> got = *WorldOp(r, &here);
    return got ? *json::Encode(*got) : got.error().Text();
  };
  EXPECT_EQ(answer({.Op = "goto", .Map = 2, .X = 5, .Y = 6}), R"({"ok":true})");
  EXPECT_EQ(answer({.Op = "goto", .Map = 9, .X = 5, .Y = 6}), "no se puede ir al mapa 9, x 5, y 6");
  EXPECT_EQ(answer({.Op = "goto", .Map = 2}), "goto: faltan mapa, x e y");
  EXPECT_EQ(answer({.Op = "goto", .Num = 4, .Kind = "npc"}), R"({"ok":true})");
  EXPECT_EQ(answer({.Op = "goto", .Num = 5, .Kind = "npc"}), "no hay ninguna criatura 5 ni dónde nace");
  // The two refused trips are in the log, but not the goto that lacked x and y: that one is turned
  // down before the callback runs.
  EXPECT_EQ(trips, (std::vector<std::string>{"2 5 6", "9 5 6", "npc 4", "npc 5"}));
  EXPECT_EQ((*WorldOp({.Op = "around", .Limit = 1}, &here))->Around.size(), 1u);
  // The text {"ok":true, fills positions 0 to 10, so the list has to follow it directly at 11.
  EXPECT_EQ(answer({.Op = "around"}).find(R"("around":[)"), 11u);
  EXPECT_FALSE(WorldOp({.Op = "hello"}, &here));
  // Without a presence the op is still taken, hence the star, but its result is an error.
  EXPECT_FALSE(*WorldOp({.Op = "around"}, nullptr));
}

}  // namespace
}  // namespace tarvik::standin
