// The launcher as a player meets it: the real program against the identity service and the game
// server stand-ins, in a real window on the test's X display, driven by faked keys and read back
// from the screen. Signing in, the home screen with the listed server, JUGAR installing the
// server's game and handing it to a game process, the way back home, and the failures the
// launcher words for the player.
#include <csignal>

#include "tests/e2e/launcher_fixture.h"

namespace tarvik::e2e {
namespace {

class LauncherRoad : public LauncherFixture {
 public:
  void SetUp() override {
    LauncherFixture::SetUp();
    if (HasFatalFailure()) return;
    const sample::World world = sample::MakeWorld();
    auto base = sample::MakeBase(world);
    ASSERT_TRUE(base && base->Write(root() / "base"));

    auto played = standin::LoadBaseWorld(root() / "base", 1);
    ASSERT_TRUE(played) << played.error().Text();
    auto content = standin::ServedContent(root() / "base");
    ASSERT_TRUE(content) << content.error().Text();
    standin::Options game;
    game.Folder = root() / "server";
    game.Issuer = service_->IssuerKey();
    game.Schema = played->Schema;
    game.Start = played->Start;
    game.Scenery = played->Scenery;
    game.Elsewhere = played->Elsewhere;
    game.Accounts = {{account_, {"Ana"}}};
    const idclient::Listing listing{"Ferrow", "", content->Base, content->Hash, "", "", false};
    game.Content = std::move(*content);
    auto server = standin::Server::Start(std::move(game), wall_);
    ASSERT_TRUE(server) << server.error().Text();
    server_ = std::move(*server);
    idclient::Listing here = listing;
    here.Address = server_->Address();
    auto id = server_->Announce(client_, here);
    ASSERT_TRUE(id) << id.error().Text();
    ASSERT_TRUE(server_->Beat(client_));
    ASSERT_TRUE(server_->ReportCharacters(client_, account_));
  }

  void TearDown() override {
    LauncherFixture::TearDown();
    if (server_) server_->Close();
  }

  // Waits until the launcher's log holds the text.
  bool logged(std::string_view text, std::chrono::seconds limit = 30s) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (files::Read(root() / "config" / "client.log").value_or("").find(text) != std::string::npos)
        return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  void signIn() {
    start();
    std::this_thread::sleep_for(2000ms);
    display_->MoveTo(512, 300);
    const image::Picture login = shot("launcher-login");
    EXPECT_GT(GoldIn(login, 0, 0, 1024, 600), 2000) << "the log-in screen's gilded button";
    display_->Tap("Tab");  // the e-mail is filled in from the preferences
    display_->Type(kPassword);
    display_->Tap("Return");
    ASSERT_TRUE(signedIn()) << said();
  }

  std::unique_ptr<standin::Server> server_;
};

TEST_F(LauncherRoad, SignsInInstallsAndPlaysInTheGameProcessThenComesHome) {
  signIn();
  std::this_thread::sleep_for(2500ms);
  shot("launcher-home");
  display_->Tap("Return");  // JUGAR with the account's character
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 90s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Login>().front().Name, "Ana");
  std::this_thread::sleep_for(2000ms);
  shot("launcher-game");
  EXPECT_TRUE(files::Read(root() / "config" / "game.log").has_value()) << "a separate game process played";
  display_->MoveTo(512, 300);
  display_->Tap("Escape");
  ASSERT_TRUE(logged("game: ended with volver")) << said();
  std::this_thread::sleep_for(1500ms);
  const image::Picture home = shot("launcher-back");
  EXPECT_GT(GoldIn(home, 0, 0, 1024, 600), 500) << "the launcher shows again";
  display_->Tap("Escape");  // no dialog open: the launcher ends
  EXPECT_EQ(ending(), 0) << said();
}

// A game process that dies mid-play: the launcher comes back with its own words and nothing of
// the play is left running.
TEST_F(LauncherRoad, AKilledGameProcessBringsTheLauncherBackWithItsNotice) {
  signIn();
  std::this_thread::sleep_for(2500ms);
  display_->Tap("Return");
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 90s)) << said();
  std::this_thread::sleep_for(1000ms);
  const int game = ChildWith(child_->Pid(), "--entrega");
  ASSERT_NE(game, 0) << said();
  ASSERT_EQ(::kill(game, SIGKILL), 0);
  ASSERT_TRUE(logged("game: ")) << said();
  std::this_thread::sleep_for(1500ms);
  const image::Picture back = shot("launcher-killed");
  EXPECT_GT(RedIn(back, 400, 150, 900, 220), 50) << "the failed notice at the top";
  EXPECT_NE(files::Read(root() / "err").value_or("").find("play"), std::string::npos);
  EXPECT_EQ(ChildWith(child_->Pid(), "--entrega"), 0);
  display_->MoveTo(512, 300);
  display_->Tap("Escape");
  EXPECT_EQ(ending(), 0) << said();
}

// A server that cannot prove it is the listed one is never told the ticket; the launcher comes
// back with a failed notice.
TEST_F(LauncherRoad, AServerWithAWrongProofNeverGetsTheTicket) {
  signIn();
  std::this_thread::sleep_for(2500ms);
  server_->Faults().WrongProof = true;
  display_->Tap("Return");
  ASSERT_TRUE(logged("game: ended with error", 90s)) << said();
  std::this_thread::sleep_for(1500ms);
  EXPECT_GT(RedIn(shot("launcher-wrong-proof"), 400, 150, 900, 220), 50) << "the failed notice";
  EXPECT_TRUE(server_->ReceivedOf<protocol::Authenticate>().empty()) << "the ticket stays with the player";
  EXPECT_TRUE(server_->ReceivedOf<protocol::Login>().empty());

  display_->MoveTo(512, 300);
  display_->Tap("Escape");
  EXPECT_EQ(ending(), 0) << said();
}

// A session the service no longer honours sends the player back to sign in, saying why.
TEST_F(LauncherRoad, AnExpiredSessionAsksToSignInAgain) {
  service_->Faults().ExpiredSessions = true;
  start();
  std::this_thread::sleep_for(2000ms);
  display_->MoveTo(512, 300);
  display_->Tap("Tab");
  display_->Type(kPassword);
  display_->Tap("Return");
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (service_->Delivered("expired session") == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(100ms);
  ASSERT_GT(service_->Delivered("expired session"), 0) << said();
  std::this_thread::sleep_for(1500ms);
  const image::Picture login = shot("launcher-expired");
  EXPECT_GT(GoldIn(login, 400, 560, 900, 600), 50) << "the notice under the log-in panel";
  EXPECT_EQ(files::Read(root() / "config" / "options.json").value_or("").find("\"session\""),
            std::string::npos);
  display_->Tap("Escape");
  EXPECT_EQ(ending(), 0) << said();
}

}  // namespace
}  // namespace tarvik::e2e
