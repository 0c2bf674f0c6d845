/*
 * Runs the client's end of a server connection with two threads of its own. The receiver moves
 * messages from the connection into an inbox, and the keeper sends pings at intervals. The
 * caller's side either sends a request and waits for the next reply, or drains the inbox into the
 * game. Greet and Resume wait for the first reply before pings start, and closing the link stops
 * both threads.
 */
#include "game/clientcore/link.h"

#include <utility>

#include "game/clientcore/game.h"
#include "game/clientcore/refused.h"
#include "wire/identity/identity.h"
#include "wire/protocol/world.h"

namespace tarvik::clientcore {
namespace {

const clock::SystemMonotonic kSystemClock;

// Beyond this many unanswered pings, those older than kPingForgotten are forgotten.
constexpr size_t kPingsKept = 256;
constexpr clock::Nanos kPingForgotten = 30 * clock::kSecond;

}  // namespace

// Adding modulo 2^32 gives each count its own id: 0 becomes 0x80000001, and large counts wrap
// round.
uint32_t PingID(uint32_t sentBefore) { return sentBefore + 0x80000001u; }

Link::Link(std::unique_ptr<transport::Conn> conn, LinkTimes times)
    : conn_(std::move(conn)), clock_(times.Clock ? *times.Clock : kSystemClock), times_(times) {}

// Both threads use this object, so they must end before its members go. Closing comes first, or
// the joins could wait forever; the keeper may not have been started if the first reply failed.
Link::~Link() {
  Close();
  if (receiver_.joinable()) receiver_.join();
  if (keeper_.joinable()) keeper_.join();
}

Result<std::unique_ptr<Link>> Link::Greet(std::unique_ptr<transport::Conn> conn, const StackId& stack,
                                          LinkTimes times) {
  std::unique_ptr<Link> link(new Link(std::move(conn), times));
  link->start();
  const protocol::Hello hello{.Version = protocol::kProtocolVersion,
                              .Base = stack.Base,
                              .Hash = stack.Hash,
                              .Langs = {"es", "+resume"}};
  auto reply = link->request(hello);
  if (!reply) {
    link->abandon();
    return Fail(reply.error());
  }
  if (const auto* welcome = reply->As<protocol::Welcome>()) link->welcome_ = *welcome;
  link->startKeepAlive();
  return link;
}

// Sends no request: the server is expected to speak first, with EnterWorld. The game receives that
// message before the link is returned, and any other reply closes the link and becomes an error.
Result<std::unique_ptr<Link>> Link::Resume(std::unique_ptr<net::Stream> stream, Game& game, LinkTimes times) {
  std::unique_ptr<Link> link(new Link(transport::NewConn(std::move(stream)), times));
  link->start();
  auto reply = link->await();
  if (reply && !reply->Is<protocol::EnterWorld>()) reply = Fail("unexpected reply {}", reply->Name());
  if (!reply) {
    link->abandon();
    return Fail(reply.error());
  }
  game.Apply(*reply);
  link->startKeepAlive();
  return link;
}

void Link::start() {
  receiver_ = std::thread([this] { receive(); });
}

void Link::startKeepAlive() {
  keeper_ = std::thread([this] { keepAlive(); });
}

void Link::abandon() { Close(); }

// May be called repeatedly and from several threads, since the body runs once. The stop token
// reaches the keeper's sleep and the receiver's wait on the inbox.
void Link::Close() {
  std::call_once(closeOnce_, [this] {
    done_.Stop();
    conn_->Close();
  });
}

Result<Account> Link::Authenticate(const std::string& token) {
  const protocol::Authenticate message{.Token = protocol::Bytes(token.begin(), token.end())};
  TRY(const auto account, expect<protocol::Account>(message));
  return Account{account.Name, account.Characters};
}

Result<protocol::Dice> Link::Roll() { return expect<protocol::Dice>(protocol::RollDice{}); }

// A refusal, timeout or unexpected reply returns early and leaves the game untouched.
Result<void> Link::Enter(protocol::MessageRef message, Game& game) {
  TRY(const auto entered, expect<protocol::EnterWorld>(message));
  game.Apply(protocol::Message(entered));
  return {};
}

Result<void> Link::Delete(const std::string& name) {
  TRY(const auto deleted, expect<protocol::Deleted>(protocol::DeleteCharacter{.Name = name}));
  static_cast<void>(deleted);
  return {};
}

// Relies on the Welcome that Greet stored; Resume does not fill it.
bool Link::Proven(const std::string& fingerprint) const {
  return identity::CheckTLS(std::as_bytes(std::span(welcome_.ServerKey)), fingerprint,
                            std::as_bytes(std::span(welcome_.Proof)));
}

template <class Reply>
Result<Reply> Link::expect(protocol::MessageRef message) {
  // A Failure message has already become an error in await, so a mismatch below means some other
  // message type.
  TRY(auto reply, request(message));
  auto* wanted = reply.template As<Reply>();
  if (!wanted) return Fail("unexpected reply {}", reply.Name());
  return std::move(*wanted);
}

// Replies are not matched to requests: the next message other than a Pong is taken as the answer.
// Requests must therefore run one at a time and not alongside Drain, which empties the same inbox.
Result<protocol::Message> Link::request(protocol::MessageRef message) {
  TRY_VOID(Send(message));
  return await();
}

// One deadline covers the whole wait: Pongs, already measured by the receiver, are passed over
// without starting it again, so a server that only answers pings still times out.
Result<protocol::Message> Link::await() {
  const tasks::StopToken until = tasks::StopToken().WithTimeout(clock_, times_.AwaitLimit);
  for (;;) {
    auto next = inbox_.Receive(until);
    if (!next) {
      if (next.error().Is(kClosed)) return Fail("the server closed the connection");
      return Fail(kTimeout, "the server did not answer");
    }
    if (next->Is<protocol::Pong>()) continue;
    if (const auto* failure = next->As<protocol::Failure>()) return Fail(Refused(failure->Code));
    return std::move(*next);
  }
}

// Applies what is queued without waiting. The result turns false once the inbox is both closed and
// empty, so messages that arrived before the close still reach the game. One that slips in after
// the failed TryReceive keeps the result true and waits for the next call.
bool Link::Drain(Game& game) {
  for (;;) {
    auto next = inbox_.TryReceive();
    if (!next) return !(inbox_.Closed() && inbox_.Size() == 0);
    game.Apply(*next);
  }
}

void Link::receive() {
  for (;;) {
    auto message = conn_->Receive();
    if (!message) break;
    if (message->Is<protocol::StudioReply>()) {
      // Runs on the receiver thread, so a slow handler delays later messages. The loaded pointer
      // keeps the handler alive if OnStudio replaces it meanwhile; with none set, the reply is
      // dropped.
      if (const auto handler = studio_.load()) (*handler)(*message);
      continue;
    }
    // Measured on arrival, so time spent in the inbox does not count towards the round trip.
    if (const auto* pong = message->As<protocol::Pong>()) this->pong(pong->Seq);
    if (!inbox_.Send(std::move(*message), done_.Token())) break;
  }
  // The inbox closes first, so that whoever sees the link closed also finds its inbox closed.
  inbox_.Close();
  gone_.store(true);
}

void Link::keepAlive() {
  const tasks::StopToken stop = done_.Token();
  // Sleeping first puts the first ping one interval after the start. A failed send ends the loop.
  while (stop.Sleep(times_.PingEvery)) {
    if (!ping()) break;
  }
}

Result<void> Link::ping() {
  uint32_t id = 0;
  {
    std::scoped_lock lock(pingMu_);
    id = PingID(seq_++);
    const clock::Nanos now = clock_.Now();
    // Recorded before sending, so even an immediate Pong finds its entry. The lock is released
    // before Send, so a slow write does not hold up pong.
    sent_[id] = now;
    if (sent_.size() > kPingsKept) {
      // Recent pings survive even above the limit: with 300 entries all under 30 seconds old, none
      // is removed.
      std::erase_if(sent_, [&](const auto& entry) { return now - entry.second > kPingForgotten; });
    }
  }
  return Send(protocol::Ping{.Seq = id});
}

void Link::pong(uint32_t seq) {
  clock::Nanos sentAt = 0;
  {
    std::scoped_lock lock(pingMu_);
    const auto found = sent_.find(seq);
    // An unknown id or a second answer to the same ping is ignored, since the first answer erased
    // the entry.
    if (found == sent_.end()) return;
    sentAt = found->second;
    sent_.erase(found);
  }
  rtt_.store(clock_.Now() - sentAt);
}

Link::RoundTrip Link::Ping() const {
  const int64_t rtt = rtt_.load();
  // The flag stays false while no positive round trip has been stored.
  return {rtt, rtt > 0};
}

void Link::OnStudio(StudioHandler handler) {
  studio_.store(std::make_shared<const StudioHandler>(std::move(handler)));
}

Link::PingBook Link::Pings() const {
  // Held throughout, so the count, the number outstanding and the oldest time describe the same
  // moment.
  std::scoped_lock lock(pingMu_);
  PingBook book{.Sent = seq_, .Outstanding = sent_.size()};
  bool first = true;
  for (const auto& [id, at] : sent_) {
    // The first entry sets Oldest whatever its initial value; with no pings outstanding that
    // initial value stays.
    if (first || at < book.Oldest) book.Oldest = at;
    first = false;
  }
  return book;
}

}  // namespace tarvik::clientcore
