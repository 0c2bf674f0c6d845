#include <gtest/gtest.h>

#include "foundation/json/json.h"
#include "game/recording/recording.h"
#include "sample/recorder.h"
#include "ui/spectator/bots/bots.h"

namespace tarvik::bots {
namespace {

using namespace std::chrono_literals;

// The bots view over a recorded bots' game as the sample's recorder writes it: the notes of the
// block at the playback time, every bot in the list, the ranking of the followed bot's band, the
// mind panel and a ground to go to, all of it written into the state record.
TEST(BotsRecorded, ASampleGameFillsEveryPanel) {
  grid::Grid open = grid::Grid::Sized(60, 60);
  grid::Grid walled = grid::Grid::Sized(40, 40);
  const auto bytes = sample::RecordBots(
      {.Maps = {{1, "Llano", 1, &open}, {2, "Muro", 2, &walled}}, .Bots = 8, .Millis = 200'000});
  ASSERT_TRUE(bytes) << bytes.error().Text();
  auto rec = recording::Recording::FromBytes(*bytes);
  ASSERT_TRUE(rec) << rec.error().Text();
  std::optional<BotsView> view =
      NewBotsView(botmind::Open(std::shared_ptr<const recording::Recording>(std::move(*rec))));
  ASSERT_TRUE(view);
  ASSERT_FALSE(view->Grounds().empty());

  Seen seen{.Playback = 190s, .View = {0, 0, 1300, 850}, .Grid = [](int64_t) { return MapSize{60, 60}; }};
  (void)view->State(seen);
  ASSERT_EQ(view->Snap().Minds.size(), 8u);
  seen.Watched = view->Snap().Minds.begin()->second.Name;
  Requests out;
  view->Press("bots:list", seen, out);
  exchange::WatchState state;
  state.View = seen.View;
  state.Bots = view->State(seen);
  ASSERT_TRUE(state.Bots->List);
  EXPECT_EQ(state.Bots->List->Total, 8);
  EXPECT_EQ(state.Bots->List->Rows.size(), 8u);
  EXPECT_EQ(std::ranges::count_if(state.Bots->List->Rows, &exchange::WatchRow::Followed), 1);
  ASSERT_TRUE(state.Bots->Mind);
  EXPECT_FALSE(state.Bots->Mind->Goal.empty());
  EXPECT_GE(state.Bots->Mind->Sheet.size(), 3u);

  view->Press("bots:rank", seen, out);
  state.Bots = view->State(seen);
  ASSERT_TRUE(state.Bots->Ranking);
  EXPECT_TRUE(state.Bots->Ranking->Followed);
  ASSERT_FALSE(state.Bots->Ranking->Rows.empty()) << state.Bots->Ranking->Empty;
  const int64_t place = state.Bots->Ranking->Rows.front().Place;
  view->Press("bots:go:" + std::to_string(place), seen, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(std::get<GoToGround>(out[0]).Map, view->Grounds().at(place).Map);
  state.Bots = view->State(seen);
  ASSERT_TRUE(state.Bots->Target);
  EXPECT_EQ(state.Bots->Target->Rank, 1);
  const auto text = json::Encode(state);
  ASSERT_TRUE(text) << text.error().Text();
  EXPECT_NE(text->find(R"("Target":{"Place":)" + std::to_string(place)), std::string::npos);
}

}  // namespace
}  // namespace tarvik::bots
