/*
 * Runs the playback server on its own thread against small recordings built in memory, and checks
 * what a client at the other end of a pipe receives. Most cases use a client that reads up to the
 * next status, which the server sends after every order and tick, and that moves a manual clock,
 * so recording time passes only when a test says so. Ticks themselves still come in real time,
 * hence statuses that repeat the last one are skipped. Two cases connect the real game client
 * instead.
 */
#include "game/playback/server.h"

#include <gtest/gtest.h>

#include <thread>

#include "game/clientcore/game.h"
#include "game/clientcore/link.h"
#include "game/clientcore/test_game.h"
#include "game/recording/recording_testing.h"
#include "platform/net/pipe.h"
#include "wire/protocol/extensions.h"
#include "wire/transport/conn.h"

namespace tarvik::playback {
namespace {

using namespace std::chrono_literals;
using namespace recording::testing;

// The encoded body is used without a test, so the message must be one that encodes.
std::string wire(protocol::MessageRef message) {
  const auto body = protocol::Encode(message);
  return {body->begin(), body->end()};
}

// Ana Luz (1), Leño (2) and Zed (3) from 0 to 10 s; Zed is gone in the second block (to 20 s).
// Each snapshot is its EnterWorld and a notice naming the character; events are notices.
std::string threeCharacters() {
  const auto snapshot = [](uint32_t id, const std::string& name) {
    return std::vector<std::string>{wire(protocol::EnterWorld{id}),
                                    wire(protocol::Notice{.Key = "snap " + name})};
  };
  const auto note = [](const std::string& key) { return wire(protocol::Notice{.Key = key}); };
  return File(kHeader,
              {BlockOf(0, 10000,
                       {{1, "Ana Luz", snapshot(1, "ana")},
                        {2, "LEÑO", snapshot(2, "leño")},
                        {3, "Zed", snapshot(3, "zed")}},
                       {{1000, note("ana 1"), {2}}, {2000, note("leño 2"), {4}}, {9000, note("zed 9"), {6}}}),
               BlockOf(10000, 20000, {{1, "Ana Luz", snapshot(1, "ana2")}, {2, "LEÑO", snapshot(2, "leño2")}},
                       {{12000, note("ana 12"), {2}}}),
               EndRecord(20000)});
}

// A client at the other end of the pipe that reads what the server sends, message by message.
class Served {
 public:
  // The recording and the clock must be in place before the thread starts, since Serve uses both
  // from then on. The thread owns the server's end of the pipe.
  explicit Served(std::string bytes, const std::string& follow = "", recording::Span at = 0ms) {
    rec_ = *recording::Recording::FromBytes(std::move(bytes));
    auto [client, server] = net::Pipe(kPipeCapacity);
    client_ = std::make_unique<transport::Conn>(std::move(client));
    thread_ = std::thread([this, server = std::move(server), follow, at]() mutable {
      result_ = Serve(std::move(server), rec_, follow, at, &clock_);
    });
  }
  // The close has to come before the join: Serve runs until the client goes away, so joining first
  // would wait forever. Members are destroyed only after the body, when the thread no longer uses
  // them.
  ~Served() {
    client_->Close();
    thread_.join();
  }

  // The notice keys and "watch off" up to the next status, which is returned too.
  std::pair<std::vector<std::string>, protocol::Playback> Round() {
    // Gathers until a playback status ends the round. The read deadline turns a silent server into
    // a test failure instead of a hang, and other kinds of message are passed over.
    std::vector<std::string> seen;
    for (;;) {
      (void)client_->SetReadDeadline(net::After(5s));
      auto message = client_->Receive();
      if (!message) {
        ADD_FAILURE() << message.error().Text();
        return {seen, {}};
      }
      if (const auto* n = message->As<protocol::Notice>()) seen.push_back(n->Key);
      if (const auto* w = message->As<protocol::Watch>()) seen.push_back(w->On ? "watch on" : "watch off");
      if (const auto* e = message->As<protocol::EnterWorld>())
        seen.push_back("enter " + std::to_string(e->ID));
      if (const auto* x = message->As<protocol::Ext>(); x && x->Name == protocol::kPlaybackExt) {
        last_ = *protocol::ParsePlayback(x->Payload);
        return {seen, last_};
      }
    }
  }
  // Rounds until one brings something other than a status.
  std::pair<std::vector<std::string>, protocol::Playback> Next() {
    for (;;) {
      auto round = Round();
      if (!round.first.empty() || ::testing::Test::HasFailure()) return round;
    }
  }
  // The first status after the clock moved, with what came before it.
  std::pair<std::vector<std::string>, protocol::Playback> After(recording::Span elapsed) {
    // Compares with the last status seen, because ticks that ran before the clock moved may still
    // have unread statuses on the way. Any message or any change of position, pause or speed ends
    // the wait. So does a failure, as Round would otherwise fail again without end.
    const protocol::Playback before = last_;
    clock_.Advance(elapsed.count());
    std::vector<std::string> seen;
    for (;;) {
      auto [got, status] = Round();
      seen.insert(seen.end(), got.begin(), got.end());
      if (::testing::Test::HasFailure() || !got.empty() || status.At != before.At ||
          status.Paused != before.Paused || status.Speed != before.Speed)
        return {seen, status};
    }
  }
  void Say(const std::string& text) { ASSERT_TRUE(client_->Send({protocol::Command{text}}).has_value()); }
  // Says something and returns the first round that differs from the last status seen.
  std::pair<std::vector<std::string>, protocol::Playback> Order(const std::string& text) {
    // With the clock standing still, whatever differs next comes from the command. A command that
    // changes nothing would leave this reading statuses until the test is stopped, so use Say for
    // those.
    Say(text);
    return After(0ns);
  }
  // Takes the first snapshot and status, giving After something to compare with.
  void Start() { Round(); }
  const protocol::Playback& Last() const { return last_; }

  transport::Conn& Client() { return *client_; }
  Result<void> Ended() {
    // The join makes the result readable here, as the serving thread writes it last. Close the
    // client first, or Serve has no reason to return. The empty thread put in its place keeps the
    // destructor's join valid.
    thread_.join();
    thread_ = std::thread([] {});
    return result_;
  }

 private:
  std::shared_ptr<recording::Recording> rec_;
  clock::ManualMonotonic clock_;
  std::unique_ptr<transport::Conn> client_;
  std::thread thread_;
  Result<void> result_;
  protocol::Playback last_;
};

using Seen = std::vector<std::string>;

TEST(PlaybackServe, SendsTheSnapshotThenPacesEventsByTheClock) {
  Served s(threeCharacters());
  auto [first, status] = s.Round();
  // No "watch off" comes first: it is sent only when an earlier snapshot was shown.
  EXPECT_EQ(first, (Seen{"enter 1", "snap ana"}));
  EXPECT_EQ(status.At, 0ms);
  EXPECT_EQ(status.Total, 20000ms);
  EXPECT_EQ(status.Speed, 1);
  EXPECT_FALSE(status.Paused);

  // At speed 1 the position goes from 0 to 1500 ms, past the event at 1000.
  auto [events, later] = s.After(1500ms);
  EXPECT_EQ(events, (Seen{"ana 1"}));
  EXPECT_EQ(later.At, 1500ms);

  // 200 is cut to kMaxSpeed.
  EXPECT_EQ(s.Order("reproducir velocidad 200").second.Speed, 64);
  // Had one of these four acted, the Order after them would return its effect instead of speed 4.
  s.Say("reproducir velocidad 0");
  s.Say("reproducir velocidad dos");
  s.Say("reproducir ir 5000 ya");
  s.Say("noespectar");
  EXPECT_EQ(s.Order("reproducir velocidad 4").second.Speed, 4);
  EXPECT_EQ(s.Last().At, 1500ms);  // none of the ignored lines moved anything
}

TEST(PlaybackServe, SeeksByCommandAndFollowsByName) {
  Served s(threeCharacters());
  s.Start();
  // A seek leaves the spectator state, then lays the snapshot at the new position.
  auto [seek, at] = s.Order("reproducir ir 2500");
  EXPECT_EQ(seek, (Seen{"watch off", "enter 1", "snap ana", "ana 1"}));
  EXPECT_EQ(at.At, 2500ms);

  // Names match under case folding, so "leño" finds "LEÑO"; in the next line the "+" is read as a
  // space.
  EXPECT_EQ(s.Order("espectar leño").first, (Seen{"watch off", "enter 2", "snap leño", "leño 2"}));
  EXPECT_EQ(s.Order("espectar ANA+luz").first, (Seen{"watch off", "enter 1", "snap ana", "ana 1"}));
  s.Say("espectar nadie");
  s.Say("espectar ana luz");  // already followed
  // Going back from place 0 of 3 gives (3 + 0 - 1) % 3 = 2, which is Zed. Going on from 2 gives (2
  // + 1) % 3 = 0, Ana again, and "espectar" without a name also goes on by one.
  EXPECT_EQ(s.Order("espectar -").first, (Seen{"watch off", "enter 3", "snap zed"}));
  EXPECT_EQ(s.Order("espectar +").first, (Seen{"watch off", "enter 1", "snap ana", "ana 1"}));
  EXPECT_EQ(s.Order("espectar").first, (Seen{"watch off", "enter 2", "snap leño", "leño 2"}));
}

TEST(PlaybackServe, FollowsTheFirstWhenTheFollowedOneLeaves) {
  Served s(threeCharacters(), "zed", 8000ms);
  auto [first, status] = s.Round();
  EXPECT_EQ(first, (Seen{"enter 3", "snap zed"}));
  EXPECT_EQ(status.At, 8000ms);
  // The position passes from 8000 to 11000 ms. Zed's event at 9000 is sent first, and only then is
  // he found missing from the second block, so the first of its cast is shown instead.
  EXPECT_EQ(s.After(3000ms).first, (Seen{"zed 9", "watch off", "enter 1", "snap ana2"}));
}

TEST(PlaybackServe, EndsPausedAndPlaysAgainFromTheStart) {
  // A start past the end is cut to the duration, 20000 ms. The first status does not yet say
  // paused; the first tick finds the end reached and pauses.
  Served s(threeCharacters(), "", 99s);
  auto [first, status] = s.Round();
  EXPECT_EQ(first, (Seen{"enter 1", "snap ana2", "ana 12"}));
  EXPECT_EQ(status.At, 20000ms);
  EXPECT_TRUE(s.After(50ms).second.Paused);
  // Resuming at the end moves back to the start and shows a new snapshot; anywhere else it would
  // only lift the pause.
  auto [again, restarted] = s.Order("reproducir seguir");
  EXPECT_EQ(again, (Seen{"watch off", "enter 1", "snap ana"}));
  EXPECT_EQ(restarted.At, 0ms);
  EXPECT_FALSE(restarted.Paused);
  // Playing on while playing changes nothing.
  s.Say("reproducir seguir");
  const auto paused = s.Order("reproducir pausa");
  EXPECT_TRUE(paused.second.Paused) << paused.first.size() << " " << paused.second.At.count() << " "
                                    << paused.second.Speed;
  EXPECT_EQ(s.Last().At, 0ms);
}

TEST(PlaybackServe, NobodyPresentSendsOnlyStatuses) {
  const std::string empty = File(kHeader, {BlockOf(5000, 6000, {}, {}), EndRecord(6000)});
  Served s(empty, "", -5s);
  auto [first, status] = s.Round();
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(status.At, 5000ms);  // a negative start plays from the first block
  clientcore::Game game(clientcore::SessionContent());
  auto [client, server] = net::Pipe(kPipeCapacity);
  const auto rec = *recording::Recording::FromBytes(empty);
  std::thread serving(
      [&, server = std::move(server)]() mutable { (void)Serve(std::move(server), rec, "", 0ms); });
  // With nobody in the cast no EnterWorld ever comes, so Resume gives up. The limit keeps that
  // wait short.
  const auto link = clientcore::Link::Resume(std::move(client), game, {.AwaitLimit = 2 * clock::kSecond});
  EXPECT_FALSE(link.has_value());
  serving.join();
}

TEST(PlaybackServe, StatusesCarryWholeMilliseconds) {
  // The status carries 1.9 ms as 1: the part below a millisecond is cut, not rounded.
  Served s(threeCharacters(), "", 1900us);
  EXPECT_EQ(s.Round().second.At, 1ms);
}

TEST(PlaybackServe, EndsWithoutErrorWhenTheClientLeaves) {
  Served s(threeCharacters());
  s.Start();
  // The server may notice this in its reader or in a write that finds the stream closed; both end
  // without an error.
  s.Client().Close();
  const auto ended = s.Ended();
  EXPECT_TRUE(ended.has_value()) << ended.error().Text();
}

// The client's inbox holds 1,024 messages: a snapshot far larger than that, and commands sent at
// once while the server still flushes it, must all get through.
TEST(PlaybackServe, LargeSnapshotAndCommandsAtOnce) {
  std::vector<std::string> snapshot{wire(protocol::EnterWorld{1})};
  // The names alone take 750,000 bytes, so the server's 64 KiB buffer is written out many times
  // before the first status, while the pipe still has room for all of it.
  for (uint32_t i = 0; i < 5000; ++i)
    snapshot.push_back(wire(protocol::Spawn{.ID = 100 + i, .Name = std::string(150, 'n'), .X = 5, .Y = 5}));
  const auto rec = *recording::Recording::FromBytes(
      File(kHeader, {BlockOf(0, 60000, {{1, "Ana", snapshot}}, {}), EndRecord(60000)}));

  auto [client, server] = net::Pipe(kPipeCapacity);
  std::thread serving(
      [&, server = std::move(server)]() mutable { (void)Serve(std::move(server), rec, "", 0ms); });
  clientcore::Game game(clientcore::SessionContent());
  auto link = clientcore::Link::Resume(std::move(client), game);
  ASSERT_TRUE(link.has_value()) << link.error().Text();
  const auto begun = std::chrono::steady_clock::now();
  // The server takes one order at a time, yet sending must not wait for it. Orders keep their
  // sequence, so seeing speed 11 later means that the nine before it were taken too.
  for (int n = 2; n <= 11; ++n) ASSERT_TRUE((*link)->Send(protocol::PlaybackSpeed(n)).has_value()) << n;
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 2s);

  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline &&
         !(game.Watch.Playback && game.Watch.Playback->Speed == 11 && game.Actors.Order().size() >= 5000)) {
    (*link)->Drain(game);
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(game.Watch.Playback.has_value());
  EXPECT_EQ(game.Watch.Playback->Speed, 11);
  EXPECT_EQ(game.Actors.Order().size(), 5000u);  // every spawn; the own character comes with none
  (*link)->Close();
  serving.join();
}

}  // namespace
}  // namespace tarvik::playback
