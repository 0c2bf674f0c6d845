/*
 * Drives ComeBack against scripted servers held in memory. A test queues turns; each greeting
 * takes the next one and, unless it is down, starts a fake server on its own thread at the far end
 * of a pipe. The fixture counts greetings, installs and opens and keeps the reports and servers,
 * so a test can tell which path a run took as well as how it ended. An empty queue means a server
 * that stays down, so a test must queue a turn for each greeting that should get an answer.
 */
#include "ui/shell/comeback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "foundation/crypto/ed25519.h"
#include "foundation/files/memory_tree.h"
#include "foundation/text/encoding.h"
#include "game/clientcore/refused.h"
#include "platform/net/pipe.h"
#include "wire/identity/identity.h"
#include "wire/transport/conn.h"

namespace tarvik::shell {
namespace {

constexpr clientcore::LinkTimes kTimes{.AwaitLimit = 5 * clock::kSecond, .PingEvery = clock::kSecond};

// How one greeting goes: the connection fails, the server refuses the greeting, or it welcomes
// (as itself, or as another server) and then answers the entering message.
struct Turn {
  // No fake server is made for such a turn; the greeting itself fails, with an error that has no
  // refusal code.
  bool down = false;
  // Zero means a welcome; any other value is sent as the failure code in its place.
  uint8_t greetRefusal = 0;
  bool otherServer = false;
  // Applies to the token only: a sign-in with a ticket and a login are accepted whatever the turn
  // says.
  uint8_t resumeRefusal = 0;
};

// A game server over an in-memory connection for one greeting.
class FakeServer {
 public:
  FakeServer(Turn turn, const crypto::KeyPair& key, std::string id)
      : turn_(turn), key_(key), id_(std::move(id)) {
    auto [client, server] = net::Pipe();
    client_ = transport::NewConn(std::move(client));
    server_ = transport::NewConn(std::move(server));
    // Started last, because serve uses the connection, the turn, the key and the ID from its first
    // message on.
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeServer() {
    // Closing makes the pending receive fail, so serve returns and the join below can finish. The
    // join is required: destroying a thread that is still joinable ends the program.
    server_->Close();
    thread_.join();
  }
  // Gives the client end away, so it works once per server.
  std::unique_ptr<transport::Conn> TakeClient() { return std::move(client_); }
  std::vector<std::string> Seen() {
    // The serving thread may be adding a line while the test reads.
    const std::scoped_lock lock(mu_);
    return seen_;
  }

 private:
  void note(std::string what) {
    const std::scoped_lock lock(mu_);
    seen_.push_back(std::move(what));
  }
  // Answers until a receive or a send fails. Message kinds without a branch are ignored, and a
  // refused greeting does not end the loop; the closing of the connection does.
  void serve() {
    for (;;) {
      auto message = server_->Receive();
      if (!message) return;
      bool sent = true;
      if (message->Is<protocol::Hello>()) {
        if (turn_.greetRefusal != 0) {
          sent = bool(server_->Send({protocol::Failure{.Code = turn_.greetRefusal}}));
        } else {
          protocol::Welcome welcome;
          // Only the ID differs for another server. The key and the proof stay right, so the ID
          // alone has to make the client turn away.
          welcome.ServerID = turn_.otherServer ? "otro" : id_;
          const auto* pub = reinterpret_cast<const uint8_t*>(key_.Public.Bytes.data());
          welcome.ServerKey.assign(pub, pub + key_.Public.Bytes.size());
          // Signed with the private half of the key pair whose public half is in this welcome and,
          // in hex, in the fixture's server entry.
          const crypto::Signature proof = crypto::Sign(key_.Private, identity::TlsMessage(""));
          const auto* sig = reinterpret_cast<const uint8_t*>(proof.Bytes.data());
          welcome.Proof.assign(sig, sig + proof.Bytes.size());
          sent = bool(server_->Send({welcome}));
        }
      } else if (const auto* ping = message->As<protocol::Ping>()) {
        sent = bool(server_->Send({protocol::Pong{.Seq = ping->Seq}}));
      } else if (const auto* resume = message->As<protocol::Resume>()) {
        // Notes what arrived even when the answer is a refusal, so tests see refused tokens too.
        note("resume " + std::string(resume->Token.begin(), resume->Token.end()));
        sent = turn_.resumeRefusal != 0
                   ? bool(server_->Send({protocol::Failure{.Code = turn_.resumeRefusal}}))
                   : bool(server_->Send({protocol::EnterWorld{.ID = 7}}));
      } else if (const auto* auth = message->As<protocol::Authenticate>()) {
        note("authenticate " + std::string(auth->Token.begin(), auth->Token.end()));
        sent = bool(server_->Send({protocol::Account{.Name = "acc"}}));
      } else if (const auto* login = message->As<protocol::Login>()) {
        note("login " + login->Name);
        sent = bool(server_->Send({protocol::EnterWorld{.ID = 8}}));
      }
      if (!sent) return;
    }
  }

  Turn turn_;
  crypto::KeyPair key_;
  std::string id_;
  std::unique_ptr<transport::Conn> client_;
  std::unique_ptr<transport::Conn> server_;
  std::mutex mu_;
  std::vector<std::string> seen_;
  std::thread thread_;
};

// Stands in for reading a server: it installs nothing, counts the call in the fixture and reports
// progress once. The 2 scripts and the hash h2 are what a test later finds in the consent.
class FakeVisit final : public ServerVisit {
 public:
  explicit FakeVisit(std::atomic<int>& installs) : installs_(installs) {}
  std::string Licenses() const override { return ""; }
  int64_t Missing() const override { return 0; }
  size_t Scripts() const override { return 2; }
  std::string ScriptsHash() const override { return "h2"; }
  Result<void> Install(const Context&, const std::string&, tasks::ReportProgress progress) const override {
    ++installs_;
    progress({.Stage = "Bajando", .Done = 1, .Total = 2});
    return {};
  }

 private:
  std::atomic<int>& installs_;
};

class ComeBackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = crypto::GenerateKeyPair();
    ASSERT_TRUE(made);
    key = *made;
    server.ID = "srv";
    server.Name = "Orvane";
    server.Address = "127.0.0.1:1";
    server.Key = text::Hex(std::as_bytes(std::span(key.Public.Bytes)));
  }

  // The greeting of the next turn; when the turns run out, the server stays down.
  enter::Greet greet() {
    return [this](const std::string&, const std::string&) -> Result<std::unique_ptr<clientcore::Link>> {
      // Stays down unless a queued turn replaces it.
      Turn turn{.down = true};
      {
        const std::scoped_lock lock(mu);
        // Counted before the turn is looked at, so failed connections count as greetings too.
        ++greetings;
        if (!turns.empty()) {
          turn = turns.front();
          turns.pop_front();
        }
      }
      if (turn.down) return Fail("connection refused");
      auto fake = std::make_shared<FakeServer>(turn, key, server.ID);
      {
        const std::scoped_lock lock(mu);
        // Keeps the server and its thread alive after the greeting returns; the link needs its
        // answers, and the test reads its notes at the end.
        servers.push_back(fake);
      }
      return clientcore::Link::Greet(fake->TakeClient(), {"base", "hash"}, kTimes);
    };
  }

  // Builds a real app over an empty file tree, with the scripted greeting attached, and counts
  // each opening.
  Result<app::Opened> openGame() {
    ++opens;
    app::GameAssets assets;
    assets.Files = std::make_shared<files::MemoryTree>();
    TRY(std::unique_ptr<app::App> made, app::App::New(std::move(assets), {}, {}, log));
    return app::Opened{.App = std::move(made), .Greet = greet()};
  }

  // Waits of 1 and 2 milliseconds keep retries quick, while the deadline a minute away stays out
  // of reach of a normal run. With installed set, the game is already open and the first attempt
  // goes straight to greeting.
  ComeBack procedure(bool installed) {
    // Designated initializers must follow the order in which ComeBack declares its members.
    ComeBack c{.server = server,
               .token = {std::byte{'t'}, std::byte{'k'}},
               .character = "Ana",
               .until = text::Time::FromUnixNanos(wall.Now().UnixNanos).Add(std::chrono::seconds(60)),
               .visit = [this](const Context&, const Server&) -> Result<std::shared_ptr<const ServerVisit>> {
                 return std::make_shared<FakeVisit>(installs);
               },
               .open = [this](const Server&) { return openGame(); },
               .say =
                   [this](ResumeStage stage) {
                     const std::scoped_lock lock(mu);
                     stages.push_back(std::move(stage));
                   },
               .now = &wall,
               .first = clock::kMillisecond,
               .last = 2 * clock::kMillisecond};
    if (installed) {
      auto opened = openGame();
      EXPECT_TRUE(opened);
      c.opened = std::make_shared<app::Opened>(std::move(*opened));
      // Forgets the opening just made here, so that the counter shows only those the procedure
      // makes.
      opens = 0;
    }
    return c;
  }

  // Each report as its words and attempt number, such as "Entrando.../0"; reports not tied to an
  // attempt carry 0.
  std::vector<std::string> words() {
    const std::scoped_lock lock(mu);
    std::vector<std::string> out;
    for (const ResumeStage& s : stages) out.push_back(s.Words + "/" + std::to_string(s.Attempt));
    return out;
  }
  // Lines in the order of the greetings, then of arrival within each server.
  std::vector<std::string> seen() {
    const std::scoped_lock lock(mu);
    std::vector<std::string> out;
    for (const auto& s : servers) {
      // Takes the server's own lock while holding the fixture's. This cannot deadlock, since a
      // fake server never takes the fixture's lock.
      for (auto& line : s->Seen()) out.push_back(line);
    }
    return out;
  }

  clock::SystemWall wallClock;
  log::Logger log{wallClock};
  clock::SystemWall wall;
  crypto::KeyPair key;
  Server server;
  // Held by the callbacks and by words and seen. Test bodies set the turns and read the counts
  // directly, before and after a run.
  std::mutex mu;
  std::deque<Turn> turns;
  int greetings = 0;
  std::atomic<int> installs = 0;
  std::atomic<int> opens = 0;
  std::vector<ResumeStage> stages;
  std::vector<std::shared_ptr<FakeServer>> servers;
};

TEST_F(ComeBackTest, RetriesUntilTheServerIsBackThenResumesWithTheToken) {
  // A failed connection and the refusals 10 and 11 are each retried, and the fourth greeting is
  // welcomed.
  turns = {{.down = true}, {.greetRefusal = 10}, {.greetRefusal = 11}, {}};
  ComeBack c = procedure(true);
  auto back = c.Run({});
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(greetings, 4);
  EXPECT_EQ(installs, 0) << "the opened game is reused";
  EXPECT_EQ(back->Name, "Ana");
  EXPECT_FALSE(back->Restart);
  ASSERT_TRUE(back->Link);
  ASSERT_TRUE(back->Game);
  EXPECT_EQ(back->Opened, c.opened);
  EXPECT_EQ(seen(), (std::vector<std::string>{"resume tk"}));
  const std::vector<std::string> told = words();
  // The full run gives eight reports: two for each of the three failed attempts, one wait in the
  // fourth and one on entering.
  ASSERT_GE(told.size(), 4u);
  EXPECT_EQ(told[0], "Esperando al servidor.../1");
  EXPECT_NE(std::find(told.begin(), told.end(), "Esperando al servidor.../4"), told.end());
  EXPECT_EQ(told.back(), "Entrando.../0");
  back->Link->Close();
}

TEST_F(ComeBackTest, FinalErrorsEndAtOnce) {
  struct Case {
    const char* name;
    Turn turn;
    std::string gaveUp;
  };
  const Case cases[] = {
      {"another refusal", {.greetRefusal = 14}, "No se pudo volver a Orvane. "},
      {"another server", {.otherServer = true}, "No se pudo volver a Orvane. "},
      {"client of another version, no updater", {.greetRefusal = 1}, "No se pudo volver a Orvane. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The spare turn would welcome a second greeting, so a count of 1 shows that the first error
    // ended the run.
    turns = {c.turn, {}};
    greetings = 0;
    auto back = procedure(true).Run({});
    ASSERT_FALSE(back);
    EXPECT_EQ(greetings, 1);
    EXPECT_TRUE(GaveUp("Orvane", back.error()).starts_with(c.gaveUp)) << GaveUp("Orvane", back.error());
  }
  turns = {{.otherServer = true}};
  auto back = procedure(true).Run({});
  ASSERT_FALSE(back);
  EXPECT_TRUE(back.error().Is(enter::kNotListedKind));
}

TEST_F(ComeBackTest, ChangedFilesAreInstalledAgainInTheSameAttempt) {
  // The first greeting is refused for its files; the second, after the install, is welcomed.
  turns = {{.greetRefusal = 2}, {}};
  ComeBack c = procedure(true);
  // Holding the old game also keeps its address in use, so the pointer comparison below cannot
  // match by chance.
  const auto before = c.opened;
  auto back = c.Run({});
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(installs, 1);
  EXPECT_EQ(opens, 1);
  EXPECT_NE(back->Opened, before) << "the game opened from the new files";
  // A report ending in /2 would mean that a second attempt was needed.
  for (const std::string& w : words()) EXPECT_FALSE(w.ends_with("/2")) << w;
  const std::vector<std::string> told = words();
  EXPECT_NE(std::find(told.begin(), told.end(), "Bajando lo nuevo del servidor.../1"), told.end());
  ASSERT_TRUE(c.trust);
  EXPECT_EQ(c.trust->Hash, "h2");
  EXPECT_EQ(c.trust->Packages, 2u);
  back->Link->Close();
}

TEST_F(ComeBackTest, WithoutAnOpenedGameTheFirstAttemptReadsTheServer) {
  turns = {{}};
  ComeBack c = procedure(false);
  auto back = c.Run({});
  ASSERT_TRUE(back) << back.error().Text();
  // With no game open, the install step reports before the first wait for the server.
  EXPECT_EQ(words().front(), "Leyendo el servidor.../1");
  EXPECT_EQ(installs, 1);
  back->Link->Close();

  ComeBack none = procedure(false);
  // Without a way to read the server the run ends at once instead of retrying for the whole
  // minute.
  none.visit = nullptr;
  auto failed = none.Run({});
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().Is(kNoServer));
}

TEST_F(ComeBackTest, ANewerClientIsARestartWhenTheUpdateInstalledOne) {
  turns = {{.greetRefusal = 1}};
  ComeBack c = procedure(true);
  c.update = [](const Context&, const tasks::ReportProgress&) -> Result<bool> { return true; };
  auto back = c.Run({});
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_TRUE(back->Restart);
  // An empty engine tells a plain client restart from a switch to another engine.
  EXPECT_EQ(back->Engine, "");

  turns = {{.greetRefusal = 1}};
  c = procedure(true);
  // The updater found nothing to install, so the server's refusal 1 comes back as the outcome.
  c.update = [](const Context&, const tasks::ReportProgress&) -> Result<bool> { return false; };
  auto refused = c.Run({});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().CodeOf(clientcore::kRefused), 1);
}

TEST_F(ComeBackTest, ARefusedTokenSignsInAnewWithAFreshTicket) {
  // The first server welcomes but refuses the token; the second turn serves the joiner's new
  // greeting.
  turns = {{.resumeRefusal = 19}, {}};
  ComeBack c = procedure(true);
  int joins = 0;
  c.join = [&joins](const Server& s, const enter::Greet& g) {
    ++joins;
    return enter::Joiner({.ID = s.ID, .Address = s.Address, .Key = s.Key}, g,
                         []() -> Result<std::string> { return std::string("fresh"); });
  };
  auto back = c.Run({});
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(joins, 1);
  // The first line comes from the first server and the other two from the second.
  EXPECT_EQ(seen(), (std::vector<std::string>{"resume tk", "authenticate fresh", "login Ana"}));
  back->Link->Close();

  turns = {{.resumeRefusal = 19}};
  auto without = procedure(true).Run({});
  ASSERT_FALSE(without) << "no joiner: the refusal stands";
  EXPECT_EQ(without.error().CodeOf(clientcore::kRefused), 19);
}

TEST_F(ComeBackTest, ThePassedDeadlineAndACancelEndTheTries) {
  ComeBack late = procedure(true);
  // Already past, so Run gives up before its first greeting.
  late.until = text::Time::FromUnixNanos(wall.Now().UnixNanos).Add(-std::chrono::seconds(1));
  auto back = late.Run({});
  ASSERT_FALSE(back);
  EXPECT_EQ(GaveUp("Orvane", back.error()), "Orvane no volvió a tiempo después de reiniciarse.");
  EXPECT_EQ(greetings, 0);

  ComeBack down = procedure(true);
  // No turns are queued, so every greeting fails. Doubling is capped at the same 20 milliseconds,
  // which leaves room for several tries before the stop at 100.
  down.first = down.last = 20 * clock::kMillisecond;
  tasks::StopSource stop;
  std::thread cancel([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.Stop();
  });
  auto cancelled = down.Run(stop.Token());
  // Joined before the assertions, because a failed ASSERT returns from the test and would destroy
  // a joinable thread.
  cancel.join();
  ASSERT_FALSE(cancelled);
  EXPECT_TRUE(cancelled.error().Is(kCancelled));
  EXPECT_GT(greetings, 1) << "a server that stays down is tried again";
}

TEST(RetryableTest, RefusalsTenAndElevenAndEveryOtherErrorAreRetried) {
  EXPECT_TRUE(Retryable(Error("connection refused")));
  EXPECT_TRUE(Retryable(clientcore::Refused(10)));
  // Wrapping must keep the refusal code within reach.
  EXPECT_TRUE(Retryable(clientcore::Refused(11).Wrap("greet")));
  // An error without any code would be retried, so this shows that the code was found.
  EXPECT_FALSE(Retryable(clientcore::Refused(14)));
  EXPECT_FALSE(Retryable(clientcore::Refused(1)));
}

}  // namespace
}  // namespace tarvik::shell
