#include "game/playback/world.h"

#include <gtest/gtest.h>

#include "game/clientcore/test_game.h"
#include "game/recording/recording_testing.h"

namespace tarvik::playback {
namespace {

using namespace std::chrono_literals;
using namespace recording::testing;

std::string wire(protocol::MessageRef message) {
  const auto body = protocol::Encode(message);
  return {body->begin(), body->end()};
}
std::vector<std::string> arrive(uint32_t id, uint16_t map, const std::string& name, uint16_t x, uint16_t y) {
  return {wire(protocol::EnterWorld{id}), wire(protocol::ChangeMap{.Map = map, .X = x, .Y = y, .Name = name}),
          wire(protocol::Spawn{.ID = id, .Name = "c", .X = x, .Y = y})};
}
std::string spawn(uint32_t id, uint16_t x, uint16_t y) {
  return wire(protocol::Spawn{.ID = id, .X = x, .Y = y});
}

// Counts what the world asks of the recording.
class Counted final : public recording::Recorded {
 public:
  explicit Counted(std::shared_ptr<recording::Recording> rec) : rec_(std::move(rec)) {}
  std::vector<recording::Frame> Everyone(recording::Span t) const override {
    ++everyone;
    return rec_->Everyone(t);
  }
  std::vector<recording::Delivery> Sent(recording::Span a, recording::Span b) const override {
    ++sent;
    return rec_->Sent(a, b);
  }
  mutable int everyone = 0;
  mutable int sent = 0;

 private:
  std::shared_ptr<recording::Recording> rec_;
};

// 10 and 11 on map 1 (named differently), both seeing actor 12 in different places; 13 on map 2.
// 10 steps to 6, 5 at 1 s and to 7, 5 at 25 s; a broken delivery reaches it at 2 s; 14 enters
// at 30 s with no frame. Only 11 is left in the second block.
std::shared_ptr<recording::Recording> recordedWorld() {
  auto ten = arrive(10, 1, "Norte", 5, 5);
  ten.push_back(spawn(12, 8, 8));
  auto eleven = arrive(11, 1, "Otro", 20, 20);
  eleven.push_back(spawn(12, 9, 9));
  std::vector<TestEvent> events{
      {1000, spawn(10, 6, 5), {20}}, {2000, "\xff\xff", {20}}, {25000, spawn(10, 7, 5), {20}}};
  for (const auto& m : arrive(14, 2, "Sur", 3, 3)) events.push_back({30000, m, {28}});
  return *recording::Recording::FromBytes(File(
      kHeader,
      {BlockOf(0, 60000, {{10, "A", ten}, {11, "B", eleven}, {13, "C", arrive(13, 2, "Sur", 1, 1)}}, events),
       BlockOf(60000, 120000, {{11, "B", arrive(11, 1, "Otro", 20, 20)}}, {}), EndRecord(120000)}));
}

struct Fixture {
  std::shared_ptr<Counted> rec = std::make_shared<Counted>(recordedWorld());
  RecordedWorld world{rec, [] { return std::make_unique<clientcore::Game>(clientcore::SessionContent()); }};
  int64_t x(uint32_t id) { return world.Game(id).Self()->Mover.X; }
};

TEST(RecordedWorld, SyncStepsForwardOrRebuilds) {
  Fixture f;
  EXPECT_FALSE(f.world.Synced());
  f.world.Sync(0ms);
  EXPECT_TRUE(f.world.Synced());
  EXPECT_EQ(f.world.Ids(), (std::vector<uint32_t>{10, 11, 13}));
  EXPECT_EQ(f.x(10), 5);
  f.world.Sync(0ms);
  EXPECT_EQ(f.rec->everyone, 1);
  EXPECT_EQ(f.rec->sent, 0);

  f.world.Sync(2500ms);  // the broken delivery changes nothing
  EXPECT_EQ(f.x(10), 6);
  f.world.Sync(22500ms);  // exactly 20 s on: still by deliveries
  EXPECT_EQ(f.rec->everyone, 1);
  EXPECT_EQ(f.rec->sent, 2);
  f.world.Sync(42501ms);  // 20.001 s on: rebuilt
  EXPECT_EQ(f.rec->everyone, 2);
  EXPECT_EQ(f.x(10), 7);
  // A rebuild takes the block's frames only: the newcomer has none.
  EXPECT_EQ(f.world.Ids(), (std::vector<uint32_t>{10, 11, 13}));

  f.world.Sync(29000ms);  // backwards: rebuilt
  EXPECT_EQ(f.rec->everyone, 3);
  EXPECT_EQ(f.x(10), 7);
  f.world.Sync(31000ms);  // the newcomer comes from its deliveries alone
  EXPECT_EQ(f.world.Ids(), (std::vector<uint32_t>{10, 11, 13, 14}));
  EXPECT_EQ(f.world.Game(14).MapID, 2);

  // Ticking moves only the games on the map asked for.
  const int64_t before = f.world.Game(13).Elapsed;
  const int64_t ten = f.world.Game(10).Elapsed;
  f.world.Tick(1);
  EXPECT_EQ(f.world.Game(13).Elapsed, before);
  EXPECT_EQ(f.world.Game(10).Elapsed, ten + 1);

  f.world.Sync(61000ms);  // in the second block only 11 is left
  EXPECT_EQ(f.world.Ids(), (std::vector<uint32_t>{11}));
}

TEST(RecordedWorld, GamesOnAMapActorsAndCensus) {
  Fixture f;
  f.world.Sync(0ms);
  EXPECT_TRUE(f.world.On(5, {}, 0, 0).empty());
  // Nearest first: from 19, 19, 11 comes before 10.
  auto on = f.world.On(1, {}, 19, 19);
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(on[0]->SelfID(), 11u);
  EXPECT_EQ(on[1]->SelfID(), 10u);
  // An extra comes first wherever it stands; one that is not on the map is left out.
  const clientcore::Game* extras[] = {&f.world.Game(10), &f.world.Game(13), nullptr};
  on = f.world.On(1, extras, 19, 19);
  ASSERT_EQ(on.size(), 3u);
  EXPECT_EQ(on[0]->SelfID(), 10u);
  EXPECT_EQ(on[1]->SelfID(), 11u);

  // Actor 12 is known to both: the first state's view wins.
  const auto actors = ActorsOf(on);
  std::vector<std::tuple<uint32_t, int64_t, int64_t>> got;
  for (const auto& seen : actors) got.emplace_back(seen.Actor->ID, seen.Actor->Mover.X, seen.Actor->Mover.Y);
  EXPECT_EQ(got, (std::vector<std::tuple<uint32_t, int64_t, int64_t>>{{10, 5, 5}, {12, 8, 8}, {11, 20, 20}}));
  EXPECT_EQ(actors[1].Game, &f.world.Game(10));

  const auto census = f.world.Census();
  EXPECT_EQ(census.Counts, (std::map<int64_t, int64_t>{{1, 2}, {2, 1}}));
  EXPECT_EQ(census.Names, (std::map<int64_t, std::string>{{2, "Sur"}}));  // map 1's names disagree
}

TEST(RecordedWorld, OneEventReachesEveryRecipient) {
  // An event to 10, 11 and 15 (who has no frame), then a broken one to 10 and 16, then one of
  // the same kind to 11 alone that moves actor 30 elsewhere.
  std::vector<TestEvent> events{
      {1000, spawn(30, 7, 7), {20, 22, 30}}, {1000, "\xff\xff", {20, 32}}, {2000, spawn(30, 9, 9), {22}}};
  auto rec = *recording::Recording::FromBytes(File(
      kHeader,
      {BlockOf(0, 60000, {{10, "A", arrive(10, 1, "Norte", 5, 5)}, {11, "B", arrive(11, 1, "Norte", 6, 6)}},
               events)}));
  RecordedWorld world(rec, [] { return std::make_unique<clientcore::Game>(clientcore::SessionContent()); });
  world.Sync(0ms);
  world.Sync(2000ms);
  EXPECT_EQ(world.Ids(), (std::vector<uint32_t>{10, 11, 15, 16}));
  const auto at = [&](uint32_t game) -> std::pair<int64_t, int64_t> {
    const auto* actor = world.Game(game).Actors.Find(30);
    return actor ? std::pair{actor->Mover.X, actor->Mover.Y} : std::pair<int64_t, int64_t>{-1, -1};
  };
  EXPECT_EQ(at(10), (std::pair<int64_t, int64_t>{7, 7}));
  EXPECT_EQ(at(11), (std::pair<int64_t, int64_t>{9, 9}));
  EXPECT_EQ(at(15), (std::pair<int64_t, int64_t>{7, 7}));
  EXPECT_EQ(at(16), (std::pair<int64_t, int64_t>{-1, -1}));  // made, though nothing decoded
}

TEST(RecordedWorld, KeptTilesAndPlaceNames) {
  // Map 1 holds at most 100 by 100 tiles: anyone on it hears all of it. A big map hears only
  // neighbouring blocks of 32 by 32; a map the content lacks hears nothing.
  auto content = clientcore::SessionContent();
  content.Maps[3] = std::make_shared<const grid::Grid>(grid::Grid::Sized(300, 300));
  const auto rec =
      *recording::Recording::FromBytes(File(kHeader, {BlockOf(0, 100,
                                                              {{1, "A", arrive(1, 1, "Norte", 5, 5)},
                                                               {2, "B", arrive(2, 3, "Grande", 10, 10)},
                                                               {3, "C", arrive(3, 3, "Grande lejos", 40, 10)},
                                                               {4, "D", arrive(4, 9, "Nada", 1, 1)}},
                                                              {})}));
  RecordedWorld world(rec, [&] { return std::make_unique<clientcore::Game>(content); });
  world.Sync(0ms);
  const clientcore::Game* one[] = {&world.Game(1)};
  const clientcore::Game* big[] = {&world.Game(2), &world.Game(3)};
  const clientcore::Game* none[] = {&world.Game(4)};
  EXPECT_TRUE(Keeps(one, 59, 59));
  EXPECT_EQ(PlaceName(one, 59, 59), "Norte");
  EXPECT_TRUE(Keeps(big, 150, 10) == false);
  EXPECT_EQ(PlaceName(big, 150, 10), "");
  EXPECT_EQ(PlaceName(big, 50, 10), "Grande lejos");  // both hear it; 3 stands nearer
  EXPECT_EQ(PlaceName(big, 12, 10), "Grande");
  EXPECT_FALSE(Keeps(none, 1, 1));
  EXPECT_EQ(PlaceName(none, 1, 1), "");
}

}  // namespace
}  // namespace tarvik::playback
