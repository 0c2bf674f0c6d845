// The client's side of one connection to a game server. A Link owns the framed connection, a
// receiver task that queues every incoming message in an inbox of 1024, and a keep-alive task that
// pings once a second and measures the round trip. The start-up exchanges (greeting, signing in,
// dice, entering, deleting) are requests that await one reply; afterwards the play screen drains
// the inbox into its Game each tick and sends what the player does.
//
// The receiver never drops a message: with the inbox full it stops reading the connection until
// the inbox has room or the link is closed. Pongs are measured by the receiver and never taken
// for the reply of a start-up exchange.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/clock/clock.h"
#include "foundation/error/error.h"
#include "foundation/tasks/channel.h"
#include "foundation/tasks/stop.h"
#include "platform/net/stream.h"
#include "wire/protocol/codec.h"
#include "wire/protocol/session.h"
#include "wire/transport/conn.h"

namespace tarvik::clientcore {

class Game;

inline constexpr size_t kInboxSize = 1024;

// Timings of a link; tests shorten them.
struct LinkTimes {
  const clock::Monotonic* Clock = nullptr;  // null: the system's monotonic clock
  clock::Nanos AwaitLimit = 30 * clock::kSecond;
  clock::Nanos PingEvery = clock::kSecond;
};

// The game that a Hello names: its mod stack's identity and content hash.
struct StackId {
  std::string Base;
  std::string Hash;
};

struct Account {
  std::string Name;
  std::vector<std::string> Characters;
};

// The id of a ping, from the number of pings sent before it; counted modulo 2^32.
uint32_t PingID(uint32_t sentBefore);

using StudioHandler = std::function<void(const protocol::Message&)>;

class Link {
 public:
  // Greets the server over a dialled connection. A Failure reply fails with kRefused; any other
  // reply opens the link, whose Welcome stays empty unless the reply was a Welcome.
  static Result<std::unique_ptr<Link>> Greet(std::unique_ptr<transport::Conn> conn, const StackId& stack,
                                             LinkTimes times = {});
  // Opens a link over a stream that begins with EnterWorld (a recorded session) and applies it.
  static Result<std::unique_ptr<Link>> Resume(std::unique_ptr<net::Stream> stream, Game& game,
                                              LinkTimes times = {});

  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;
  // Closes the link and waits for its two tasks, which end at once on a closed connection.
  ~Link();

  const protocol::Welcome& Welcome() const { return welcome_; }

  Result<Account> Authenticate(const std::string& token);
  Result<protocol::Dice> Roll();
  // Sends Login or CreateCharacter, awaits EnterWorld and applies it to the game.
  Result<void> Enter(protocol::MessageRef message, Game& game);
  Result<void> Delete(const std::string& name);

  // The server certificate's fingerprint; empty over a plain stream.
  const std::string& Fingerprint() const { return conn_->Fingerprint(); }
  // Whether the Welcome's key and proof prove that fingerprint.
  bool Proven(const std::string& fingerprint) const;

  // Applies every queued message to the game without waiting. False once the connection has
  // ended and everything it delivered has been applied.
  bool Drain(Game& game);
  // How many messages wait in the inbox now.
  size_t Waiting() const { return inbox_.Size(); }
  Result<void> Send(protocol::MessageRef message) { return conn_->Send({message}); }

  bool Closed() const { return done_.Stopped() || gone_.load(); }
  // Ends the link; harmless when already closed.
  void Close();

  // The last round-trip time, and whether one has been measured.
  struct RoundTrip {
    clock::Nanos Time = 0;
    bool Measured = false;
  };
  RoundTrip Ping() const;

  // Replaces the handler of studio replies. It runs on the receiver task and must only hand the
  // reply over; replies that arrive without a handler are dropped.
  void OnStudio(StudioHandler handler);

  // The keep-alive's book of pings, read under one lock (for tests of the pruning): how many
  // were sent, how many are still unanswered, and when the oldest unanswered one was sent.
  struct PingBook {
    uint32_t Sent = 0;
    size_t Outstanding = 0;
    clock::Nanos Oldest = 0;  // 0 with none unanswered
  };
  PingBook Pings() const;

 private:
  Link(std::unique_ptr<transport::Conn> conn, LinkTimes times);

  void start();
  void startKeepAlive();
  void receive();
  void keepAlive();
  Result<void> ping();
  void pong(uint32_t seq);
  void abandon();
  Result<protocol::Message> await();
  Result<protocol::Message> request(protocol::MessageRef message);
  template <class Reply>
  Result<Reply> expect(protocol::MessageRef message);

  std::unique_ptr<transport::Conn> conn_;
  const clock::Monotonic& clock_;
  LinkTimes times_;
  protocol::Welcome welcome_;
  tasks::Channel<protocol::Message> inbox_{kInboxSize};
  tasks::StopSource done_;
  std::once_flag closeOnce_;
  std::atomic<bool> gone_{false};
  std::atomic<std::shared_ptr<const StudioHandler>> studio_;
  std::atomic<int64_t> rtt_{0};
  mutable std::mutex pingMu_;
  std::map<uint32_t, clock::Nanos> sent_;
  uint32_t seq_ = 0;
  std::thread receiver_;
  std::thread keeper_;
};

}  // namespace tarvik::clientcore
