// The game process as the launcher starts it: `skarnclient play --entrega FILE` with a hand-off
// this test writes, against the stand-in server over real TLS, in a real window on the X display
// the test runs under, driven by faked keys. The server's record of what arrived and the result
// file with the exit code are what the test checks.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "foundation/files/file.h"
#include "foundation/files/test_folder.h"
#include "foundation/text/encoding.h"
#include "model/base/base.h"
#include "model/scriptpkg/package.h"
#include "model/stack/stack.h"
#include "online/install/session.h"
#include "online/resource/conn.h"
#include "platform/image/codec.h"
#include "platform/net/dial.h"
#include "platform/os/process.h"
#include "sample/base.h"
#include "sample/standin/scenery.h"
#include "sample/standin/standin.h"
#include "scripting/clientscript/game.h"
#include "tests/e2e/x_display.h"
#include "ui/entry/handoff.h"
#include "wire/identity/identity.h"
#include "wire/protocol/actions.h"
#include "wire/protocol/world.h"
#include "wire/transport/dial.h"

namespace tarvik::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kServerID = "standin";

// Public, so that the cases of a table reach the server and the issuer.
class PlayFromHandoff : public files::TestFolder {
 public:
  void SetUp() override {
    const sample::World world = sample::MakeWorld();
    auto base = sample::MakeBase(world);
    ASSERT_TRUE(base && base->Write(root() / "base"));
    auto played = standin::LoadBaseWorld(root() / "base", 1);
    ASSERT_TRUE(played) << played.error().Text();
    auto content = standin::ServedContent(root() / "base");
    ASSERT_TRUE(content) << content.error().Text();
    issuer_ = *crypto::GenerateKeyPair();

    standin::Options options;
    options.Folder = root() / "server";
    options.Issuer = issuer_.Public;
    options.ServerID = std::string(kServerID);
    options.Schema = played->Schema;
    options.Start = played->Start;
    options.Scenery = played->Scenery;
    options.Content = std::move(*content);
    options.Accounts = {{"ana", {"Ana"}}};
    auto server = standin::Server::Start(std::move(options), wall_);
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);

    // What the launcher does before it starts the game process: the server's game installed in
    // the library.
    const install::Dial dial = [this]() -> Result<std::unique_ptr<resource::Conn>> {
      TRY(auto conn, transport::Dial(server_->Address(), transport::PinFile{.Path = library_.Pins()}));
      return resource::OverTransport(std::move(conn));
    };
    auto session = install::Session::Connect({}, dial, library_, {});
    ASSERT_TRUE(session) << session.error().Text();
    auto installed = (*session)->Install({}, {}, {.Server = std::string(kServerID)});
    ASSERT_TRUE(installed) << installed.error().Text();

    auto display = XDisplay::Open();
    ASSERT_TRUE(display) << display.error().Text();
    display_ = std::move(*display);
  }

  void TearDown() override {
    if (child_) child_->Kill();
    if (server_) server_->Close();
  }

  entry::Entrega request(std::string_view character) {
    entry::Entrega r;
    r.Server = {.ID = std::string(kServerID),
                .Name = "Stand-in",
                .Address = server_->Address(),
                .Key = text::Hex(std::as_bytes(std::span(server_->Key().Bytes)))};
    r.Ticket = *identity::Issue(issuer_.Private, "ana", "Ana", kServerID, server_->KeyFingerprint(),
                                std::chrono::system_clock::now());
    r.Character = std::string(character);
    r.Window = {.X = 0, .Y = 0, .Width = 1280, .Height = 720};
    r.Sound = {.Mute = true};
    r.Dirs = {.Config = files::ToUtf8(root() / "config"), .Cache = files::ToUtf8(library_.Dir)};
    return r;
  }

  // Starts the game process on the written request; the result goes beside it.
  void start(const entry::Entrega& handed) {
    auto written = entry::WriteEntrega(root(), handed);
    ASSERT_TRUE(written) << written.error().Text();
    resultPath_ = written->parent_path() / "resultado.json";
    auto child = os::Child::Start({.program = SKARNCLIENT,
                                   .args = {"play", "--entrega", files::ToUtf8(*written)},
                                   .output = os::Redirect::AppendTo(files::ToUtf8(root() / "out")),
                                   .error = os::Redirect::AppendTo(files::ToUtf8(root() / "err"))});
    ASSERT_TRUE(child) << child.error().Text();
    child_.emplace(std::move(*child));
  }

  // The child's end within a limit (killed past it), and the result it left.
  std::pair<int, Result<entry::PlayResult>> ending(std::chrono::seconds limit = 30s) {
    auto waited = std::async(std::launch::async, [this] { return child_->Wait(); });
    if (waited.wait_for(limit) != std::future_status::ready) child_->Kill();
    const os::Exit exit = waited.get();
    child_.reset();
    return {exit.code, entry::Outcome(resultPath_, exit.code)};
  }

  std::string said() const {
    return "game.log:\n" + files::Read(root() / "config" / "game.log").value_or("") + "\nstderr:\n" +
           files::Read(root() / "err").value_or("");
  }

  // Keeps what the window shows, for a person to look at, when E2E_SHOTS names a folder.
  void keepScreen(std::string_view name) {
    const char* folder = std::getenv("E2E_SHOTS");
    if (!folder || !*folder) return;
    (void)image::WritePng(files::FromUtf8(folder) / (std::string(name) + ".png"), display_->Screen());
  }

  clock::SystemWall wall_;
  crypto::KeyPair issuer_;
  std::unique_ptr<standin::Server> server_;
  install::Library library_{.Dir = root() / "library"};
  std::unique_ptr<XDisplay> display_;
  std::optional<os::Child> child_;
  files::Path resultPath_;
};

TEST_F(PlayFromHandoff, JoinsEntersWalksChatsAndLeavesWithItsResult) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Login>().front().Name, "Ana");
  // The play screen takes over on the tick after the world was entered.
  std::this_thread::sleep_for(1500ms);
  keepScreen("entered");
  display_->MoveTo(640, 360);
  // The entry tip takes the keys until Enter or Escape dismisses it.
  display_->Tap("Return");
  std::this_thread::sleep_for(200ms);

  display_->Tap("Right", 400ms);
  ASSERT_TRUE(server_->WaitFor<protocol::Move>(1, 10s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Move>().front().Heading, 2) << "east";

  display_->Tap("Return");
  display_->Type("hola");
  display_->Tap("Return");
  ASSERT_TRUE(server_->WaitFor<protocol::Say>(1, 10s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Say>().front().Text, "hola");
  keepScreen("walked-and-said");

  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
  ASSERT_TRUE(result) << result.error().Text() << "\n" << said();
  EXPECT_EQ(result->Kind, "volver");
  EXPECT_TRUE(result->Played);
  EXPECT_EQ(result->Character, "Ana");
  ASSERT_TRUE(result->Window);
  EXPECT_EQ(result->Window->Width, 1280);
  EXPECT_NE(said().find("game: ends with volver"), std::string::npos) << said();
}

// With the player's consent to the server's scripts, the sample base's own client scripts run in
// the script host beside the built-in interface, and play goes on as before.
TEST_F(PlayFromHandoff, TheServersScriptsRunWithTheHandedConsent) {
  const auto [installed, whole] = library_.Server(std::string(kServerID));
  ASSERT_TRUE(whole);
  auto base = base::Load(files::FromUtf8(installed.BaseDir));
  ASSERT_TRUE(base) << base.error().Text();
  auto stack = stack::Open(std::move(*base), {});
  ASSERT_TRUE(stack) << stack.error().Text();
  auto packages = scriptpkg::Collect(*stack, clientscript::ClientFiles());
  ASSERT_TRUE(packages) << packages.error().Text();
  ASSERT_FALSE(packages->empty());
  entry::Entrega r = request("Ana");
  r.Scripts = scriptpkg::Hash(*packages);
  start(r);
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  std::this_thread::sleep_for(2000ms);
  keepScreen("scripts");
  display_->Tap("Return");  // the entry tip
  std::this_thread::sleep_for(200ms);
  display_->Tap("Right", 400ms);
  ASSERT_TRUE(server_->WaitFor<protocol::Move>(1, 10s)) << said();
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
  EXPECT_EQ(said().find("no cargaron"), std::string::npos) << said();
  EXPECT_EQ(said().find("client scripts:"), std::string::npos) << said();
}

// A request to create a character opens the interface kit's creation screen over the joined
// connection, which asks the server to roll the dice at once.
TEST_F(PlayFromHandoff, CreatingACharacterOpensTheCreationScreen) {
  entry::Entrega r = request("");
  r.Create = true;
  start(r);
  ASSERT_TRUE(server_->WaitFor<protocol::RollDice>(1, 30s)) << said();
  std::this_thread::sleep_for(1000ms);
  keepScreen("creating");
  EXPECT_TRUE(server_->ReceivedOf<protocol::Login>().empty());
  display_->Tap("Escape");
  const auto [code, result] = ending();
  ASSERT_TRUE(result) << result.error().Text() << "\n" << said();
  EXPECT_EQ(code, entry::ExitCode(result->Kind)) << said();
}

// Every way the join or the play can fail ends the process with an "error" result whose message
// the launcher shows, and exit code 3.
TEST_F(PlayFromHandoff, AFailedJoinOrALostServerEndsWithAnErrorResult) {
  const struct {
    const char* name;
    std::function<void(PlayFromHandoff&, entry::Entrega&)> before;
    std::function<void(PlayFromHandoff&)> afterLogin;  // none: the join itself fails
    const char* message;
    bool played;
  } cases[] = {
      {"a proof over another certificate",
       [](PlayFromHandoff& t, entry::Entrega&) { t.server_->Faults().WrongProof = true; },
       {},
       "No se pudo conectar: ese servidor no es el que figura en el directorio",
       false},
      {"a key listed in upper case",
       [](PlayFromHandoff&, entry::Entrega& r) {
         for (char& c : r.Server.Key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       },
       {},
       "No se pudo conectar: ese servidor no es el que figura en el directorio",
       false},
      {"a ticket for another server",
       [](PlayFromHandoff& t, entry::Entrega& r) {
         r.Ticket = *identity::Issue(t.issuer_.Private, "ana", "Ana", "otro", t.server_->KeyFingerprint(),
                                     std::chrono::system_clock::now());
       },
       {},
       "Tu entrada a este servidor venció o no es para él: volvé a la lista y entrá de nuevo.",
       false},
      {"a character the account lacks",
       [](PlayFromHandoff&, entry::Entrega& r) { r.Character = "Borin"; },
       {},
       "Ese personaje no existe en este servidor.",
       false},
      {"the server gone while playing",
       {},
       [](PlayFromHandoff& t) { t.server_->Close(); },
       "Se perdió la conexión con el servidor.",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->Faults().WrongProof = false;
    const size_t logins = server_->ReceivedOf<protocol::Login>().size();
    entry::Entrega r = request("Ana");
    if (c.before) c.before(*this, r);
    start(r);
    if (c.afterLogin) {
      ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
      std::this_thread::sleep_for(1s);
      c.afterLogin(*this);
    }
    const auto [code, result] = ending();
    EXPECT_EQ(code, 3) << said();
    ASSERT_TRUE(result) << result.error().Text() << "\n" << said();
    EXPECT_EQ(result->Kind, "error");
    EXPECT_EQ(result->Message, c.message);
    EXPECT_EQ(result->Played, c.played);
    // A server that is not the listed one, or refuses the ticket, never hears of the character.
    if (c.message[0] == 'N' || c.message[0] == 'T') {
      EXPECT_EQ(server_->ReceivedOf<protocol::Login>().size(), logins);
    }
  }
}

// The server's goodbye ends the play quietly: back to the home screen.
TEST_F(PlayFromHandoff, TheServersGoodbyeGoesBackHome) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(server_->Inject(protocol::Bye{}));
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
  ASSERT_TRUE(result) << result.error().Text();
  EXPECT_EQ(result->Kind, "volver");
  EXPECT_EQ(result->Message, "");
  EXPECT_TRUE(result->Played);
}

// Escape while the join still waits on a server that never answers: the game process goes back
// home at once, played nothing, and leaves the waiting join behind.
TEST_F(PlayFromHandoff, EscapeWhileConnectingGoesBackHomeWithoutWaiting) {
  auto silent = net::ListenTcp("127.0.0.1:0");
  ASSERT_TRUE(silent) << silent.error().Text();
  std::vector<std::unique_ptr<net::Stream>> held;
  std::thread accepting([&] {
    for (auto stream = (*silent)->Accept(); stream; stream = (*silent)->Accept())
      held.push_back(std::move(*stream));
  });
  entry::Entrega r = request("Ana");
  r.Server.Address = (*silent)->Address();
  start(r);
  std::this_thread::sleep_for(1500ms);
  display_->MoveTo(640, 360);
  display_->Tap("Escape");
  const auto began = std::chrono::steady_clock::now();
  const auto [code, result] = ending();
  (*silent)->Close();
  accepting.join();
  EXPECT_LT(std::chrono::steady_clock::now() - began, 8s) << "the dial's own limit is 10 s";
  EXPECT_EQ(code, 0) << said();
  ASSERT_TRUE(result) << result.error().Text() << "\n" << said();
  EXPECT_EQ(result->Kind, "volver");
  EXPECT_EQ(result->Message, "");
  EXPECT_FALSE(result->Played);
  EXPECT_NE(said().find("exit: 1 background jobs still running"), std::string::npos) << said();
}

}  // namespace
}  // namespace tarvik::e2e
