// The identity client against the identity stand-in, and the game stand-in that registers in
// its directory and checks the tickets it issues.
#include "sample/idservice/idservice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "foundation/crypto/sha256.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"
#include "online/idclient/client.h"
#include "platform/http/client.h"
#include "platform/net/tls.h"
#include "sample/standin/expect_testing.h"
#include "sample/standin/standin.h"
#include "wire/protocol/session.h"
#include "wire/transport/conn.h"

namespace tarvik::idservice {
namespace {

using namespace std::chrono_literals;

// The project tests expect the owner "ana" for the account made from this address and the name
// "Ana", so a change here has to be carried into their owner arguments.
constexpr std::string_view kEmail = "ana@example.org";
// Twelve characters but thirteen bytes in UTF-8, because of the ñ, so signing up and signing in
// also carry text outside ASCII. It passes the strength check that turns away "corta".
constexpr std::string_view kPassword = "contraseña-1";

// Null has two meanings: the call succeeded, or it failed with an error that holds no envelope
// refusal, such as an answer that could not be parsed. A test that expects null therefore checks
// the failure separately. The pointer leads into the result's error, so with a temporary result it
// is read within the same expression.
const idclient::Error* refusal(const Result<void>& result) {
  return result ? nullptr : result.error().template Find<idclient::Error>();
}
// The error's type depends on T here, so the template keyword is needed for Find to parse as a
// template call.
template <class T>
const idclient::Error* refusal(const Result<T>& result) {
  return result ? nullptr : result.error().template Find<idclient::Error>();
}

class IdServiceTest : public files::TestFolder {
 protected:
  void SetUp() override {
    Options options;
    options.Https = true;
    options.Packs = {{"ferrow", std::string(64, 'f'), {{"graficos/1.png", std::string(64, 'e'), 3, true}}}};
    startService(std::move(options));
  }

  // Replaces the running service. SetUp starts one for each test, and a test that wants other
  // options calls this again; those options then apply whole, so HTTPS is off unless asked for
  // again. The issuer key is overwritten, so a caller's own key is not kept. A failed assertion
  // leaves this helper but does not end the test.
  void startService(Options options) {
    options.Issuer = *crypto::GenerateKeyPair();
    auto service = Service::Start(std::move(options), wall_);
    ASSERT_TRUE(service) << service.error().Text();
    // The new service is already listening when this assignment destroys the previous one; the
    // default address asks for port 0, so the two do not compete for a port. The URL changes with
    // it, which is why client_ is rebuilt next.
    service_ = std::move(*service);
    client_ = idclient::Client{.URL = service_->URL()};
  }

  // A confirmed account signed in; its session.
  std::string signedUp(std::string_view email = kEmail, std::string_view name = "Ana") {
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // a string cannot do. A missing mail becomes an empty code, so the failure shows up in Verify.
    EXPECT_TRUE(client_.CreateAccount({}, email, name, kPassword));
    EXPECT_TRUE(client_.Verify({}, email, service_->LastCode(email).value_or("")));
    auto session = client_.LogIn({}, email, kPassword);
    EXPECT_TRUE(session) << session.error().Text();
    return session ? session->Token : "";
  }

  // A game stand-in that trusts this service's tickets and is listed in its directory.
  std::string startGame(std::map<std::string, std::vector<std::string>> accounts = {}) {
    // Needs a running service: the game is given the current issuer key, and a later startService
    // makes a new key pair whose tickets this game would not trust. The accounts map goes from
    // account id to character names.
    standin::Options options;
    options.Folder = root() / "game";
    options.Issuer = service_->IssuerKey();
    options.Content.Hash = std::string(64, 'c');
    options.Accounts = std::move(accounts);
    auto game = standin::Server::Start(std::move(options), wall_);
    EXPECT_TRUE(game) << game.error().Text();
    game_ = std::move(*game);
    // The content hash of 64 c's is the same in the game's options, in this listing and in the
    // Hello that present() sends; change all three together.
    const idclient::Listing listing{"Sala de Ana", game_->Address(), "sample", std::string(64, 'c'), "", "",
                                    false};
    auto id = game_->Announce(client_, listing);
    EXPECT_TRUE(id) << id.error().Text();
    return id ? *id : "";
  }

  // The game stand-in's answer to a ticket: its Welcome, then Account or a refusal code.
  struct Greeted {
    // Refused stays 0 and Account empty until the second message decides; if it is neither an
    // Account nor a Failure, both stay that way.
    protocol::Welcome Welcome;
    std::optional<protocol::Account> Account;
    uint8_t Refused = 0;
  };
  // Opens a new connection on each call, so presenting one ticket twice tests what the game server
  // remembers across connections, not within one.
  Greeted present(const std::string& ticket) {
    // Accepts whatever certificate the game shows, so reaching the right server is not proved
    // here; a test that cares compares Welcome.ServerID.
    net::TlsClientOptions tls{.check = [](auto) { return Result<void>{}; }};
    auto stream = net::DialTls(game_->Address(), tls, net::After(5s));
    EXPECT_TRUE(stream) << stream.error().Text();
    auto conn = transport::NewConn(std::move(*stream));
    // Without a deadline, a game that stayed silent would hang the test instead of failing it.
    EXPECT_TRUE(conn->SetReadDeadline(net::After(10s)));
    const protocol::Hello hello{
        .Version = protocol::kProtocolVersion, .Base = "sample", .Hash = std::string(64, 'c')};
    // Both messages go out together, before the Welcome is read; the answer to the ticket is then
    // the second message received.
    EXPECT_TRUE(conn->Send({hello, protocol::Authenticate{.Token = {ticket.begin(), ticket.end()}}}));
    Greeted out{.Welcome = standin::ExpectNext<protocol::Welcome>(*conn)};
    auto next = conn->Receive();
    EXPECT_TRUE(next) << next.error().Text();
    if (next && next->Is<protocol::Account>()) out.Account = *next->As<protocol::Account>();
    if (next && next->Is<protocol::Failure>()) out.Refused = next->As<protocol::Failure>()->Code;
    return out;
  }

  // Members are destroyed in reverse order: the game first, then the client and the service, and
  // last the clock, which both servers were given by reference. Keep wall_ above them.
  clock::SystemWall wall_;
  std::unique_ptr<Service> service_;
  idclient::Client client_;
  std::unique_ptr<standin::Server> game_;
};

// Follows one account through its whole life, and the order matters: sign-in is refused until the
// code is confirmed, the ticket needs both the session and the server's id, and the character
// report is looked up with the session before it is closed.
TEST_F(IdServiceTest, SignUpConfirmSignInListServersAndEnterTheGameWithATicket) {
  const auto id = client_.CreateAccount({}, kEmail, "Ana", kPassword);
  ASSERT_TRUE(id) << id.error().Text();
  const auto early = client_.LogIn({}, kEmail, kPassword);
  ASSERT_NE(refusal(early), nullptr);
  EXPECT_EQ(refusal(early)->Status, 403);
  EXPECT_EQ(early.error().Text(), "tarvik-id: Confirm your e-mail address first.");
  // A wrong code does not use up the mailed one: the Verify a few lines below still succeeds with
  // it.
  const auto wrongCode = client_.Verify({}, kEmail, "000000x");
  ASSERT_NE(refusal(wrongCode), nullptr);
  EXPECT_EQ(refusal(wrongCode)->Code, "bad_code");
  const std::optional<std::string> code = service_->LastCode(kEmail);
  ASSERT_TRUE(code);
  ASSERT_TRUE(client_.Verify({}, kEmail, *code));
  const auto session = client_.LogIn({}, kEmail, kPassword);
  ASSERT_TRUE(session) << session.error().Text();
  EXPECT_EQ(session->Name, "Ana");

  // The character is filed under the id that CreateAccount returned, so finding "Anita" after
  // entry shows that the ticket names that same account.
  const std::string server = startGame({{*id, {"Anita"}}});
  const auto listed = client_.Servers({});
  ASSERT_TRUE(listed) << listed.error().Text();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].ID, server);
  EXPECT_EQ((*listed)[0].Key, text::Hex(game_->Key().Bytes));
  EXPECT_EQ((*listed)[0].Address, game_->Address());
  EXPECT_TRUE((*listed)[0].Online);

  const auto ticket = client_.Entry({}, session->Token, server);
  ASSERT_TRUE(ticket) << ticket.error().Text();
  const Greeted greeted = present(*ticket);
  EXPECT_EQ(greeted.Welcome.ServerID, server);
  ASSERT_TRUE(greeted.Account) << int(greeted.Refused);
  EXPECT_EQ(greeted.Account->Name, "Ana");
  EXPECT_EQ(greeted.Account->Characters, std::vector<std::string>{"Anita"});
  EXPECT_EQ(present(*ticket).Refused, 14);  // a ticket enters once

  // The game server's signed heartbeat and character report reach the directory and the account.
  ASSERT_TRUE(game_->Beat(client_));
  EXPECT_EQ(client_.Server({}, server).value().Players, 1);
  ASSERT_TRUE(game_->ReportCharacters(client_, *id));
  const auto characters = client_.Characters({}, session->Token);
  ASSERT_TRUE(characters) << characters.error().Text();
  ASSERT_EQ(characters->size(), 1u);
  EXPECT_EQ((*characters)[0].Name, "Anita");
  EXPECT_EQ((*characters)[0].ServerName, "Sala de Ana");
  EXPECT_EQ((*characters)[0].Server, server);
  EXPECT_EQ(service_->BadSignatures(), 0);

  const auto keys = client_.Keys({});
  ASSERT_TRUE(keys);
  EXPECT_EQ(*keys, std::vector<crypto::PublicKey>{service_->IssuerKey()});

  // A new password through a mailed code; the old one no longer opens a session.
  ASSERT_TRUE(client_.Forgot({}, kEmail));
  // The address has been mailed twice by now, first to confirm it and then for the reset. LastCode
  // gives the newest, so it has to be read after Forgot.
  ASSERT_TRUE(client_.Reset({}, kEmail, service_->LastCode(kEmail).value(), "otra-contraseña"));
  EXPECT_EQ(refusal(client_.LogIn({}, kEmail, kPassword))->Status, 401);
  ASSERT_TRUE(client_.LogIn({}, kEmail, "otra-contraseña"));

  ASSERT_TRUE(client_.LogOut({}, session->Token));
  EXPECT_EQ(refusal(client_.Characters({}, session->Token))->Status, 401);
}

// What a launcher started beside already running services finds: its account signed in, and
// the game server in the list even when that server registers a moment after the list is asked.
TEST_F(IdServiceTest, AReadyAccountIsSignedInAndTheListWaitsForTheExpectedServer) {
  // Covers both forms of a ready account: an empty session gets a random token, while "0123abcd"
  // is kept as given. This service replaces the one from SetUp, and for now no server will
  // register with it.
  startService({.Accounts = {{std::string(kEmail), "Ana", std::string(kPassword), ""},
                             {"beto@example.org", "Beto", std::string(kPassword), "0123abcd"}},
                .ExpectedServers = 1,
                .ListWait = 400ms});
  const std::optional<std::string> session = service_->SessionOf(kEmail);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->size(), 48u) << "made at random";
  EXPECT_EQ(service_->SessionOf("beto@example.org"), "0123abcd");
  EXPECT_TRUE(client_.Characters({}, "0123abcd")) << "the session given";
  EXPECT_FALSE(service_->SessionOf("otra@example.org"));
  const auto characters = client_.Characters({}, *session);
  ASSERT_TRUE(characters) << characters.error().Text();
  // A ready account can also sign in with its password while the session opened at start still
  // exists.
  const auto again = client_.LogIn({}, kEmail, kPassword);
  ASSERT_TRUE(again) << again.error().Text();
  EXPECT_EQ(again->Name, "Ana");

  // With nothing registered the list gives up after its wait, and answers empty.
  const auto before = std::chrono::steady_clock::now();
  const auto empty = client_.Servers({});
  ASSERT_TRUE(empty) << empty.error().Text();
  EXPECT_TRUE(empty->empty());
  // Just the lower bound is checked, so a slow machine cannot fail this: the list may answer later
  // than 400 ms but not sooner.
  EXPECT_GE(std::chrono::steady_clock::now() - before, 400ms);

  // Asked before the server registers, the list answers once it has.
  startService({.ExpectedServers = 1, .ListWait = 10s});
  // The client is copied into the lambda, so the waiting thread does not share client_ with
  // startGame, which uses it at the same time.
  auto asked = std::async(std::launch::async, [client = client_] { return client.Servers({}); });
  // Gives the request time to arrive before the server registers. If it arrives later, the list
  // finds the server already there and the checks still hold, so the pause affects what is
  // exercised but not whether the test passes.
  std::this_thread::sleep_for(200ms);
  const std::string id = startGame();
  const auto listed = asked.get();
  ASSERT_TRUE(listed) << listed.error().Text();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].ID, id);
}

TEST_F(IdServiceTest, RefusalsCarryTheStatusAndCodeThatScreensBranchOn) {
  const std::string session = signedUp();
  startGame();
  struct Row {
    std::string name;
    Result<void> result;
    int status;
    std::string code;
  };
  // Drops the value and keeps the error, so that results of different types fit in one table and
  // refusal() can still find the envelope's error in them.
  const auto plain = [](auto result) { return result ? Result<void>() : Result<void>(Fail(result.error())); };
  // Every call runs here, in order, while the table is built; the loop below merely reads the
  // outcomes. The last two rows share status 401 and differ in code: an empty token gives
  // "no_session", an unknown one "session".
  const Row rows[] = {
      {"the same e-mail again", plain(client_.CreateAccount({}, kEmail, "Otra", kPassword)), 409,
       "email_taken"},
      {"a short password", plain(client_.CreateAccount({}, "b@example.org", "Beto", "corta")), 400,
       "weak_password"},
      {"a wrong password", plain(client_.LogIn({}, kEmail, "nope-nope")), 401, "bad_login"},
      {"no such server", plain(client_.Server({}, "srv-none")), 404, "no_server"},
      {"a ticket for no server", plain(client_.Entry({}, session, "srv-none")), 404, "no_server"},
      {"characters without a session", plain(client_.Characters({}, "")), 401, "no_session"},
      {"an unknown session", plain(client_.Characters({}, "feedface")), 401, "session"},
  };
  for (const Row& row : rows) {
    const idclient::Error* refused = refusal(row.result);
    ASSERT_NE(refused, nullptr) << row.name;
    EXPECT_EQ(refused->Status, row.status) << row.name;
    EXPECT_EQ(refused->Code, row.code) << row.name;
    // The text shown to a player is the prefix followed by the service's own message, so the two
    // must agree for each refusal.
    EXPECT_EQ(row.result.error().Text(), "tarvik-id: " + refused->Why) << row.name;
  }
}

// Ticket faults and session faults surface in different places. A bad ticket is still issued and
// the game server refuses it; a bad session is refused by the service itself. Each switch is
// turned off before the next so that the counts stay at one.
TEST_F(IdServiceTest, ExpiredAndForeignSessionsAndTicketsAreRefusedWhereTheyArrive) {
  const std::string session = signedUp();
  const std::string server = startGame();

  service_->Faults().ExpiredTickets = true;
  // value() relies on the service handing out the ticket even with the fault on. Code 14 is also
  // what a reused ticket gets, so it does not tell the reasons apart; the Delivered counts below
  // show which fault shaped the ticket.
  EXPECT_EQ(present(client_.Entry({}, session, server).value()).Refused, 14);
  service_->Faults().ExpiredTickets = false;
  service_->Faults().ForeignTickets = true;
  EXPECT_EQ(present(client_.Entry({}, session, server).value()).Refused, 14);
  service_->Faults().ForeignTickets = false;
  // The same session and server work again once the switches are off, so the two refusals came
  // from the tickets alone.
  EXPECT_TRUE(present(client_.Entry({}, session, server).value()).Account);
  EXPECT_EQ(service_->Delivered("expired ticket"), 1);
  EXPECT_EQ(service_->Delivered("foreign ticket"), 1);

  service_->Faults().ExpiredSessions = true;
  const auto expired = client_.Characters({}, session);
  ASSERT_NE(refusal(expired), nullptr);
  EXPECT_EQ(refusal(expired)->Status, 401);
  EXPECT_EQ(refusal(expired)->Code, "session_expired");
  service_->Faults().ExpiredSessions = false;
  service_->Faults().ForeignSessions = true;
  EXPECT_EQ(refusal(client_.Entry({}, session, server))->Code, "session");
  service_->Faults().ForeignSessions = false;
  // The session faults changed the answers without removing the session, so the same token works
  // afterwards.
  EXPECT_TRUE(client_.Characters({}, session));
  EXPECT_EQ(service_->Delivered("expired session"), 1);
  EXPECT_EQ(service_->Delivered("foreign session"), 1);

  // Requests signed with another key are refused and counted.
  const crypto::KeyPair stranger = *crypto::GenerateKeyPair();
  // The server id is real and just the key is wrong. The heartbeat claims 5 players, and the
  // directory still saying 0 below shows that a refused request changes nothing.
  const auto forged = client_.Beat({}, stranger.Private, server, 5, std::string(64, 'c'));
  ASSERT_NE(refusal(forged), nullptr);
  EXPECT_EQ(refusal(forged)->Status, 401);
  EXPECT_EQ(service_->BadSignatures(), 1);
  EXPECT_EQ(client_.Server({}, server).value().Players, 0);
}

TEST_F(IdServiceTest, StatusFaultsWithAndWithoutTheEnvelope) {
  service_->Faults().Status = 503;
  const auto enveloped = client_.Servers({});
  ASSERT_NE(refusal(enveloped), nullptr);
  EXPECT_EQ(refusal(enveloped)->Status, 503);
  EXPECT_EQ(refusal(enveloped)->Code, "fault");
  service_->Faults().Bare = true;
  const auto bare = client_.Servers({});
  ASSERT_FALSE(bare);
  // The error has no envelope refusal inside, so code that branches on Status or Code finds
  // nothing here even though the HTTP status was 503.
  EXPECT_EQ(refusal(bare), nullptr);
  EXPECT_TRUE(bare.error().Text().starts_with("tarvik-id: 503 Service Unavailable: json: "))
      << bare.error().Text();
  service_->Faults().Status = 200;  // a 200 that is no envelope is no success either
  EXPECT_FALSE(client_.Servers({}));
  service_->Faults().Status = 0;
  EXPECT_TRUE(client_.Servers({}));
  // The three are the 503 with an envelope, the bare 503 and the bare 200. The last call ran with
  // Status at 0 and is not counted, although Bare was still set.
  EXPECT_EQ(service_->Delivered("status"), 3);
}

TEST_F(IdServiceTest, RedirectsElsewhereNeverCarryABodyOrASession) {
  Options options;
  options.Issuer = *crypto::GenerateKeyPair();
  auto other = Service::Start(std::move(options), wall_);
  ASSERT_TRUE(other);
  const std::string port = (*other)->URL().substr((*other)->URL().rfind(':'));

  service_->SetRedirect("http://localhost" + port, 307);
  const auto refused = client_.LogIn({}, kEmail, kPassword);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().Text().find("not sent on to localhost"), std::string::npos)
      << refused.error().Text();
  service_->SetRedirect("https://127.0.0.1" + port, 308);
  EXPECT_FALSE(client_.CreateAccount({}, kEmail, "Ana", kPassword));
  // The failed calls alone would not show that nothing was sent; a count of zero on the receiving
  // side does.
  EXPECT_EQ((*other)->Requests(), 0);

  // Without a body the call follows the redirect, leaving the session behind.
  service_->SetRedirect("http://localhost" + port, 302);
  const auto characters = client_.Characters({}, "secret-session");
  ASSERT_NE(refusal(characters), nullptr);
  EXPECT_EQ(refusal(characters)->Code, "no_session");  // the other host saw no Authorization
  EXPECT_EQ((*other)->Requests(), 1);
  // One each for the 307, the 308 and the 302: the service counts the redirects it answered,
  // whether or not the client followed them.
  EXPECT_EQ(service_->Delivered("redirect"), 3);
}

TEST_F(IdServiceTest, OverHttpsTheSameServiceAnswersAndAHopToItLeavesTheSessionBehind) {
  const std::string session = signedUp();
  ASSERT_TRUE(client_.CreateProject({}, session, "privado", "Mío", false));
  const std::string content = "a private map";
  const std::string sha256 = text::Hex(crypto::Sha256Of(content));
  ASSERT_TRUE(client_.PutBlob(
      {}, session, "ana", "privado", sha256,
      [&, at = size_t(0)](std::span<uint8_t> into) mutable -> Result<size_t> {
        const size_t n = std::min(into.size(), content.size() - at);
        std::memcpy(into.data(), content.data() + at, n);
        at += n;
        return n;
      },
      int64_t(content.size())));

  ASSERT_TRUE(service_->HttpsURL().starts_with("https://127.0.0.1:"));
  // Must outlive the clients below, which hold a pointer to it.
  http::Client tls({.extraRoots = {service_->RootPem()}});
  const idclient::Client secure{.URL = service_->HttpsURL(), .HTTP = &tls};
  EXPECT_EQ(secure.Quota({}, session).value().Owner, "ana");
  auto direct = secure.Blob({}, session, "ana", "privado", sha256);
  ASSERT_TRUE(direct) << direct.error().Text();
  EXPECT_EQ(direct->Body.ReadAll(1000).value(), content);
  // Without the test authority the certificate is not trusted.
  EXPECT_FALSE((idclient::Client{.URL = service_->HttpsURL()}.Servers({})));

  // From the plain address to the secure one: another scheme, so the session stays behind and
  // the private content is not found; a body is not sent on at all.
  service_->SetRedirect(service_->HttpsURL(), 302);
  // Starts at the plain address but trusts the test authority, so the hop's TLS handshake succeeds
  // and the refusal can be put down to the session left behind.
  const idclient::Client hopping{.URL = service_->URL(), .HTTP = &tls};
  const auto hopped = hopping.Blob({}, session, "ana", "privado", sha256);
  ASSERT_NE(refusal(hopped), nullptr) << hopped.error().Text();
  // Without a session the private project is reported as not found, the answer to a reader who may
  // not see it.
  EXPECT_EQ(refusal(hopped)->Code, "no_project");
  service_->SetRedirect(service_->HttpsURL(), 307);
  EXPECT_FALSE(client_.LogIn({}, kEmail, kPassword));
  EXPECT_EQ(service_->Delivered("redirect"), 2);
}

TEST_F(IdServiceTest, TheProgramsControlRoutesReadMailAndSwitchFaults) {
  Options options;
  options.Issuer = *crypto::GenerateKeyPair();
  options.Control = true;
  auto service = Service::Start(std::move(options), wall_);
  ASSERT_TRUE(service);
  const idclient::Client client{.URL = (*service)->URL()};
  http::Client control;
  // Returns the raw response whatever its status, where the identity client would turn a refusal
  // into an error. value() insists just that some answer arrived.
  const auto call = [&](std::string method, const std::string& path,
                        std::optional<std::string> body = std::nullopt) {
    return control
        .Fetch({.method = std::move(method), .url = (*service)->URL() + path, .body = std::move(body)})
        .value();
  };
  ASSERT_TRUE(client.CreateAccount({}, kEmail, "Ana", kPassword));
  const auto mail = call("GET", "/control/mail?to=ana%40example.org");
  EXPECT_EQ(mail.status, 200);
  EXPECT_EQ(mail.body, R"({"ok":true,"data":{"code":")" + (*service)->LastCode(kEmail).value() + R"("}})");
  EXPECT_EQ(call("GET", "/control/mail?to=nadie%40example.org").status, 404);

  EXPECT_EQ(call("POST", "/control/faults", R"({"status":503,"bare":true})").status, 200);
  EXPECT_EQ(refusal(client.Servers({})), nullptr);
  // Read while the 503 is still switched on: the control routes answer normally under a status
  // fault and are not counted, so the 1 is the Servers call alone.
  EXPECT_EQ(call("GET", "/control/delivered").body, R"({"ok":true,"data":{"status":1}})");
  EXPECT_EQ(call("POST", "/control/faults", R"({"status":0})").status, 200);
  EXPECT_TRUE(client.Servers({}));
  // A misspelled switch is refused, so a typing mistake in a test cannot pass for a fault that was
  // set.
  EXPECT_EQ(call("POST", "/control/faults", R"({"stauts":0})").status, 400);

  // A service started for tests in-process has no control routes.
  EXPECT_EQ(control.Fetch({.url = service_->URL() + "/control/delivered"}).value().status, 404);
}

// Builds a version whose hashes and sizes are worked out from the contents given. The author's
// name holds <, & and > so that the canonical form, compared whole with what the service returns,
// also covers characters that some JSON writers escape.
repos::Manifest versionOf(std::string_view project, std::vector<std::string> parents,
                          const std::vector<std::pair<std::string, std::string>>& files,
                          std::string message) {
  repos::Manifest m{.Project = std::string(project),
                    .Parents = std::move(parents),
                    .Message = std::move(message),
                    .Author = {"ana", "Ana <a&b>"},
                    .Time = "2025-05-01T12:00:00Z"};
  for (const auto& [path, content] : files) {
    m.Files.push_back({path, text::Hex(crypto::Sha256Of(content)), int64_t(content.size()), false});
  }
  return m;
}

// Holds content by reference, so the string must outlive the upload. The position sits behind a
// shared pointer, so copies of the reader go on from the same place; a reader can be used for one
// upload, and each PutBlob gets a new one.
http::BodyReader reader(const std::string& content) {
  auto at = std::make_shared<size_t>(0);
  return [&content, at](std::span<uint8_t> into) -> Result<size_t> {
    const size_t n = std::min(into.size(), content.size() - *at);
    std::memcpy(into.data(), content.data() + *at, n);
    *at += n;
    return n;
  };
}

TEST_F(IdServiceTest, ProjectsVersionsBlobsAndBranchMoves) {
  const std::string session = signedUp();
  const auto project = client_.CreateProject({}, session, "mundo-1", "Mundo", true);
  ASSERT_TRUE(project) << project.error().Text();
  EXPECT_EQ(project->Owner, "ana");
  EXPECT_EQ(refusal(client_.CreateProject({}, session, "mundo-1", "Otra", false))->Status, 409);

  const std::string map = "the first map";
  // Larger than 64 KiB (65536 bytes), so the content does not fit in a single buffer of that size.
  const std::string art(70000, 'x');
  const repos::Manifest first =
      versionOf("ana/mundo-1", {}, {{"graficos/2.png", art}, {"mapas/1.map", map}}, "uno");
  // The four files cover the three outcomes: two contents to upload, a path that climbs out of its
  // folder and is refused, and a file that the pack from SetUp already holds.
  const auto missing = client_.MissingFiles({}, session, "ana", "mundo-1",
                                            {first.Files[0],
                                             first.Files[1],
                                             {"x/../y", std::string(64, 'a'), 1, false},
                                             {"graficos/1.png", std::string(64, 'e'), 3, true}});
  ASSERT_TRUE(missing) << missing.error().Text();
  EXPECT_EQ(missing->Upload, (std::vector<std::string>{first.Files[0].SHA256, first.Files[1].SHA256}));
  EXPECT_EQ(missing->Packs, std::vector<std::string>{std::string(64, 'e')});
  ASSERT_EQ(missing->Refused.size(), 1u);
  EXPECT_EQ(missing->Refused[0].Path, "x/../y");

  // A version whose contents are not stored is refused; so is content under another hash.
  EXPECT_EQ(refusal(client_.SetRef({}, session, "ana", "mundo-1", "main", first.Canonical(), ""))->Code,
            "bad_version");
  // The length is right for the bytes sent, so the hash, which is that of the map, is the one
  // thing wrong.
  EXPECT_EQ(refusal(client_.PutBlob({}, session, "ana", "mundo-1", first.Files[1].SHA256, reader(art),
                                    int64_t(art.size())))
                ->Code,
            "hash_mismatch");
  ASSERT_TRUE(client_.PutBlob({}, session, "ana", "mundo-1", first.Files[0].SHA256, reader(art),
                              int64_t(art.size())));
  ASSERT_TRUE(client_.PutBlob({}, session, "ana", "mundo-1", first.Files[1].SHA256, reader(map),
                              int64_t(map.size())));
  EXPECT_TRUE(client_.MissingFiles({}, session, "ana", "mundo-1", first.Files).value().Upload.empty());

  const auto moved = client_.SetRef({}, session, "ana", "mundo-1", "main", first.Canonical(), "");
  ASSERT_TRUE(moved) << moved.error().Text();
  EXPECT_EQ(*moved, first.ID());
  EXPECT_EQ(client_.Version({}, "", "ana", "mundo-1", first.ID()).value(), first.Canonical());
  // The last argument is where the caller believes the branch stands, empty for a branch that does
  // not exist yet. main is now at the first version, so repeating the same move conflicts instead
  // of overwriting.
  const auto late = client_.SetRef({}, session, "ana", "mundo-1", "main", first.Canonical(), "");
  EXPECT_EQ(refusal(late)->Code, "ref_cambio");
  EXPECT_EQ(refusal(late)->Status, 409);

  // Two versions in one move, the branch then at the second.
  const repos::Manifest second = versionOf("ana/mundo-1", {first.ID()}, {{"mapas/1.map", map}}, "dos");
  const repos::Manifest third = versionOf("ana/mundo-1", {second.ID()}, {{"graficos/2.png", art}}, "tres");
  // The earlier version travels along with the new tip, because the tip names it as parent and the
  // service does not have it yet. The expected position is still the first version, where the
  // branch stood before the move.
  const auto chained = client_.SetRefChain({}, session, "ana", "mundo-1", "main", {second.Canonical()},
                                           third.Canonical(), first.ID());
  ASSERT_TRUE(chained) << chained.error().Text();
  EXPECT_EQ(*chained, third.ID());
  EXPECT_EQ(client_.Project({}, "", "ana", "mundo-1").value().Refs.at("main"), third.ID());
  const auto versions = client_.Versions({}, "", "ana", "mundo-1", 2, "");
  ASSERT_TRUE(versions);
  ASSERT_EQ(versions->size(), 2u);
  // History comes newest first, and the limit of 2 leaves out the first version.
  EXPECT_EQ((*versions)[0], third);
  EXPECT_EQ((*versions)[1], second);
  // Starting from the second version lists what comes before it, without that version itself; a
  // limit of 0 does not mean an empty list.
  EXPECT_EQ(client_.Versions({}, "", "ana", "mundo-1", 0, second.ID()).value(),
            std::vector<repos::Manifest>{first});

  auto blob = client_.Blob({}, "", "ana", "mundo-1", first.Files[0].SHA256);
  ASSERT_TRUE(blob) << blob.error().Text();
  EXPECT_EQ(blob->Body.ReadAll(1 << 20).value(), art);
  EXPECT_EQ(refusal(client_.Blob({}, "", "ana", "mundo-1", std::string(64, '0')))->Status, 404);

  const auto quota = client_.Quota({}, session);
  ASSERT_TRUE(quota);
  // The second attempt to create "mundo-1" was refused with 409, so it does not count.
  EXPECT_EQ(quota->Projects, 1);
  EXPECT_EQ(quota->Owner, "ana");
  EXPECT_EQ(client_.Projects({}, "", "ana").value().size(), 1u);
  // No account called beto exists yet, and the answer is an empty list, not a refusal.
  EXPECT_TRUE(client_.Projects({}, "", "beto").value().empty());

  // Another account may read the public project but not change it.
  const std::string beto = signedUp("beto@example.org", "Beto");
  // The content and its hash are valid, so the refusal is about the account. It is a 404 even
  // though this account can read the project.
  EXPECT_EQ(refusal(client_.PutBlob({}, beto, "ana", "mundo-1", first.Files[1].SHA256, reader(map),
                                    int64_t(map.size())))
                ->Status,
            404);
  EXPECT_EQ(refusal(client_.DeleteProject({}, beto, "ana", "mundo-1"))->Status, 404);
  ASSERT_TRUE(client_.DeleteProject({}, session, "ana", "mundo-1"));
  EXPECT_EQ(refusal(client_.Project({}, session, "ana", "mundo-1"))->Status, 404);

  const auto packs = client_.Packs({});
  ASSERT_TRUE(packs);
  ASSERT_EQ(packs->size(), 1u);
  const auto pack = client_.Pack({}, "ferrow", std::string(64, 'f'));
  ASSERT_TRUE(pack) << pack.error().Text();
  EXPECT_TRUE(pack->Check());
  EXPECT_EQ(pack->Files.size(), 1u);
}

}  // namespace
}  // namespace tarvik::idservice
