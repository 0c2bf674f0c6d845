/*
 * Records games played by bots in memory and checks the bytes from two sides: through the reader
 * and its notes, and by a client that is served the recording through a pipe. RecordBots makes the
 * recordings and Recording::FromBytes opens them; the tests share no state, so each builds what it
 * needs. In the playback test the server runs on a second thread while the test's own thread
 * drains the link and polls the game.
 */
#include "sample/recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "game/botmind/notes.h"
#include "game/clientcore/game.h"
#include "game/clientcore/link.h"
#include "game/playback/server.h"
#include "game/recording/recording.h"
#include "platform/net/pipe.h"
#include "wire/protocol/extensions.h"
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
  // Column 20 is blocked over all 40 rows, counted from 1; the check on mind.X for map 2 further
  // down depends on this column.
  for (int64_t y = 1; y <= 40; ++y) walled.SetBlocked(20, y, true);
  // 95 s cut every 30 s gives 0-30, 30-60, 60-90 and a short 90-95: the four blocks counted below.
  // The plan holds the grids by address, so they have to outlive it.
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

  // One time inside each block: 0, 31, 64 and 94 s fall in the first to the fourth.
  for (const recording::Span at :
       {recording::Span(0ms), recording::Span(31s), recording::Span(64s), recording::Span(94s)}) {
    const auto everyone = (*rec)->Everyone(at);
    ASSERT_EQ(everyone.size(), 6u);
    const auto snap = notes->At(at);
    EXPECT_EQ(snap.Minds.size(), 6u) << at.count();
    EXPECT_TRUE(snap.Board.has_value());
    EXPECT_TRUE(snap.Ranking.has_value());
    for (const auto& frame : everyone) {
      // Guards the reads by index below, which take messages 0 and 1 without a check.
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
  (*rec)->Pictures([&](recording::Span, const std::vector<recording::Frame>& frames) {
    ++blocks;
    for (const auto& frame : frames) {
      const auto watch = protocol::Decode(frame.Msgs.back().Span());
      EXPECT_TRUE(watch && watch->template Is<protocol::Watch>());
      // The lines below read the message as a Watch, so a frame without one leaves the callback
      // here.
      if (!watch || !watch->template Is<protocol::Watch>()) return false;
      EXPECT_TRUE(watch->template As<protocol::Watch>()->On);
      EXPECT_EQ(watch->template As<protocol::Watch>()->Name, frame.Name);
    }
    return true;
  });
  EXPECT_EQ(blocks, 4u);

  // The bots walk, and nobody stands on the wall.
  std::set<std::pair<int64_t, int64_t>> places;
  // Six bots seen at four times give at most 24 places, and at most 6 if nobody moved, so more
  // than 12 needs real walking. The map is not part of the pair: the same tile on both maps counts
  // once.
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
  // Block stores each event's time as the gap since the one before, so 4 ms after 5 ms has no
  // valid form and the call fails.
  EXPECT_FALSE(writer.Block(0, 10, {}, {{5, "a", {2}}, {4, "b", {2}}}).has_value());
  EXPECT_FALSE(RecordBots({}).has_value());
}

}  // namespace
}  // namespace tarvik::sample

namespace tarvik::sample {
namespace {

// The bots' game played to an ordinary client: it enters as the first bot, watches it, and a
// follow by name and a seek land the other bot's snapshot on top of what it had.
TEST(Recorder, PlaysToTheClient) {
  grid::Grid open = grid::Grid::Sized(60, 60);
  const auto rec = *recording::Recording::FromBytes(
      *RecordBots({.Maps = {{1, "Llano", 1, &open}}, .Bots = 3, .Millis = 60'000, .BlockMillis = 20'000}));
  clientcore::GameContent content;
  content.Maps[1] = std::make_shared<const grid::Grid>(open);
  content.Anim = std::make_shared<content::Anim>();
  content.Particles = std::make_shared<clientcore::ParticleSystems>();
  content.Effects = std::make_shared<clientcore::MapEffectsByMap>();
  clientcore::Game game(content);

  auto [client, server] = net::Pipe(playback::kPipeCapacity);
  // The thread owns the server's end of the pipe but only refers to rec, which has to stay alive
  // until the join below.
  std::thread serving([&, server = std::move(server)]() mutable {
    EXPECT_TRUE(playback::Serve(std::move(server), rec, "", 25s).has_value());
  });
  auto link = clientcore::Link::Resume(std::move(client), game);
  ASSERT_TRUE(link.has_value()) << link.error().Text();
  // Drains the link into the game every 2 ms for up to 5 s. The last done() after the loop still
  // counts a condition met by the final drain.
  const auto until = [&](auto done) {
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (!done() && std::chrono::steady_clock::now() < limit) {
      (*link)->Drain(game);
      std::this_thread::sleep_for(2ms);
    }
    return done();
  };
  EXPECT_TRUE(until([&] { return game.Watching() && game.Watch.Playback.has_value(); }));
  EXPECT_EQ(game.SelfID(), 1000u);
  EXPECT_EQ(game.Watch.Watched()->Name, "Ana");
  EXPECT_EQ(game.MapName, "Llano");
  ASSERT_NE(game.Self(), nullptr);

  ASSERT_TRUE((*link)->Send(protocol::Command{"espectar carla"}).has_value());
  // A snapshot opens with EnterWorld and closes with Watch, so the wait asks for the new id and
  // for watching together.
  EXPECT_TRUE(until([&] { return game.SelfID() == 1002u && game.Watching(); }));
  EXPECT_EQ(game.Watch.Watched()->Name, "Carla");
  // With blocks of 20 s, 50 s lies in the third one, 40-60. The id checked afterwards shows that a
  // seek keeps the bot being followed.
  ASSERT_TRUE((*link)->Send(protocol::PlaybackGo(50s)).has_value());
  EXPECT_TRUE(until([&] { return game.Watch.Playback->At >= 50s && game.Watching(); }));
  EXPECT_EQ(game.SelfID(), 1002u);
  EXPECT_NE(game.Self(), nullptr);
  (*link)->Close();
  // Waits for Serve to return, since the thread still uses this scope's rec.
  serving.join();
}

}  // namespace
}  // namespace tarvik::sample
