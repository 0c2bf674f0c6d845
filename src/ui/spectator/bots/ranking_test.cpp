/*
 * Checks the ranking functions on small hand-built snapshots, grounds, boards and minds, calling
 * them directly with no view and no recording. Each test sets just the fields its rule reads and
 * leaves the rest at their defaults, so a default is often part of the case. The tests share no
 * state and can run in any order. The expected strings are the exact Spanish texts of the panel,
 * with dots between thousands and a comma before decimals, so a change of wording has to be made
 * here too.
 */
#include "ui/spectator/bots/ranking.h"

#include <gtest/gtest.h>

namespace tarvik::bots {
namespace {

using botmind::Band;
using botmind::Ground;
using botmind::Mind;
using botmind::Occupancy;
using botmind::Rank;

using Minds = std::map<uint32_t, Mind>;

// Keys each mind by its own ID, so the IDs in a list must differ: emplace keeps the first of two
// equal ones and drops the other. The map then runs in ID order, whatever the order of the list.
Minds byId(std::vector<Mind> list) {
  Minds out;
  for (Mind& m : list) out.emplace(m.ID, std::move(m));
  return out;
}

TEST(BotsRanking, BandsOfFiveLevels) {
  EXPECT_EQ(BandWords(0), "1-5");
  EXPECT_EQ(BandWords(2), "11-15");
  // Five times this band would overflow, so both ends stop at the largest int64 instead of
  // wrapping.
  EXPECT_EQ(BandWords(INT64_MAX), "9223372036854775807-9223372036854775807");

  botmind::Snapshot snap;
  snap.Ranking = botmind::Ranking{.Bands = {Band{.Low = 6}, Band{.Low = 11}}};
  // Level 23 lies in band (23 - 1) / 5 = 4, and it wins over the ranking. With no followed level
  // the first ranked band counts: its Low of 6 gives (6 - 1) / 5 = 1.
  EXPECT_EQ(StartBand(snap, 23), 4);
  EXPECT_EQ(StartBand(snap, 0), 1);
  // The top is the higher of the followed band and the last ranked one: level 23 gives 4 over 2,
  // while level 3 is band 0 and leaves the ranking's 2.
  EXPECT_EQ(TopBand(snap, 23), 4);
  EXPECT_EQ(TopBand(snap, 3), 2);
  EXPECT_EQ(StartBand({}, 0), 0);
  EXPECT_EQ(TopBand({}, 0), 0);
}

TEST(BotsRanking, PanelTextsWithoutRowsAndTheFollowedBand) {
  const Grounds grounds;
  botmind::Snapshot none;
  const exchange::WatchRanking absent = RankingState({.Band = 0}, none, grounds, 0);
  EXPECT_TRUE(absent.Empty.starts_with("Esta grabación no trae el ranking")) << absent.Empty;
  EXPECT_FALSE(absent.Next);
  EXPECT_TRUE(absent.Rows.empty());

  botmind::Snapshot snap;
  // Low 11 makes this band 2, the only ranked one. The times are milliseconds: 60'000 reads 1:00,
  // and 3'661'000 is one hour, one minute and one second.
  snap.Ranking = botmind::Ranking{
      .Bands = {Band{
          .Low = 11, .Bots = 4, .Looks = 9, .From = 60'000, .At = 3'661'000, .Ranking = {Rank{.Place = 1}}}}};
  // Band 4 is the followed level's and also the top, so there is a previous band but no next. It
  // has no ranking, so Empty carries a text naming the levels; band 2 below has rows and leaves
  // Empty blank.
  const exchange::WatchRanking top = RankingState({.Band = 4}, snap, grounds, 23);
  EXPECT_EQ(top.Band, "21-25");
  EXPECT_TRUE(top.Followed);
  EXPECT_TRUE(top.Prev);
  EXPECT_FALSE(top.Next);
  EXPECT_EQ(
      top.Empty,
      "Ningún bot de la partida tuvo niveles 21-25 todavía: no hay con qué tasar las zonas de entrenamiento "
      "para ese tramo.");
  const exchange::WatchRanking ranked = RankingState({.Band = 2}, snap, grounds, 23);
  EXPECT_FALSE(ranked.Followed);
  EXPECT_TRUE(ranked.Next);
  EXPECT_EQ(
      ranked.About,
      "Lo tasaron 4 bots de este tramo (9 tasaciones) de 1:00 a 1:01:01 de la partida; se recalcula cada 5 "
      "minutos.");
  EXPECT_EQ(ranked.Rows.size(), 1u);
  EXPECT_EQ(ranked.Empty, "");
}

TEST(BotsRanking, GoodRows) {
  // The bar is 0.7 of the best rate, 0.7 × 1000 = 700. The second row meets it exactly and passes,
  // the third misses by 10, and the fourth earns enough but fails on its risk of 0.16, where 0.14
  // still passes.
  const Band band{
      .Ranking = {Rank{.Place = 1, .ExpH = 1000, .Risk = 0.1}, Rank{.Place = 2, .ExpH = 700, .Risk = 0.14},
                  Rank{.Place = 3, .ExpH = 690, .Risk = 0.1}, Rank{.Place = 4, .ExpH = 900, .Risk = 0.16}}};
  const auto rows = RankRows(band, 0.7, {}, {}, {}, 0);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ((std::vector<bool>{rows[0].Good, rows[1].Good, rows[2].Good, rows[3].Good}),
            (std::vector<bool>{true, true, false, false}));
  // With a best rate of 0 the bar is 0 too, and every row would reach it; a ground that yields
  // nothing must still not be marked good.
  const Band idle{.Ranking = {Rank{.Place = 1, .ExpH = 0}, Rank{.Place = 2, .ExpH = 0}}};
  for (const auto& row : RankRows(idle, 0.7, {}, {}, {}, 0)) EXPECT_FALSE(row.Good);
}

TEST(BotsRanking, RowTextsAndCrowds) {
  const Grounds grounds = {
      {5,
       Ground{.Place = 5, .Name = "Cueva", .Map = 3, .X = 10, .Y = 11, .Prey = {{"lobo", 3}, {"oso", 1}}}}};
  const Band band{.Ranking = {
                      Rank{.Place = 5, .ExpH = 12000, .GoldH = 3400, .Risk = 0.125, .Berths = 4},
                      Rank{.Place = 6, .Berths = 4},
                      Rank{.Place = 7, .Berths = 5},
                      Rank{.Place = 8, .Berths = 2.5},
                  }};
  // Hunters and those coming add up against the berths. Place 5 has 0 berths on the board, so the
  // rank's 4 stand in and 3 + 1 fills it, tone 2. Place 7 leaves the berths unset and takes the
  // rank's 5, giving 4/5 and tone 1.
  const std::vector<Occupancy> board = {
      {.Place = 5, .Hunters = 9},  // replaced by the later entry
      {.Place = 5, .Hunters = 3, .Coming = 1, .Berths = 0},
      {.Place = 6, .Hunters = 1, .Berths = 6},
      {.Place = 7, .Hunters = 3, .Coming = 1},
  };
  // Only a and b count as hunters of place 5: the goals "hunt" and "party" both qualify, but c is
  // dead and d is shopping. The row's Hunters is therefore 2, although the board says 3.
  const Minds minds = byId({
      {.ID = 1, .Name = "a", .Goal = {.Kind = "hunt", .Place = 5}},
      {.ID = 2, .Name = "b", .Goal = {.Kind = "party", .Place = 5}},
      {.ID = 3, .Name = "c", .Dead = true, .Goal = {.Kind = "hunt", .Place = 5}},
      {.ID = 4, .Name = "d", .Goal = {.Kind = "shop", .Place = 5}},
  });
  const auto rows = RankRows(band, 0.7, grounds, minds, board, 7);
  ASSERT_EQ(rows.size(), 4u);
  // The whole record is compared, so a field not listed here, such as Target, must keep its
  // default. The risk of 0.125 is 12.5 % and rounds up to 13.
  const exchange::WatchRankRow first{.Place = 5,
                                     .Rank = 1,
                                     .Name = "Cueva",
                                     .Where = "mapa 3 · 10,11",
                                     .ExpH = "12.000",
                                     .GoldH = "3.400",
                                     .Risk = "13 %",
                                     .Prey = "lobo ×3, oso ×1",
                                     .Berths = "4",
                                     .Crowd = "4/4",
                                     .Tone = 2,
                                     .Good = true,
                                     .Hunters = 2};
  EXPECT_EQ(rows[0], first);
  EXPECT_EQ(rows[1].Name, "zona 6");
  EXPECT_EQ(rows[1].Where, "");
  EXPECT_EQ(rows[1].Crowd, "1/6");  // the board's own berths
  EXPECT_EQ(rows[1].Tone, 1);
  EXPECT_EQ(rows[2].Crowd, "4/5");
  EXPECT_EQ(rows[2].Tone, 1);
  EXPECT_TRUE(rows[2].Target);
  EXPECT_EQ(rows[3].Crowd, "0/2,5");  // not on the board
  EXPECT_EQ(rows[3].Tone, 0);
  EXPECT_EQ(rows[3].Rank, 4);
}

TEST(BotsRanking, AnEmptyBoardAndNoBoardBothLeaveTheRanksBerths) {
  botmind::Snapshot snap;
  snap.Ranking = botmind::Ranking{.Bands = {Band{.Low = 1, .Ranking = {Rank{.Place = 5, .Berths = 4}}}}};
  for (const bool present : {false, true}) {
    // A board that is absent and one that is present but empty must read alike: nobody there, and
    // the berths taken from the rank.
    snap.Board = present ? std::optional<std::vector<Occupancy>>(std::vector<Occupancy>{}) : std::nullopt;
    const exchange::WatchRanking r = RankingState({}, snap, {}, 0);
    ASSERT_EQ(r.Rows.size(), 1u) << present;
    EXPECT_EQ(r.Rows[0].Crowd, "0/4") << present;
    EXPECT_EQ(r.Rows[0].Tone, 0) << present;
    const auto card = TargetState({.Target = 9}, snap, {});
    EXPECT_EQ(card->Crowd, "0/0") << present;  // not ranked: the board's berths alone
  }
}

TEST(BotsRanking, HuntersComeByBandThenInsideThenName) {
  // The area starts at 10,10 and is 5 by 5, so it covers tiles 10 to 14 each way; Bo at x 15 is
  // just outside.
  const Ground cave{.Place = 5, .Map = 3, .Area = {10, 10, 5, 5}};
  const Minds minds = byId({
      {.ID = 1, .Name = "Zoe", .Level = 12, .Map = 3, .X = 12, .Y = 12, .Goal = {.Kind = "hunt", .Place = 5}},
      {.ID = 2, .Name = "Ana", .Level = 30, .Map = 3, .X = 11, .Y = 11, .Goal = {.Kind = "hunt", .Place = 5}},
      {.ID = 3, .Name = "Bo", .Level = 13, .Map = 3, .X = 15, .Y = 12, .Goal = {.Kind = "hunt", .Place = 5}},
      {.ID = 4, .Name = "Cy", .Level = 30, .Map = 2, .X = 12, .Y = 12, .Goal = {.Kind = "party", .Place = 5}},
      {.ID = 5, .Name = "Di", .Level = 12, .Map = 3, .X = 12, .Y = 12, .Goal = {.Kind = "hunt", .Place = 6}},
  });
  // Band 2 is levels 11-15, so Zoe and Bo come before Ana, who is inside but level 30. Without a
  // band, being inside decides first and Ana and Zoe lead. Di is left out both times because the
  // goal is another place.
  EXPECT_EQ(HuntersOf(minds, 2, cave), (std::vector<std::string>{"Zoe", "Bo", "Ana", "Cy"}));
  EXPECT_EQ(HuntersOf(minds, -1, cave), (std::vector<std::string>{"Ana", "Zoe", "Bo", "Cy"}));
  const Ground open{.Place = 5, .Map = 3};  // no area: the whole map
  EXPECT_EQ(HuntersOf(minds, -1, open), (std::vector<std::string>{"Ana", "Bo", "Zoe", "Cy"}));

  const std::vector<std::string> three = {"a", "b", "c"};
  EXPECT_EQ(NextHunter(three, ""), "a");
  EXPECT_EQ(NextHunter(three, "a"), "b");
  EXPECT_EQ(NextHunter(three, "c"), "a");
  // A watched name that is not in the list starts again from the first, as does the last name; an
  // empty list gives an empty name.
  EXPECT_EQ(NextHunter(three, "x"), "a");
  EXPECT_EQ(NextHunter({}, "a"), "");
}

TEST(BotsRanking, GroundsFitTheView) {
  struct Case {
    std::array<int64_t, 4> area;
    int zoom, want;
  };
  // The search begins at step 0, not at the current zoom: the small ground goes from 3 to 0.
  // Higher steps show more tiles, and 4 is the answer even for a width that can never fit, where
  // adding the margin must not overflow. The ground without an area keeps its 3.
  const Case cases[] = {{{0, 0, 10, 6}, 3, 0},
                        {{0, 0, 40, 30}, 0, 2},
                        {{0, 0, 100, 60}, 0, 4},
                        {{0, 0, 0, 0}, 3, 3},
                        {{0, 0, INT64_MAX, 1}, 0, 4}};
  for (const Case& c : cases) {
    const Ground g{.Area = c.area};
    EXPECT_EQ(FitZoom({0, 0, 1300, 700}, c.zoom, g), c.want) << c.area[2] << "x" << c.area[3];
  }
  EXPECT_EQ(GroundCenter(Ground{.X = 7, .Y = 8}).X, 7);
  // Half the size is rounded down: 10 + 5 / 2 = 12 and 20 + 3 / 2 = 21.
  const Tile t = GroundCenter(Ground{.X = 7, .Y = 8, .Area = {10, 20, 5, 3}});
  EXPECT_EQ(t.X, 12);
  EXPECT_EQ(t.Y, 21);
  EXPECT_TRUE(GroundHolds(Ground{.Map = 1, .Area = {10, 20, 5, 3}}, 1, 14, 22));
  // The far edge is excluded: x runs from 10 to 14, so 15 is out.
  EXPECT_FALSE(GroundHolds(Ground{.Map = 1, .Area = {10, 20, 5, 3}}, 1, 15, 22));
  EXPECT_FALSE(GroundHolds(Ground{.Map = 1, .Area = {10, 20, 5, 3}}, 2, 12, 21));
  // Start plus width would pass the largest int64 here, yet the area's first tile must still count
  // as inside.
  EXPECT_TRUE(GroundHolds(Ground{.Map = 1, .Area = {INT64_MAX - 1, 0, 5, 3}}, 1, INT64_MAX - 1, 0));
}

TEST(BotsRanking, TheTargetCard) {
  const Grounds grounds = {{5, Ground{.Place = 5, .Name = "Cueva", .Map = 3, .X = 1, .Y = 2}},
                           {6, Ground{.Place = 6, .Name = "", .Map = 0}}};
  botmind::Snapshot snap;
  snap.Minds = byId({{.ID = 1, .Name = "a", .Goal = {.Kind = "hunt", .Place = 6}}});
  // A target of 0 means no ground was chosen, so there is no card.
  EXPECT_FALSE(TargetState({}, snap, grounds));

  // No ranking and no board: the crowd from nothing at all.
  auto card = TargetState({.Target = 6, .TargetBand = 1}, snap, grounds);
  ASSERT_TRUE(card);
  // Zero berths with nobody there is tone 0, not full. The ground is known, so its empty name
  // stays empty, unlike the "zona 6" of a row whose ground is missing.
  const exchange::WatchTarget bare{
      .Place = 6, .Name = "", .Band = "6-10", .Crowd = "0/0", .Tone = 0, .Hunters = 1};
  EXPECT_EQ(*card, bare);

  snap.Board = std::vector<Occupancy>{{.Place = 6, .Hunters = 2, .Coming = 1, .Berths = 3}};
  card = TargetState({.Target = 6, .TargetBand = 1}, snap, grounds);
  EXPECT_EQ(card->Crowd, "3/3");
  EXPECT_EQ(card->Tone, 2);

  snap.Ranking = botmind::Ranking{
      .GoodShare = 0.7,
      .Bands = {Band{
          .Low = 6, .Ranking = {Rank{.Place = 5, .ExpH = 10}, Rank{.Place = 6, .ExpH = 2500, .Berths = 8}}}}};
  // Rank is the position in the target's band, and place 6 is listed second.
  card = TargetState({.Target = 6, .TargetBand = 1}, snap, grounds);
  EXPECT_EQ(card->Rank, 2);
  EXPECT_EQ(card->ExpH, "2.500");
  EXPECT_EQ(card->Crowd, "3/3");  // the board's berths win over the rank's
  // Place 5 is ranked in band 1, but the card looks only in the band where the target was chosen,
  // so rank and rate stay blank while the ground's own texts remain.
  card = TargetState({.Target = 5, .TargetBand = 0}, snap, grounds);  // a band the ranking lacks
  EXPECT_EQ(card->Rank, 0);
  EXPECT_EQ(card->ExpH, "");
  EXPECT_EQ(card->Where, "mapa 3 · 1,2");
}

}  // namespace
}  // namespace tarvik::bots
