// The game process as the launcher starts it: `skarnclient play --entrega FILE` with a hand-off
// this test writes, against the stand-in server over real TLS, in a real window on the X display
// the test runs under, driven by faked keys: joining, entering or creating a character, and every
// way a play ends, each with its result and exit code.
#include "foundation/clock/test_time.h"
#include "tests/e2e/play_fixture.h"

namespace tarvik::e2e {
namespace {

TEST_F(PlayFromHandoff, JoinsEntersWalksChatsAndLeavesWithItsResult) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Login>().front().Name, "Ana");
  // The play screen takes over on the tick after the world was entered.
  clock::Settle(1500ms);
  keepScreen("entered");
  display_->MoveTo(640, 360);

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

// A new character made on the creation screen of the interface kit enters the world.
TEST_F(PlayFromHandoff, CreatesACharacterAndEntersWithIt) {
  entry::Entrega r = request("");
  r.Create = true;
  start(r);
  ASSERT_TRUE(server_->WaitFor<protocol::RollDice>(1, 30s)) << "the screen rolls the first dice\n" << said();
  clock::Settle(1500ms);
  keepScreen("creation");
  display_->MoveTo(640, 360);
  // Places of the screen as the window at the top left of the display shows it.
  display_->Type("Lucia");  // the name field has the keyboard
  // Every free skill point to the first skill: more clicks than points, as a busy machine may
  // let a click pass while a frame is late, and the points cannot be overspent.
  display_->MoveTo(1034, 85);
  for (int i = 0; i < 16; ++i) display_->Click(1);
  display_->MoveTo(534, 658);  // "Crear", pressed again while the server has heard nothing
  for (int i = 0; i < 5; ++i) {
    display_->Click(1);
    if (server_->WaitFor<protocol::CreateCharacter>(1, 2s)) break;
  }
  keepScreen("create-pressed");
  ASSERT_TRUE(server_->WaitFor<protocol::CreateCharacter>(1, 10s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::CreateCharacter>().front().Name, "Lucia");
  const auto until = std::chrono::steady_clock::now() + clock::TestLimit(10s);
  while (server_->Where(standin::kFirstPlayer).Map == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(server_->Where(standin::kFirstPlayer).Map, 1) << "in the world";
  clock::Settle(1500ms);
  keepScreen("created");
  display_->MoveTo(640, 360);
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
  ASSERT_TRUE(result) << result.error().Text();
  EXPECT_EQ(result->Kind, "volver");
  EXPECT_EQ(result->Character, "Lucia");
  EXPECT_TRUE(result->Played);
  EXPECT_EQ(server_->Characters("ana"), (std::vector<std::string>{"Ana", "Lucia"}));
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
  clock::Settle(2000ms);
  keepScreen("scripts");
  display_->MoveTo(640, 360);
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
  clock::Settle(1000ms);
  keepScreen("creating");
  EXPECT_TRUE(server_->ReceivedOf<protocol::Login>().empty());
  display_->MoveTo(640, 360);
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
      ASSERT_TRUE(server_->WaitFor<protocol::Login>(logins + 1, 30s)) << said();
      clock::Settle(1s);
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

// The server's goodbye ends the play quietly: back to the home screen. Playing is consent to
// the scripts the game process's own visit reported, even when the request carries none: it is
// recorded in the preferences and the scripts start.
TEST_F(PlayFromHandoff, TheServersGoodbyeGoesBackHome) {
  entry::Entrega r = request("Ana");
  r.Scripts.clear();
  start(r);
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  clock::Settle(1s);
  EXPECT_TRUE(HostsScripts(child_->Pid())) << said();
  std::ifstream in(r.Dirs.Config + "/options.json");
  const std::string options(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(options.find(trusted_), std::string::npos) << options;
  ASSERT_TRUE(server_->Inject(protocol::Bye{}));
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
  ASSERT_TRUE(result) << result.error().Text();
  EXPECT_EQ(result->Kind, "volver");
  EXPECT_EQ(result->Message, "");
  EXPECT_TRUE(result->Played);
}

// Escape while the connecting still waits on a server that never answers: the game process goes
// back home at once with the cancel's text, played nothing, and leaves the waiting visit behind.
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
  clock::Settle(1500ms);
  display_->MoveTo(640, 360);
  display_->Tap("Escape");
  const auto began = std::chrono::steady_clock::now();
  const auto [code, result] = ending();
  (*silent)->Close();
  accepting.join();
  EXPECT_LT(std::chrono::steady_clock::now() - began, 8s) << "the dial's own limit is 10 s";
  EXPECT_EQ(code, 3) << said();
  ASSERT_TRUE(result) << result.error().Text() << "\n" << said();
  EXPECT_EQ(result->Kind, "error");
  EXPECT_EQ(result->Message, "Cancelaste la entrada al servidor.");
  EXPECT_FALSE(result->Played);
  EXPECT_NE(said().find("exit: 1 background jobs still running"), std::string::npos) << said();
}

}  // namespace
}  // namespace tarvik::e2e
