#include "sample/standin/standin.h"

#include "sample/standin/control.h"

#include "sample/standin/expect_testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"
#include "platform/http/client.h"
#include "platform/net/pipe.h"
#include "platform/net/tls.h"
#include "wire/identity/identity.h"
#include "wire/protocol/preamble.h"
#include "wire/protocol/resources.h"
#include "wire/transport/conn.h"

namespace tarvik::standin {
namespace {

using namespace protocol;
using namespace std::chrono_literals;

enum class Way { kTls, kPipe };

// Checks the proof with the key that the same Welcome carries, so true means only that this key
// signed this fingerprint. Whether the key is the server's own is compared separately in
// WelcomeProvesTheCertificateWithTheServerKey.
bool proven(const Welcome& welcome, std::string_view fingerprint) {
  return identity::CheckTLS(std::as_bytes(std::span(welcome.ServerKey)), fingerprint,
                            std::as_bytes(std::span(welcome.Proof)));
}

// Many tests rely on these exact values: the hash is the one hello() names, and "ana" starts with
// a single character.
Options baseOptions(const files::Path& folder, const crypto::PublicKey& issuer) {
  Options options;
  options.Folder = folder;
  options.Issuer = issuer;
  options.Schema.Classes = {"Mage", ""};  // the second class cannot be chosen
  options.Schema.Races = {"Human", "Elf"};
  options.Schema.Genders = {"Man", "Woman"};
  options.Schema.Homes = {"Town"};
  options.Schema.Skills = {"Magic", "Stealth"};
  // Skills of 4 and 6 use these points up exactly and are accepted, while 9 and 9 make 18 and are
  // refused.
  options.Schema.SkillPoints = 10;
  options.Content.Hash = "c0ffee";
  options.Content.ArtifactsURL = "https://artifacts.example";
  // One file per page turns the two files below into pages 0 and 1, so page 2 is the first one
  // past the end.
  options.Content.FilesPerPage = 1;
  // The first file fills 64 whole chunks and leaves 5 bytes for a 65th, which gives both full and
  // short chunk answers.
  options.Content.Files = {{"maps/1.map", std::string(64 * kChunkBytes + 5, 'm')}, {"texts.toml", "a = 1\n"}};
  options.Accounts["ana"] = {"Ana"};
  return options;
}

class StandinTest : public files::TestFolder, public ::testing::WithParamInterface<Way> {
 protected:
  // The clock is set once from the system time. Tickets are issued from this same clock, which is
  // also handed to the server, so a ticket's age does not depend on how long the test runs.
  StandinTest()
      : wall_(clock::WallTime{.UnixNanos = int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                       std::chrono::system_clock::now().time_since_epoch())
                                                       .count())}),
        issuer_(*crypto::GenerateKeyPair()) {}

  // The old server is destroyed before the next one is made, so two never hold the folder at once.
  // A second call in one test therefore acts as a restart that finds what the first one stored.
  void start(Options options) {
    server_.reset();
    auto server = GetParam() == Way::kTls ? Server::Start(std::move(options), wall_)
                                          : Server::Detached(std::move(options), wall_);
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);
  }
  void start() { start(baseOptions(root() / "server", issuer_.Public)); }

  // Returns a connection on which nothing has been sent yet, so the caller chooses between the
  // preamble, content requests and a greeting.
  std::unique_ptr<transport::Conn> connect() {
    std::unique_ptr<net::Stream> stream;
    if (GetParam() == Way::kTls) {
      // Accepts whatever certificate is presented; the tests compare fingerprints themselves,
      // including after the certificate has changed.
      net::TlsClientOptions tls{.check = [](auto) { return Result<void>{}; }};
      auto dialled = net::DialTls(server_->Address(), tls, net::After(5s));
      EXPECT_TRUE(dialled) << dialled.error().Text();
      if (!dialled) return nullptr;
      stream = std::move(*dialled);
    } else {
      auto [client, served] = net::Pipe();
      server_->Serve(std::move(served));
      stream = std::move(client);
    }
    auto conn = transport::NewConn(std::move(stream));
    // With a deadline, an answer that never comes fails the read instead of hanging the test.
    EXPECT_TRUE(conn->SetReadDeadline(net::After(10s)));
    return conn;
  }

  // Returns the next message, which must be of kind T.
  template <MessageRecord T>
  static T expect(transport::Conn& conn) {
    return ExpectNext<T>(conn);
  }
  // Fails the test unless the next message is a Failure. The tests compare the code with plain
  // numbers, the values of Refusal: 14 is kTicket, for example, so renumbering the enum shows up
  // here.
  static uint8_t refusal(transport::Conn& conn) { return expect<Failure>(conn).Code; }

  Hello hello() const { return Hello{.Version = kProtocolVersion, .Base = "sample", .Hash = "c0ffee"}; }
  // Needs a running server, because the ticket names that server's key. `age` moves the time of
  // issue back from now, and `issuer` replaces the key the server was told to accept. The name
  // "Ana Name" belongs to the account, not to a character, and comes back in Account.
  std::string ticket(std::string_view account = "ana", std::string_view audience = "standin",
                     std::chrono::seconds age = 0s, const crypto::PrivateKey* issuer = nullptr) const {
    const auto issued =
        std::chrono::system_clock::time_point(std::chrono::nanoseconds(wall_.Now().UnixNanos)) - age;
    return *identity::Issue(issuer ? *issuer : issuer_.Private, account, "Ana Name", audience,
                            server_->KeyFingerprint(), issued);
  }
  static Authenticate authenticate(std::string_view text) {
    return Authenticate{.Token = Bytes(text.begin(), text.end())};
  }
  struct Entered {
    uint32_t ID = 0;
    std::vector<Spawn> Present;  // everyone else already there
  };
  // Reads what entering gives: EnterWorld, the map, the player's own Spawn, everyone present,
  // the ground, the player's numbers and inventory, and the welcome.
  static Entered enteredWith(transport::Conn& conn) {
    Entered out{.ID = expect<EnterWorld>(conn).ID};
    EXPECT_EQ(expect<ChangeMap>(conn).Map, 1);
    EXPECT_EQ(expect<Spawn>(conn).ID, out.ID);
    auto next = conn.Receive();
    // The count of players present is not announced, so this reads until something other than a
    // Spawn arrives. That message has already been taken off the connection, which is why Ground
    // is checked by hand below and not through expect.
    for (; next && next->Is<Spawn>(); next = conn.Receive()) out.Present.push_back(*next->As<Spawn>());
    EXPECT_TRUE(next && next->Is<Ground>()) << (next ? next->Name() : "nothing");
    expect<Stats>(conn);
    expect<Inventory>(conn);
    expect<Skills>(conn);
    EXPECT_EQ(expect<Notice>(conn).Key, "welcome");
    return out;
  }
  static uint32_t entered(transport::Conn& conn) { return enteredWith(conn).ID; }
  // A connection that has greeted and signed in as "ana".
  std::unique_ptr<transport::Conn> signedIn() {
    // Every call issues a new ticket, since a ticket is accepted only once. Tests call this twice
    // to have two connections signed in to the same account.
    auto conn = connect();
    EXPECT_TRUE(conn->Send({hello()}));
    expect<Welcome>(*conn);
    EXPECT_TRUE(conn->Send({authenticate(ticket())}));
    expect<Account>(*conn);
    return conn;
  }

  // The server keeps a reference to this clock. Members are destroyed in reverse order, so server_
  // must stay declared after wall_.
  clock::ManualWall wall_;
  crypto::KeyPair issuer_;
  std::unique_ptr<Server> server_;
};

INSTANTIATE_TEST_SUITE_P(Ways, StandinTest, ::testing::Values(Way::kTls, Way::kPipe),
                         [](const auto& info) { return info.param == Way::kTls ? "Tls" : "Pipe"; });

TEST_P(StandinTest, AnswersThePreambleRawThenServesFrames) {
  start();
  auto conn = connect();
  const auto question = PreambleRequest();
  // The question goes out without framing and the answer is read from the bare stream, before any
  // frame is used on this connection.
  ASSERT_TRUE(conn->WriteRaw(question));
  auto engine = ReadPreambleAnswer(conn->Raw());
  ASSERT_TRUE(engine) << engine.error().Text();
  EXPECT_EQ(engine->Code, "dev");
  EXPECT_EQ(engine->Protocol, kProtocolVersion);
  // A matching Pong shows that the preamble left no stray bytes in front of the frames, and that a
  // Ping needs no greeting.
  ASSERT_TRUE(conn->Send({Ping{.Seq = 3}}));
  EXPECT_EQ(expect<Pong>(*conn).Seq, 3u);
}

TEST_P(StandinTest, ContentVisitPagesTheManifestAndAnswersSixtyFourChunksInOrder) {
  start();
  auto conn = connect();
  // No Hello is sent in this test: manifest, artifact and chunk requests are answered on a
  // connection that has not greeted.
  ASSERT_TRUE(conn->Send({GetManifest{.Page = 0}}));
  const Manifest first = expect<Manifest>(*conn);
  EXPECT_EQ(first.Pages, 2);
  ASSERT_EQ(first.Files.size(), 1u);
  EXPECT_EQ(first.Files[0].Path, "maps/1.map");
  ASSERT_TRUE(conn->Send({GetManifest{.Page = 1}}));
  const Manifest second = expect<Manifest>(*conn);
  ASSERT_EQ(second.Files.size(), 1u);
  EXPECT_EQ(second.Files[0].Path, "texts.toml");
  ASSERT_TRUE(conn->Send({GetArtifacts{}}));
  EXPECT_EQ(expect<Artifacts>(*conn).URL, "https://artifacts.example");

  // 64 requests outstanding at once, then each answer in the order asked, nothing between.
  const BaseFile& big = first.Files[0];
  // All requests are written before the first answer is read, so the offsets checked below would
  // reveal any answer out of turn.
  for (uint32_t i = 0; i < 64; ++i) {
    ASSERT_TRUE(conn->Send({GetChunk{.Hash = big.Hash, .Offset = i * uint32_t(kChunkBytes)}}));
  }
  for (uint32_t i = 0; i < 64; ++i) {
    const Chunk chunk = expect<Chunk>(*conn);
    EXPECT_EQ(chunk.Offset, i * kChunkBytes);
    // Size is the length of the whole content, not of this piece: 64 chunks plus 5 bytes in every
    // answer.
    EXPECT_EQ(chunk.Size, big.Size);
    EXPECT_EQ(chunk.Data.size(), kChunkBytes);
  }
  ASSERT_TRUE(conn->Send({GetChunk{.Hash = big.Hash, .Offset = 64 * uint32_t(kChunkBytes)}}));
  const Chunk last = expect<Chunk>(*conn);
  EXPECT_EQ(last.Data, Bytes(5, 'm'));

  // Content the base does not hold, and a place past the end, read as a changed base.
  ASSERT_TRUE(conn->Send({GetChunk{.Hash = Hash{1}, .Offset = 0}}));
  EXPECT_EQ(refusal(*conn), 2);
  // An offset equal to the size is already past the end and is refused, not answered with an empty
  // chunk.
  ASSERT_TRUE(conn->Send({GetChunk{.Hash = big.Hash, .Offset = big.Size}}));
  EXPECT_EQ(refusal(*conn), 2);
  ASSERT_TRUE(conn->Send({GetManifest{.Page = 2}}));
  EXPECT_EQ(refusal(*conn), 2);
  // 64 requests, then the short last chunk, then the two refused ones make 67, so refused requests
  // are recorded too. All their answers have been read, so no wait is needed.
  EXPECT_EQ(server_->ReceivedOf<GetChunk>().size(), 67u);
}

// Another process flips the switches over the control route, and sees what was delivered.
TEST_P(StandinTest, TheControlRouteFlipsContentFaultsAndCountsWhatWasSent) {
  start();
  auto control = ServeControl(*server_);
  ASSERT_TRUE(control) << control.error().Text();
  http::Client client;
  // A failed fetch gives status 0 and an empty body, which match none of the expected results.
  const auto ask = [&](std::string_view what) {
    auto got = client.Fetch({.url = fmt::format("http://{}/_control/{}", (*control)->Address(), what)});
    EXPECT_TRUE(got) << got.error().Text();
    return got ? std::pair(got->status, got->body) : std::pair(0, std::string());
  };
  struct Row {
    std::string_view what;
    int status;
  };
  // In turn: no value, a value that is no number, an unknown name, a number with a trailing
  // letter, and an unknown action. Only the last is 404; the others reach "set" and are refused
  // there.
  const Row refused[] = {{"set?name=fail-page", 400},
                         {"set?name=fail-page&value=x", 400},
                         {"set?name=nothing&value=1", 400},
                         {"set?name=short&value=1k", 400},
                         {"reset", 404}};
  for (const Row& row : refused) EXPECT_EQ(ask(row.what).first, row.status) << row.what;
  // Two of the refused requests named this fault, and it is still off.
  EXPECT_EQ(server_->Contents().FailPage, -1);

  EXPECT_EQ(ask("set?name=fail-page&value=0").first, 200);
  EXPECT_EQ(ask("set?name=page-code&value=2").first, 200);
  EXPECT_EQ(ask("set?name=hostile-path&value=on").first, 200);
  // -1 must be accepted as a value, since it is what switches an indexed fault off.
  EXPECT_EQ(ask("set?name=reorder&value=-1").first, 200);
  EXPECT_TRUE(server_->Contents().HostilePath);
  auto conn = connect();
  ASSERT_TRUE(conn->Send({GetManifest{.Page = 0}}));
  // The code is the 2 set through page-code, not the default of 10.
  EXPECT_EQ(refusal(*conn), 2);

  EXPECT_EQ(ask("clear"), std::pair(200, std::string("cleared\n")));
  EXPECT_FALSE(server_->Contents().HostilePath);
  ASSERT_TRUE(conn->Send({GetManifest{.Page = 0}}));
  const Manifest page = expect<Manifest>(*conn);
  ASSERT_FALSE(page.Files.empty());
  ASSERT_TRUE(conn->Send({GetChunk{.Hash = page.Files[0].Hash, .Offset = 0}}));
  const Chunk chunk = expect<Chunk>(*conn);
  const ContentFaults& sent = server_->Contents();
  // The page figure is compared with the server's own counter, so this does not settle whether the
  // refused page counts. Exactly one chunk was asked for since the start, so the chunk and byte
  // figures are exact.
  EXPECT_EQ(ask("count").second,
            fmt::format("pages {} chunks 1 bytes {}\n", sent.PagesSent.load(), chunk.Data.size()));
  EXPECT_GE(sent.PagesSent, 1);
}

TEST_P(StandinTest, WelcomeProvesTheCertificateWithTheServerKey) {
  start();
  auto conn = connect();
  ASSERT_TRUE(conn->Send({hello()}));
  const Welcome welcome = expect<Welcome>(*conn);
  // A pipe shows the client no certificate, so only the TLS run can compare what the connection
  // saw. The proof is checked in both runs, against the fingerprint the server reports.
  if (GetParam() == Way::kTls) {
    EXPECT_EQ(conn->Fingerprint(), server_->CertificateFingerprint());
  }
  EXPECT_TRUE(proven(welcome, server_->CertificateFingerprint()));
  const auto* key = reinterpret_cast<const uint8_t*>(server_->Key().Bytes.data());
  EXPECT_EQ(welcome.ServerKey, Bytes(key, key + 32));
  EXPECT_EQ(welcome.ServerID, "standin");
  EXPECT_EQ(welcome.Schema.Races, (std::vector<std::string>{"Human", "Elf"}));
  ASSERT_EQ(server_->ReceivedOf<Hello>().size(), 1u);
  EXPECT_EQ(server_->ReceivedOf<Hello>()[0].Hash, "c0ffee");
}

TEST_P(StandinTest, GreetingFaultsAndRefusals) {
  start();
  {
    // Faults act on the next greeting, so each is switched on before its Hello and off again
    // before the following case. Here a Welcome still arrives; only its proof fails.
    server_->Faults().WrongProof = true;
    auto conn = connect();
    ASSERT_TRUE(conn->Send({hello()}));
    const Welcome welcome = expect<Welcome>(*conn);
    EXPECT_FALSE(proven(welcome, server_->CertificateFingerprint()));
    server_->Faults().WrongProof = false;
  }
  {
    server_->Faults().NotWelcome = true;
    auto conn = connect();
    ASSERT_TRUE(conn->Send({hello()}));
    expect<Account>(*conn);
    server_->Faults().NotWelcome = false;
  }
  struct Case {
    uint16_t version;
    std::string hash;
    uint8_t code;
  };
  // Each case has one thing wrong and the other right, so each code has a single cause: the
  // version below gives 1, the other hash gives 2.
  for (const Case& c : {Case{kProtocolVersion - 1, "c0ffee", 1}, Case{kProtocolVersion, "beef", 2}}) {
    auto conn = connect();
    ASSERT_TRUE(conn->Send({Hello{.Version = c.version, .Base = "sample", .Hash = c.hash}}));
    EXPECT_EQ(refusal(*conn), c.code);
  }
}

TEST_P(StandinTest, KeepsItsCertificateAndCanPresentAnotherOne) {
  start();
  const std::string kept = server_->CertificateFingerprint();
  const std::string key = server_->KeyFingerprint();
  start();
  EXPECT_EQ(server_->CertificateFingerprint(), kept);
  Options changed = baseOptions(root() / "server", issuer_.Public);
  // This start uses the same folder, yet shows another certificate while the server key stays the
  // same. The plain start at the end gets the first certificate back, so the temporary one was not
  // stored over it.
  changed.ChangedCertificate = true;
  start(std::move(changed));
  EXPECT_NE(server_->CertificateFingerprint(), kept);
  EXPECT_EQ(server_->KeyFingerprint(), key);
  if (GetParam() == Way::kTls) {
    auto conn = connect();
    EXPECT_EQ(conn->Fingerprint(), server_->CertificateFingerprint());
  }
  start();
  EXPECT_EQ(server_->CertificateFingerprint(), kept);
}

TEST_P(StandinTest, ChangingTheCertificateWhileRunningShowsOnTheNextConnection) {
  start();
  const std::string address = server_->Address();
  const std::string kept = server_->CertificateFingerprint();
  // Opened before the change, to show below that an open connection keeps the certificate it began
  // with.
  auto before = connect();
  ASSERT_TRUE(server_->ChangeCertificate());
  EXPECT_EQ(server_->Address(), address);
  const std::string fresh = server_->CertificateFingerprint();
  EXPECT_NE(fresh, kept);
  auto after = connect();
  ASSERT_TRUE(after->Send({hello()}));
  const Welcome welcome = expect<Welcome>(*after);
  // The proof must follow the new certificate at once; one still signed for the kept fingerprint
  // would fail here.
  EXPECT_TRUE(proven(welcome, fresh));
  if (GetParam() == Way::kTls) {
    EXPECT_EQ(before->Fingerprint(), kept);
    EXPECT_EQ(after->Fingerprint(), fresh);
  }
  // The kept certificate is still the one of the next start.
  start();
  EXPECT_EQ(server_->CertificateFingerprint(), kept);
}

TEST_P(StandinTest, TicketsAreCheckedAndUsedOnce) {
  start();
  const crypto::KeyPair stranger = *crypto::GenerateKeyPair();
  const std::string good = ticket();
  struct Case {
    std::string name;
    std::string ticket;
  };
  // Each ticket differs from a good one in a single respect. The expired one is exactly
  // kTicketSeconds old, so the limit itself already counts as too late.
  const std::vector<Case> refused = {
      {"another audience", ticket("ana", "elsewhere")},
      {"expired", ticket("ana", "standin", std::chrono::seconds(identity::kTicketSeconds))},
      {"another issuer", ticket("ana", "standin", 0s, &stranger.Private)},
      {"not a ticket", "garbage"},
      {"altered claims", "x" + good},
  };
  for (const Case& c : refused) {
    auto conn = connect();
    // Greeting and ticket go out together. The Welcome comes all the same, because a bad ticket is
    // refused only after the greeting has been answered.
    ASSERT_TRUE(conn->Send({hello(), authenticate(c.ticket)}));
    expect<Welcome>(*conn);
    EXPECT_EQ(refusal(*conn), 14) << c.name;
  }
  auto conn = connect();
  // The altered copy of this ticket was refused above, and that did not use up the original.
  ASSERT_TRUE(conn->Send({hello(), authenticate(good)}));
  expect<Welcome>(*conn);
  const Account account = expect<Account>(*conn);
  EXPECT_EQ(account.Name, "Ana Name");
  EXPECT_EQ(account.Characters, std::vector<std::string>{"Ana"});
  // The first connection is still open, so used tickets are remembered by the server as a whole
  // and not by each connection.
  auto again = connect();
  ASSERT_TRUE(again->Send({hello(), authenticate(good)}));
  expect<Welcome>(*again);
  EXPECT_EQ(refusal(*again), 14);
}

TEST_P(StandinTest, TicketNamingAnotherServerKeyIsRefused) {
  start();
  const auto issued = std::chrono::system_clock::time_point(std::chrono::nanoseconds(wall_.Now().UnixNanos));
  // Issuer, audience and time are all good, so the refusal can only come from the key named in the
  // ticket.
  const std::string other =
      *identity::Issue(issuer_.Private, "ana", "Ana", "standin", std::string(64, 'a'), issued);
  auto conn = connect();
  ASSERT_TRUE(conn->Send({hello(), authenticate(other)}));
  expect<Welcome>(*conn);
  EXPECT_EQ(refusal(*conn), 14);
}

TEST_P(StandinTest, CharactersAreCreatedEnteredAndDeleted) {
  start();
  auto conn = signedIn();
  ASSERT_TRUE(conn->Send({Login{.Name = "Nobody"}}));
  EXPECT_EQ(refusal(*conn), 3);

  struct Case {
    CreateCharacter ask;
    uint8_t code;
  };
  const Bytes skills = {4, 6};
  // Classes and races are indexes into the schema: class 1 is the one with the empty name, and
  // race 2 lies past the two listed, 0 and 1. "Ana" is refused because the account already has
  // her.
  const std::vector<Case> refused = {
      {{.Name = "Al", .Skills = skills}, 6},
      {{.Name = "Borin", .Class = 1, .Skills = skills}, 7},  // a class that cannot be chosen
      {{.Name = "Borin", .Race = 2, .Skills = skills}, 7},
      {{.Name = "Borin", .Skills = {9, 9}}, 7},  // more points than the schema gives
      {{.Name = "Ana", .Skills = skills}, 5},
  };
  for (const Case& c : refused) {
    ASSERT_TRUE(conn->Send({c.ask}));
    EXPECT_EQ(refusal(*conn), c.code) << c.ask.Name;
  }
  ASSERT_TRUE(conn->Send({RollDice{}}));
  expect<Dice>(*conn);
  // Creating a character also enters the world with it, so no Login follows.
  ASSERT_TRUE(conn->Send({CreateCharacter{.Name = "Borin", .Race = 1, .Skills = skills}}));
  entered(*conn);
  EXPECT_EQ(server_->Characters("ana"), (std::vector<std::string>{"Ana", "Borin"}));

  auto other = signedIn();
  // Borin is still being played on the first connection. Deleting takes him off the account's list
  // but not out of the world, as Ana's arrival shows below.
  ASSERT_TRUE(other->Send({DeleteCharacter{.Name = "Borin"}}));
  expect<Deleted>(*other);
  ASSERT_TRUE(other->Send({DeleteCharacter{.Name = "Borin"}}));
  EXPECT_EQ(refusal(*other), 3);
  ASSERT_TRUE(other->Send({Login{.Name = "Ana"}}));
  const Entered ana = enteredWith(*other);
  EXPECT_NE(ana.ID, 0u);
  ASSERT_EQ(ana.Present.size(), 1u);
  EXPECT_EQ(ana.Present[0].Name, "Borin");  // still in the world on the first connection
  // The refusal is about this connection, which already plays a character.
  ASSERT_TRUE(other->Send({Login{.Name = "Ana"}}));
  EXPECT_EQ(refusal(*other), 4);
}

TEST_P(StandinTest, RequestsBeforeSigningInAreRefused) {
  start();
  auto conn = connect();
  // Each request gets its own refusal and the connection goes on. The list checked at the end
  // shows that the refused deletion changed nothing.
  ASSERT_TRUE(conn->Send({hello(), Login{.Name = "Ana"}, DeleteCharacter{.Name = "Ana"}}));
  expect<Welcome>(*conn);
  EXPECT_EQ(refusal(*conn), 15);
  EXPECT_EQ(refusal(*conn), 15);
  EXPECT_EQ(server_->Characters("ana"), std::vector<std::string>{"Ana"});
}

TEST_P(StandinTest, PingsAreAnsweredAtEveryStageOfStartUp) {
  start();
  auto conn = connect();
  // The whole start-up is sent in one go. Answers keep the order of the requests, so each Pong
  // must fall exactly between the answers of two stages.
  ASSERT_TRUE(conn->Send({Ping{.Seq = 1}, hello(), Ping{.Seq = 2}, authenticate(ticket()), Ping{.Seq = 3},
                          Login{.Name = "Ana"}, Ping{.Seq = 4}}));
  EXPECT_EQ(expect<Pong>(*conn).Seq, 1u);
  expect<Welcome>(*conn);
  EXPECT_EQ(expect<Pong>(*conn).Seq, 2u);
  expect<Account>(*conn);
  EXPECT_EQ(expect<Pong>(*conn).Seq, 3u);
  entered(*conn);
  EXPECT_EQ(expect<Pong>(*conn).Seq, 4u);
  EXPECT_EQ(server_->ReceivedOf<Ping>().size(), 4u);
}

TEST_P(StandinTest, InjectedMessagesReachGreetedClientsAndMapBoundOnesOnlyAfterTheMap) {
  start();
  auto conn = connect();
  ASSERT_TRUE(conn->Send({hello()}));
  expect<Welcome>(*conn);
  // Inject succeeds even though nobody receives this Spawn. Restarting being the next message read
  // is what shows it was held back, and it is not delivered later either.
  ASSERT_TRUE(server_->Inject(Spawn{.ID = 5}));  // no map yet: not sent
  ASSERT_TRUE(server_->Inject(Restarting{.Window = 60, .Reason = "update"}));
  EXPECT_EQ(expect<Restarting>(*conn).Reason, "update");
  ASSERT_TRUE(conn->Send({authenticate(ticket()), Login{.Name = "Ana"}}));
  expect<Account>(*conn);
  entered(*conn);
  ASSERT_TRUE(server_->Inject(Spawn{.ID = 6}));
  ASSERT_TRUE(server_->Inject(Bye{}));
  EXPECT_EQ(expect<Spawn>(*conn).ID, 6u);
  expect<Bye>(*conn);
  // Only what the client sent is listed; injected messages do not appear.
  EXPECT_EQ(server_->ReceivedNames(), (std::vector<std::string>{"Hello", "Authenticate", "Login"}));
}

TEST_P(StandinTest, ARestartHandsATokenThatTakesThePlayerBackOnce) {
  start();
  auto ana = signedIn();
  ASSERT_TRUE(ana->Send({Login{.Name = "Ana"}}));
  entered(*ana);
  server_->AnnounceRestart({.Window = 30, .Down = std::chrono::milliseconds(300)});
  const Restarting notice = expect<Restarting>(*ana);
  EXPECT_EQ(notice.Window, 30);
  ASSERT_FALSE(notice.Token.empty());
  EXPECT_FALSE(ana->Receive()) << "the connection ends";

  auto early = connect();
  ASSERT_TRUE(early->Send({hello()}));
  EXPECT_EQ(refusal(*early), 10) << "down for a while";
  // The down time is measured on the steady clock, so moving wall_ would not end it; the test
  // really waits 400 ms for a 300 ms outage.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));

  auto back = connect();
  // Resume stands in for both Authenticate and Login: the player goes straight into the world and
  // no Account is sent.
  ASSERT_TRUE(back->Send({hello(), Resume{.Token = notice.Token}}));
  expect<Welcome>(*back);
  entered(*back);
  auto again = connect();
  ASSERT_TRUE(again->Send({hello(), Resume{.Token = notice.Token}}));
  expect<Welcome>(*again);
  EXPECT_EQ(refusal(*again), 19) << "a token goes back once";
  auto forged = connect();
  // A token that was never handed out gets the same code as a used one.
  ASSERT_TRUE(forged->Send({hello(), Resume{.Token = {'x'}}}));
  expect<Welcome>(*forged);
  EXPECT_EQ(refusal(*forged), 19);
}

TEST_P(StandinTest, PlayersSeeEachOtherArriveWalkTalkAndLeave) {
  start();
  auto ana = signedIn();
  ASSERT_TRUE(ana->Send({Login{.Name = "Ana"}}));
  const uint32_t anaID = entered(*ana);
  // This is the same account as Ana's: it may play two characters at once, each on its own
  // connection.
  auto borin = signedIn();
  // Leaving skill points unspent is allowed; only exceeding the total is refused.
  ASSERT_TRUE(borin->Send({CreateCharacter{.Name = "Borin", .Skills = {0, 0}}}));
  const Entered borinEntered = enteredWith(*borin);
  const uint32_t borinID = borinEntered.ID;
  ASSERT_EQ(borinEntered.Present.size(), 1u);
  const Spawn present = borinEntered.Present[0];
  EXPECT_EQ(present.ID, anaID);
  EXPECT_EQ(present.Name, "Ana");
  const Spawn arrived = expect<Spawn>(*ana);
  EXPECT_EQ(arrived.ID, borinID);
  EXPECT_EQ(arrived.Name, "Borin");

  // Ana's step goes to Borin only: her own client predicted it, and a Ping shows nothing came.
  ASSERT_TRUE(ana->Send({Move{.Heading = 2}, Ping{.Seq = 1}}));
  const CharacterMove moved = expect<CharacterMove>(*borin);
  EXPECT_EQ(moved.ID, anaID);
  EXPECT_EQ(moved.X, 51);
  EXPECT_EQ(moved.Y, 50);
  EXPECT_EQ(expect<Pong>(*ana).Seq, 1u);

  // Borin walking into Ana is refused and put back; Ana hears nothing of it.
  ASSERT_TRUE(borin->Send({Move{.Heading = 2}}));
  const Position back = expect<Position>(*borin);
  EXPECT_EQ(back.X, 50);
  EXPECT_EQ(back.Heading, 2);

  // Unlike a step, speech also goes back to the speaker. Ana's next message being this Chat also
  // shows that Borin's refused step was not sent to her.
  ASSERT_TRUE(ana->Send({Say{.Text = "hola"}}));
  for (auto* conn : {ana.get(), borin.get()}) {
    const Chat chat = expect<Chat>(*conn);
    EXPECT_EQ(chat.ID, anaID);
    EXPECT_EQ(chat.From, "Ana");
    EXPECT_EQ(chat.Text, "hola");
  }

  // No farewell message is sent: the end of the connection alone takes Borin out of the world for
  // the others.
  borin->Close();
  EXPECT_EQ(expect<Despawn>(*ana).ID, borinID);
}

}  // namespace
}  // namespace tarvik::standin
