#include "sample/recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "game/botmind/notes.h"
#include "game/recording/recording.h"
#include "wire/protocol/resources.h"
#include "wire/protocol/session.h"

namespace tarvik::sample {
namespace {

using namespace std::chrono_literals;

// What the reader makes of the bots' game: snapshots that a client can enter, a watched record
// that names the frame's character and its mind, and notes in every block.
TEST(Recorder, BotsGameReadsBack) {
  grid::Grid open = grid::Grid::Sized(60, 60);
  grid::Grid walled = grid::Grid::Sized(40, 40);
  for (int64_t y = 1; y <= 40; ++y) walled.SetBlocked(20, y, true);
  BotsPlan plan{.Maps = {{1, "Llano", 1, &open}, {2, "Muro", 2, &walled}},
                .Bots = 6,
                .Millis = 95'000,
                .BlockMillis = 30'000};
  const auto bytes = RecordBots(plan);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().Text();
  EXPECT_EQ(*RecordBots(plan), *bytes);  // the same plan writes the same file

  const auto rec = recording::Recording::FromBytes(*bytes);
  ASSERT_TRUE(rec.has_value()) << rec.error().Text();
  EXPECT_EQ((*rec)->Header().Base, "ferrow");
  EXPECT_EQ((*rec)->Duration(), 95s);
  EXPECT_EQ((*rec)->BlockCount(), 4u);
  const auto notes = botmind::Open(*rec);
  ASSERT_TRUE(notes.has_value());
  EXPECT_EQ(notes->Grounds().size(), 4u);

  for (const recording::Span at :
       {recording::Span(0ms), recording::Span(31s), recording::Span(64s), recording::Span(94s)}) {
    const auto everyone = (*rec)->Everyone(at);
    ASSERT_EQ(everyone.size(), 6u);
    const auto snap = notes->At(at);
    EXPECT_EQ(snap.Minds.size(), 6u) << at.count();
    EXPECT_TRUE(snap.Board.has_value());
    EXPECT_TRUE(snap.Ranking.has_value());
    for (const auto& frame : everyone) {
      ASSERT_GE(frame.Msgs.size(), 4u);
      const auto enter = protocol::Decode(frame.Msgs[0].Span());
      ASSERT_TRUE(enter && enter->template As<protocol::EnterWorld>());
      EXPECT_EQ(enter->template As<protocol::EnterWorld>()->ID, frame.ID);
      EXPECT_TRUE(protocol::Decode(frame.Msgs[1].Span())->template Is<protocol::ChangeMap>());
      EXPECT_EQ(snap.Minds.at(frame.ID).Name, frame.Name);
      for (const auto& msg : frame.Msgs) EXPECT_TRUE(protocol::Decode(msg.Span()).has_value());
    }
  }

  // Each snapshot ends with a Watch that is on and names the frame's character.
  size_t blocks = 0;
  (*rec)->Pictures([&](recording::Span, std::vector<recording::Frame> frames) {
    ++blocks;
    for (const auto& frame : frames) {
      const auto watch = protocol::Decode(frame.Msgs.back().Span());
      EXPECT_TRUE(watch && watch->template Is<protocol::Watch>());
      if (!watch || !watch->template Is<protocol::Watch>()) return false;
      EXPECT_TRUE(watch->template As<protocol::Watch>()->On);
      EXPECT_EQ(watch->template As<protocol::Watch>()->Name, frame.Name);
    }
    return true;
  });
  EXPECT_EQ(blocks, 4u);

  // The bots walk, and nobody stands on the wall.
  std::set<std::pair<int64_t, int64_t>> places;
  for (const recording::Span at :
       {recording::Span(0ms), recording::Span(30s), recording::Span(60s), recording::Span(90s)}) {
    for (const auto& [id, mind] : notes->At(at).Minds) {
      places.emplace(mind.X, mind.Y);
      if (mind.Map == 2) {
        EXPECT_NE(mind.X, 20);
      }
    }
  }
  EXPECT_GT(places.size(), 12u);
  EXPECT_FALSE((*rec)->Sent(0ms, 95s).empty());
}

TEST(Recorder, RefusesEventsOutOfOrder) {
  RecordingWriter writer("{}");
  EXPECT_FALSE(writer.Block(0, 10, {}, {{5, "a", {2}}, {4, "b", {2}}}).has_value());
  EXPECT_FALSE(RecordBots({}).has_value());
}

}  // namespace
}  // namespace tarvik::sample
