/*
 * Checks the translation and merging of terrain rules on small rule sets written as JSON. One
 * made-up mapping, sample(), serves the tests that call mapRules, while the Merge tests pass in
 * sets whose numbers are used as they stand.
 */
#include "model/packs/merge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "foundation/json/json.h"

namespace tarvik::packs {
namespace {

using terreno::Span;

// Local 1..5 translate to 11..15 except 4 (no game number) and 3, which goes to 40.
GraphicMapping sample() {
  // The function alone would turn 9 into 19. That a 9 is refused in the tests therefore comes from
  // Last being 5, not from Map.
  return {5, [](int64_t n) -> std::optional<int64_t> {
            if (n == 4) return std::nullopt;
            if (n == 3) return 40;
            return 10 + n;
          }};
}

terreno::Rules rules(std::string_view text) { return terreno::Read(text).value(); }

TEST(MergeRules, SpansAreRunsOfNumbers) {
  EXPECT_EQ(Spans({}), std::vector<Span>{});
  EXPECT_EQ(Spans({5, 3, 4, 4, 9, 1}), (std::vector<Span>{{1, 1}, {3, 5}, {9, 9}}));
  // The run ends at the largest int64_t, where looking for the next number must not overflow.
  EXPECT_EQ(Spans({INT64_MAX, INT64_MAX - 1}), (std::vector<Span>{{INT64_MAX - 1, INT64_MAX}}));
}

TEST(MergeRules, TranslatesTerrainsGroundsAndNeighbours) {
  // In pasto, [0, 2] is cut to [1, 2] and joins [1, 3], [5, 3] is inverted and [4, 4] has no game
  // number. That leaves 1, 2 and 3, which become 11, 12 and 40.
  const terreno::Rules local = rules(R"({"base": "p", "terrains": [
      {"id": "pasto", "graphics": [[1, 3], [0, 2], [5, 3], [4, 4]], "seen": 3,
       "edges": [{"mask": 1, "blocks": [{"n": 2, "g1": [1, 0], "g2": [2, 3]}, {"n": 1, "g1": [1], "g2": [4]}]},
                 {"mask": 2, "blocks": [{"n": 1, "g2": [9]}]},
                 {"mask": 4, "blocks": [{"n": 1, "g1": [2], "trigger": [7]}]}]},
      {"id": "nada", "graphics": null, "edges": null}],
    "grounds": [{"group": "a", "phases": [[1, 2], [4]]}, {"group": "b", "phases": [[1, 4], [2]], "sheet": [[1, 0]], "x": 3, "y": 4},
                {"group": "c", "phases": [[5]], "sheet": [[5, 4]], "x": 3, "y": 4}, {"group": "d", "phases": []}],
    "beside": [{"group": "m", "graphics": [[1, 2]], "pairs": [[1, 2, 0], [1, 4, 1], [0, 5, 1]]},
               {"group": "vacio", "graphics": [[4, 4]]}]})");
  const terreno::Rules out = mapRules(local, sample());
  EXPECT_EQ(out.Base, "p");
  ASSERT_EQ(out.Terrains->size(), 2U);
  const terreno::Terrain& pasto = (*out.Terrains)[0];
  EXPECT_EQ(pasto.Graphics, (std::vector<Span>{{11, 12}, {40, 40}}));
  ASSERT_EQ(pasto.Edges->size(), 2U);  // the edge whose only block fails is gone
  // The second block goes because its g2 holds 4, even though its g1 translates.
  ASSERT_EQ((*pasto.Edges)[0].Blocks->size(), 1U);
  EXPECT_EQ((*(*pasto.Edges)[0].Blocks)[0].G1, (std::vector<int64_t>{11, 0}));
  EXPECT_EQ((*(*pasto.Edges)[0].Blocks)[0].G2, (std::vector<int64_t>{12, 40}));
  EXPECT_EQ((*(*pasto.Edges)[1].Blocks)[0].G2, std::nullopt);  // absent stays absent
  // Trigger is not a list of graphic numbers to translate: 7 lies beyond Last and still comes
  // through.
  EXPECT_EQ((*(*pasto.Edges)[1].Blocks)[0].Trigger, std::vector<int64_t>{7});
  EXPECT_EQ((*out.Terrains)[1].Graphics, std::nullopt);
  EXPECT_EQ((*out.Terrains)[1].Edges, std::nullopt);

  ASSERT_EQ(out.Grounds->size(), 2U);  // a loses a whole phase, d has none
  const terreno::Ground& b = (*out.Grounds)[0];
  EXPECT_EQ(b.Group, "b");
  // The first phase, [1, 4], loses only its 4 and so the ground survives.
  EXPECT_EQ(b.Phases, (std::vector<std::vector<int64_t>>{{11}, {12}}));
  EXPECT_EQ(b.Sheet, (std::vector<std::vector<int64_t>>{{11, 0}}));
  EXPECT_EQ(b.X, 3);
  const terreno::Ground& c = (*out.Grounds)[1];
  // The 4 in the sheet of c has no translation, so the sheet goes and its x and y of 3 and 4
  // return to 0, while the ground stays.
  EXPECT_EQ(c.Sheet, std::nullopt);
  EXPECT_EQ(c.X, 0);
  EXPECT_EQ(c.Y, 0);

  ASSERT_EQ(out.BesideGroups->size(), 1U);
  // [1, 4, 1] is dropped for its 4. In [0, 5, 1] the 0 is kept as it is and 5 becomes 15.
  EXPECT_EQ((*out.BesideGroups)[0].Pairs, (std::vector<std::array<int64_t, 3>>{{11, 12, 0}, {0, 15, 1}}));
  EXPECT_EQ(local.Terrains->at(0).Graphics->size(), 4U);  // the given rules are not changed
}

TEST(MergeRules, HugeSpansAreClampedNotWalked) {
  // With Last 5 the three terrain spans are cut to [1, 5], [2, 5] and [1, 2], which merge into [1,
  // 5]. Only five numbers are walked, and 4 drops out.
  const terreno::Rules local = rules(
      R"({"terrains": [{"id": "t", "graphics": [[1, 4611686018427387904], [2, 9223372036854775807], [-9223372036854775807, 2]]}],
                                         "beside": [{"group": "g", "graphics": [[1, 9223372036854775807]]}]})");
  const auto start = std::chrono::steady_clock::now();
  const terreno::Rules out = mapRules(local, sample());
  // Stepping through 2^62 numbers could not end within a second, so a generous limit is enough to
  // tell the two ways apart.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ((*out.Terrains)[0].Graphics, (std::vector<Span>{{11, 12}, {15, 15}, {40, 40}}));
  EXPECT_EQ((*out.BesideGroups)[0].Graphics, (std::vector<Span>{{11, 12}, {15, 15}, {40, 40}}));

  const std::vector<terreno::Rules> two = {
      rules(R"({"beside": [{"group": "g", "graphics": [[1, 9223372036854775807]]}]})"),
      rules(R"({"beside": [{"group": "g", "graphics": [[-5, 3]]}]})")};
  const terreno::Rules merged = Merge("j", two);
  // Merge neither clamps nor translates, so -5 remains, and the end at INT64_MAX has to survive
  // the joining.
  EXPECT_EQ((*merged.BesideGroups)[0].Graphics, (std::vector<Span>{{-5, INT64_MAX}}));
}

TEST(MergeRules, TheFirstOfEachNameWinsAndNeighboursCombine) {
  const std::vector<terreno::Rules> sets = {
      rules(
          R"({"terrains": [{"id": "pasto", "seen": 1, "block": 2}], "grounds": [{"group": "a", "seen": 1}, {"group": "b", "seen": 5}],
               "beside": [{"group": "m", "graphics": [[1, 3]], "blocked": 1, "right": ["z", "b"], "pairs": [[1, 2, 0]]}]})"),
      rules(
          R"({"terrains": [{"id": "pasto", "seen": 9, "block": 3}, {"id": "arena", "seen": 1}], "grounds": [{"group": "a", "seen": 99}, {"group": "c", "seen": 5}],
               "beside": [{"group": "m", "graphics": [[3, 6], [9, 9]], "blocked": 0, "right": ["a", "b"], "below": ["q"], "pairs": [[1, 2, 0], [1, 2, 1]]},
                          {"group": "n", "graphics": [[7, 7]]}]})")};
  const terreno::Rules merged = Merge("tarvik/juego", sets);
  EXPECT_EQ(merged.Base, "tarvik/juego");
  ASSERT_EQ(merged.Terrains->size(), 2U);
  // The first pasto wins although the later one has the higher seen count.
  EXPECT_EQ((*merged.Terrains)[0].Block, 2);
  std::vector<std::string> grounds;
  for (const auto& g : *merged.Grounds) grounds.push_back(g.Group);
  // The later a with seen 99 is ignored, so a sorts by its first value, 1, behind b and c with 5
  // each.
  EXPECT_EQ(grounds, (std::vector<std::string>{"b", "c", "a"}));  // by seen, ties in merge order
  ASSERT_EQ(merged.BesideGroups->size(), 2U);
  const terreno::Beside& m = (*merged.BesideGroups)[0];
  // [1, 3] and [3, 6] share the 3 and join; 9 does not adjoin 6 and stays apart.
  EXPECT_EQ(m.Graphics, (std::vector<Span>{{1, 6}, {9, 9}}));
  EXPECT_EQ(m.Right, (std::vector<std::string>{"a", "b", "z"}));
  EXPECT_EQ(m.Below, std::vector<std::string>{"q"});
  EXPECT_EQ(m.Blocked, 1);
  // [1, 2, 0] is in both sets and appears once, while [1, 2, 1] differs in direction and is added.
  EXPECT_EQ(m.Pairs, (std::vector<std::array<int64_t, 3>>{{1, 2, 0}, {1, 2, 1}}));

  const terreno::Rules none = Merge("b", {});
  EXPECT_EQ(none.Base, "b");
  EXPECT_TRUE(none.Terrains->empty());
  EXPECT_TRUE(none.Grounds->empty());
}

}  // namespace
}  // namespace tarvik::packs
