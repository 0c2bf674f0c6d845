/*
 * Runs a Link against a scripted server at the other end of an in-memory pipe. The script reads
 * what the link sends and answers on its own thread, while the test body greets, makes requests or
 * drains the inbox into a Game. What the script observes comes back to the test through atomics.
 * The two tests of a resumed stream need no script: they write the server's messages first and
 * open the link afterwards.
 */
#include "game/clientcore/link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/crypto/ed25519.h"
#include "game/clientcore/game.h"
#include "game/clientcore/refused.h"
#include "platform/net/pipe.h"
#include "wire/identity/identity.h"
#include "wire/protocol/resources.h"

namespace tarvik::clientcore {
namespace {

using namespace std::chrono_literals;

// The limit holds for each wait for a reply: 300 ms leaves a scripted peer time to answer and lets
// the tests of a silent server end soon.
constexpr LinkTimes kQuick{.AwaitLimit = 300 * clock::kMillisecond, .PingEvery = clock::kSecond};

// The server's end of an in-memory connection, run by a script on its own thread.
class Peer {
 public:
  Peer() {
    auto [client, server] = net::Pipe();
    client_ = transport::NewConn(std::move(client));
    server_ = transport::NewConn(std::move(server));
  }
  // Closing first makes a script that is blocked in Receive return, so that the join can end. A
  // test that never called Run has no thread to join.
  ~Peer() {
    server_->Close();
    if (thread_.joinable()) thread_.join();
  }
  // Call it at most once per Peer: assigning to a thread that is still joinable terminates the
  // program.
  void Run(std::function<void(transport::Conn&)> script) {
    thread_ = std::thread([this, script = std::move(script)] { script(*server_); });
  }
  // Gives the client's end away; a second call would return null.
  std::unique_ptr<transport::Conn> Client() { return std::move(client_); }
  transport::Conn& Server() { return *server_; }

 private:
  std::unique_ptr<transport::Conn> client_;
  std::unique_ptr<transport::Conn> server_;
  std::thread thread_;
};

// Reads until a message of the kind arrives, answering pings on the way.
template <class T>
bool ReadUntil(transport::Conn& conn) {
  // Gives up with false when the connection ends or a pong cannot be sent. Messages of other kinds
  // are read and thrown away.
  for (;;) {
    auto message = conn.Receive();
    if (!message) return false;
    if (message->Is<T>()) return true;
    if (const auto* ping = message->As<protocol::Ping>()) {
      if (!conn.Send({protocol::Pong{.Seq = ping->Seq}})) return false;
    }
  }
}

// A failed ASSERT leaves only this helper. The script that called it carries on, and its own reads
// and sends decide how it ends.
void Welcomes(transport::Conn& conn) {
  ASSERT_TRUE(ReadUntil<protocol::Hello>(conn));
  protocol::Welcome welcome;
  welcome.ServerID = "srv";
  welcome.Schema.Inventory = 20;
  ASSERT_TRUE(conn.Send({welcome}));
}

Game NewGame() { return Game(GameContent{}); }

TEST(Link, GreetsAndSignsIn) {
  Peer peer;
  std::atomic<bool> helloRight = false;
  peer.Run([&](transport::Conn& conn) {
    auto hello = conn.Receive();
    const auto* h = hello ? hello->As<protocol::Hello>() : nullptr;
    // Stored before the Welcome goes out, so the result is settled by the time Greet returns. The
    // test passes in only base and hash; the version and the languages are supplied by Greet.
    helloRight = h && h->Version == 16 && h->Base == "base" && h->Hash == "hash" &&
                 h->Langs == std::vector<std::string>{"es", "+resume"};
    protocol::Welcome welcome;
    welcome.ServerID = "srv";
    if (!conn.Send({welcome})) return;
    auto auth = conn.Receive();
    const auto* a = auth ? auth->As<protocol::Authenticate>() : nullptr;
    if (!a || std::string(a->Token.begin(), a->Token.end()) != "ticket") return;
    // A pong queued ahead of the reply, as the keep-alive makes possible.
    if (!conn.Send({protocol::Pong{.Seq = 7}, protocol::Account{.Name = "acc", .Characters = {"ana", "bo"}}}))
      return;
    if (!ReadUntil<protocol::Login>(conn)) return;
    if (!conn.Send({protocol::EnterWorld{.ID = 42}})) return;
    if (!ReadUntil<protocol::DeleteCharacter>(conn)) return;
    (void)conn.Send({protocol::Deleted{}});
  });
  auto link = Link::Greet(peer.Client(), {"base", "hash"}, kQuick);
  ASSERT_TRUE(link) << link.error().Text();
  EXPECT_TRUE(helloRight);
  EXPECT_EQ((*link)->Welcome().ServerID, "srv");
  auto account = (*link)->Authenticate("ticket");
  ASSERT_TRUE(account) << account.error().Text();
  EXPECT_EQ(account->Name, "acc");
  EXPECT_EQ(account->Characters, (std::vector<std::string>{"ana", "bo"}));
  Game game = NewGame();
  ASSERT_TRUE((*link)->Enter(protocol::Login{.Name = "ana"}, game));
  EXPECT_EQ(game.SelfID(), 42u);
  EXPECT_TRUE((*link)->Delete("bo"));
}

TEST(Link, RefusedGreetingClosesTheConnection) {
  // Declared outside the block because the script may write it until ~Peer has joined the thread.
  std::atomic<bool> closed = false;
  {
    Peer peer;
    peer.Run([&](transport::Conn& conn) {
      if (!ReadUntil<protocol::Hello>(conn)) return;
      if (!conn.Send({protocol::Failure{.Code = 1}})) return;
      closed = !conn.Receive().has_value();
    });
    auto link = Link::Greet(peer.Client(), {"b", "h"}, kQuick);
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().Text(),
              "Tu cliente es de otra versión que el servidor: cerralo y abrilo de nuevo para actualizarlo.");
    EXPECT_EQ(link.error().CodeOf(kRefused), 1);
    // Polls for up to a second (200 times 5 ms). This has to happen before ~Peer runs, since its
    // own Close would also end the script's Receive and the test would prove nothing about the
    // client.
    for (int i = 0; i < 200 && !closed; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(closed);  // seen by the server while the test still holds its end open
  }
}

TEST(Link, AnyOtherReplyToHelloLeavesWelcomeEmpty) {
  Peer peer;
  peer.Run([](transport::Conn& conn) {
    if (ReadUntil<protocol::Hello>(conn)) (void)conn.Send({protocol::Bye{}});
  });
  auto link = Link::Greet(peer.Client(), {"b", "h"}, kQuick);
  ASSERT_TRUE(link) << link.error().Text();
  EXPECT_EQ((*link)->Welcome().ServerID, "");
}

// No script runs, so nobody reads the Hello and only the await limit can end the greeting.
TEST(Link, SilentServerTimesOut) {
  Peer peer;
  const auto start = std::chrono::steady_clock::now();
  auto link = Link::Greet(peer.Client(), {"b", "h"}, kQuick);
  ASSERT_FALSE(link);
  EXPECT_EQ(link.error().Text(), "the server did not answer");
  // Repeats the AwaitLimit of kQuick and has to change with it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

// Pongs are passed over, and never restart the one deadline of the wait.
TEST(Link, PongsNeitherAnswerNorRestartTheWait) {
  Peer peer;
  std::atomic<bool> stop = false;
  peer.Run([&](transport::Conn& conn) {
    if (!ReadUntil<protocol::Hello>(conn)) return;
    while (!stop && conn.Send({protocol::Pong{.Seq = 1}})) std::this_thread::sleep_for(20ms);
  });
  const auto start = std::chrono::steady_clock::now();
  auto link = Link::Greet(peer.Client(), {"b", "h"}, kQuick);
  const auto took = std::chrono::steady_clock::now() - start;
  // Set only after Greet has returned. If a pong restarted the 300 ms wait, one every 20 ms would
  // keep Greet waiting for as long as the script sends.
  stop = true;
  ASSERT_FALSE(link);
  EXPECT_EQ(link.error().Text(), "the server did not answer");
  EXPECT_LT(took, 2s);
}

// A connection that ends during the wait has an error text of its own, distinct from that of a
// timeout.
TEST(Link, ClosedWhileAwaiting) {
  Peer peer;
  peer.Run([](transport::Conn& conn) {
    if (ReadUntil<protocol::Hello>(conn)) conn.Close();
  });
  auto link = Link::Greet(peer.Client(), {"b", "h"}, kQuick);
  ASSERT_FALSE(link);
  EXPECT_EQ(link.error().Text(), "the server closed the connection");
}

TEST(Link, WrongReplyKind) {
  Peer peer;
  peer.Run([](transport::Conn& conn) {
    Welcomes(conn);
    // Bye is a valid message but not the Dice that Roll expects, and the error names the kind that
    // came instead.
    if (ReadUntil<protocol::RollDice>(conn)) (void)conn.Send({protocol::Bye{}});
  });
  auto link = Link::Greet(peer.Client(), {"b", "h"}, kQuick);
  ASSERT_TRUE(link);
  auto dice = (*link)->Roll();
  ASSERT_FALSE(dice);
  EXPECT_EQ(dice.error().Text(), "unexpected reply Bye");
}

TEST(Link, ProvenByTheWelcomesKeyAndProof) {
  const auto keys = crypto::GenerateKeyPair().value();
  const std::string fingerprint(64, 'a');
  // Signs the text made from the fingerprint with the key whose public half the Welcome carries.
  // Proven is given its fingerprint by the test, so the pipe needs no certificate; for 64 letters
  // b the signed text differs and the same proof fails.
  const auto proof = crypto::Sign(keys.Private, identity::TlsMessage(fingerprint));
  Peer peer;
  peer.Run([&](transport::Conn& conn) {
    if (!ReadUntil<protocol::Hello>(conn)) return;
    protocol::Welcome welcome;
    for (const std::byte b : keys.Public.Bytes) welcome.ServerKey.push_back(static_cast<uint8_t>(b));
    for (const std::byte b : proof.Bytes) welcome.Proof.push_back(static_cast<uint8_t>(b));
    (void)conn.Send({welcome});
  });
  auto link = Link::Greet(peer.Client(), {"b", "h"}, kQuick);
  ASSERT_TRUE(link);
  EXPECT_TRUE((*link)->Proven(fingerprint));
  EXPECT_FALSE((*link)->Proven(std::string(64, 'b')));
}

// Codes without a text of their own, here 8 and 42, share the general refusal, while the error
// still carries the number it was made from, as 14 shows.
TEST(Link, RefusalTexts) {
  EXPECT_EQ(Refused(8).Text(), "El servidor rechazó el pedido.");
  EXPECT_EQ(Refused(42).Text(), "El servidor rechazó el pedido.");
  EXPECT_EQ(Refused(14).CodeOf(kRefused), 14);
  EXPECT_EQ(Refused(20).Text(),
            "Ese nombre está reservado para el staff del servidor: lo crea una cuenta con ese rol.");
}

TEST(Link, DrainAppliesWhatCameBeforeTheEnd) {
  Peer peer;
  peer.Run([](transport::Conn& conn) {
    Welcomes(conn);
    for (int i = 0; i < 10; ++i) {
      // Flags run from 1 to 10, so a final State of 10 shows that the last message before the
      // close was applied too.
      if (!conn.Send({protocol::State{.Flags = static_cast<uint16_t>(i + 1)}})) return;
    }
    conn.Close();
  });
  auto link = Link::Greet(peer.Client(), {"b", "h"}, kQuick);
  ASSERT_TRUE(link);
  while (!(*link)->Closed()) std::this_thread::sleep_for(5ms);
  Game game = NewGame();
  // The loop above has waited for the end, so this one call finds all ten states queued, applies
  // them and still returns false.
  EXPECT_FALSE((*link)->Drain(game));
  EXPECT_EQ(game.State, 10);
  (*link)->Close();
  (*link)->Close();
  EXPECT_TRUE((*link)->Closed());
  EXPECT_FALSE((*link)->Send(protocol::Attack{}));  // the transport's error, not a silent loss
}

// A full inbox holds the receiver back; nothing is dropped.
TEST(Link, FullInboxBlocksAndDropsNothing) {
  Peer peer;
  // 1024 + 200 = 1224 chats and a closing Bye, 201 messages more than the inbox holds.
  constexpr int kSent = kInboxSize + 200;
  peer.Run([](transport::Conn& conn) {
    Welcomes(conn);
    for (int i = 0; i < kSent; ++i) {
      if (!conn.Send({protocol::Chat{.From = "ana", .Text = std::to_string(i)}})) return;
    }
    (void)conn.Send({protocol::Bye{}});
  });
  auto link = Link::Greet(peer.Client(), {"b", "h"}, kQuick);
  ASSERT_TRUE(link);
  // Nothing drains during this pause, so the inbox can fill up and the receiver has to wait with
  // messages still unread.
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE((*link)->Closed());
  Game game = NewGame();
  // Bye is sent last, so once Over is set every chat before it has been applied. The limit of 400
  // rounds keeps a lost Bye from hanging the test.
  for (int rounds = 0; rounds < 400 && !game.Over; ++rounds) {
    (*link)->Drain(game);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(game.Over);
  // One line per chat: a count of 1224 rules out a loss, and a last line of "ana: 1223" shows that
  // the final chat came last.
  EXPECT_EQ(game.Console.Logged(), uint64_t{kSent});
  EXPECT_EQ(game.Console.Lines().back().Text, fmt::format("ana: {}", kSent - 1));
}

TEST(Link, StudioRepliesGoToTheHandlerOnly) {
  Peer peer;
  // Holds the script between its two replies: the first is sent while no handler is set, the
  // second only after OnStudio, so exactly one may be delivered.
  std::atomic<int> step = 0;
  peer.Run([&](transport::Conn& conn) {
    Welcomes(conn);
    if (!conn.Send({protocol::StudioReply{}})) return;
    while (step == 0) std::this_thread::sleep_for(2ms);
    // The Bye follows the reply on the same connection, so when the game is over the receiver has
    // already passed the reply to the handler.
    if (!conn.Send({protocol::StudioReply{}, protocol::Bye{}})) return;
  });
  auto link = Link::Greet(peer.Client(), {"b", "h"}, kQuick);
  ASSERT_TRUE(link);
  std::this_thread::sleep_for(50ms);
  std::atomic<int> delivered = 0;
  (*link)->OnStudio([&](const protocol::Message& reply) { delivered += reply.Is<protocol::StudioReply>(); });
  step = 1;
  Game game = NewGame();
  for (int i = 0; i < 200 && !game.Over; ++i) {
    (*link)->Drain(game);
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_TRUE(game.Over);
  EXPECT_EQ(delivered, 1);
}

TEST(Link, PingsAreMeasured) {
  Peer peer;
  peer.Run([](transport::Conn& conn) {
    Welcomes(conn);
    // No Bye ever comes from the client here, so this keeps answering until the connection closes.
    ReadUntil<protocol::Bye>(conn);  // answers every ping
  });
  auto link = Link::Greet(peer.Client(), {"b", "h"},
                          {.AwaitLimit = clock::kSecond, .PingEvery = 10 * clock::kMillisecond});
  ASSERT_TRUE(link);
  for (int i = 0; i < 200 && !(*link)->Ping().Measured; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE((*link)->Ping().Measured);
  EXPECT_GT((*link)->Ping().Time, 0);
}

TEST(Link, OldPingsArePrunedBeyond256) {
  // Pings take their time stamps from this clock but are not paced by it: 300 of them arrive below
  // while it stands still.
  clock::ManualMonotonic clock;
  Peer peer;
  std::atomic<int> pings = 0;
  peer.Run([&](transport::Conn& conn) {
    Welcomes(conn);
    for (;;) {  // never answers
      auto message = conn.Receive();
      if (!message) return;
      pings += message->Is<protocol::Ping>();
    }
  });
  auto link = Link::Greet(peer.Client(), {"b", "h"},
                          {.Clock = &clock, .AwaitLimit = clock::kSecond, .PingEvery = clock::kMillisecond});
  ASSERT_TRUE(link);
  while (pings < 300) std::this_thread::sleep_for(1ms);
  const Link::PingBook kept = (*link)->Pings();
  EXPECT_GE(kept.Outstanding, 300u);  // all younger than 30 seconds: kept
  // One second past the age of 30 seconds up to which unanswered pings are kept, so all those
  // stamped so far become old together.
  clock.Advance(31 * clock::kSecond);
  const clock::Nanos jump = clock.Now();
  // Every ping numbered from here on is stamped after the jump, and the first of them finds more
  // than 256 unanswered, so it forgets every one stamped before.
  const uint32_t from = (*link)->Pings().Sent;
  Link::PingBook book = (*link)->Pings();
  while (book.Sent <= from) {
    std::this_thread::sleep_for(1ms);
    book = (*link)->Pings();
  }
  EXPECT_GE(book.Oldest, jump);
  EXPECT_GE(book.Outstanding, 1u);
  // For example, with 305 sent at the first reading and 312 now, at most 7 may remain.
  EXPECT_LE(book.Outstanding, book.Sent - kept.Sent);  // none of those counted before the jump
}

TEST(Link, PingIDsCountModulo32Bits) {
  // The id is 0x80000001 plus the count, modulo 2^32: a count of 0x7FFFFFFE gives 0xFFFFFFFF, and
  // the next one wraps to 0.
  EXPECT_EQ(PingID(0), 0x80000001u);
  EXPECT_EQ(PingID(1), 0x80000002u);
  EXPECT_EQ(PingID(0x7FFFFFFEu), 0xFFFFFFFFu);
  EXPECT_EQ(PingID(0x7FFFFFFFu), 0u);
}

TEST(Link, ResumeBeginsWithEnterWorld) {
  auto [client, server] = net::Pipe();
  auto serverConn = transport::NewConn(std::move(server));
  // Both messages are written before a link exists. Resume consumes the EnterWorld itself, and the
  // State stays in the inbox until a Drain.
  ASSERT_TRUE(serverConn->Send({protocol::EnterWorld{.ID = 9}, protocol::State{.Flags = 3}}));
  Game game = NewGame();
  auto link = Link::Resume(std::move(client), game, kQuick);
  ASSERT_TRUE(link) << link.error().Text();
  EXPECT_EQ(game.SelfID(), 9u);
  EXPECT_TRUE((*link)->Welcome().ServerID.empty());
  EXPECT_EQ((*link)->Fingerprint(), "");
  // The receiver works on its own thread and may not have queued the State yet, so one Drain might
  // find nothing.
  for (int i = 0; i < 100 && game.State == 0; ++i) {
    (*link)->Drain(game);
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(game.State, 3);
}

TEST(Link, ResumeRefusesAnotherFirstMessage) {
  auto [client, server] = net::Pipe();
  auto serverConn = transport::NewConn(std::move(server));
  ASSERT_TRUE(serverConn->Send({protocol::State{.Flags = 3}}));
  Game game = NewGame();
  auto link = Link::Resume(std::move(client), game, kQuick);
  ASSERT_FALSE(link);
  EXPECT_EQ(link.error().Text(), "unexpected reply State");
  // Receive comes back empty because the failed Resume gave up its end of the pipe.
  EXPECT_FALSE(serverConn->Receive());  // the stream was closed
}

}  // namespace
}  // namespace tarvik::clientcore
