// A server restart while the game process plays: the come-back screen over the game, the retries
// while the server is down, re-entering with the server's token, and the play going on; a restart
// that changed the server's files installs them again in the same attempt.
#include "tests/e2e/play_fixture.h"

namespace tarvik::e2e {
namespace {

// Gold of the come-back's title: the game beneath is darkened, so little else is this bright.
int goldPixels(const image::Picture& shot) {
  int n = 0;
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      const auto c = shot.At(x, y);
      n += c.R > 210 && c.G > 170 && c.G < 225 && c.B > 70 && c.B < 140 ? 1 : 0;
    }
  }
  return n;
}

// The screen as soon as `shows` holds of it, or as it is when a while has passed.
image::Picture screenWhen(XDisplay& display, const std::function<bool(const image::Picture&)>& shows) {
  const auto until = std::chrono::steady_clock::now() + clock::TestLimit(10s);
  image::Picture screen = display.Screen();
  while (!shows(screen) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(100ms);
    screen = display.Screen();
  }
  return screen;
}

class ComeBackInGame : public PlayFromHandoff {
 protected:
  // Plays until the restart, then waits for the come-back; the shot taken while it runs.
  image::Picture restartAndComeBack(const standin::RestartPlan& plan) {
    start(request("Ana"));
    EXPECT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
    clock::Settle(1500ms);
    display_->MoveTo(640, 360);
    const int before = goldPixels(display_->Screen());
    server_->AnnounceRestart(plan);
    image::Picture during =
        screenWhen(*display_, [&](const image::Picture& s) { return goldPixels(s) > before + 300; });
    keepScreen("comeback-during");
    EXPECT_GT(goldPixels(during), before + 300) << "the come-back's gold title over the game";
    EXPECT_TRUE(server_->WaitFor<protocol::Resume>(1, 30s)) << said();
    const int lit = goldPixels(during);
    const image::Picture after =
        screenWhen(*display_, [&](const image::Picture& s) { return goldPixels(s) < lit / 2; });
    keepScreen("comeback-after");
    EXPECT_LT(goldPixels(after), lit / 2) << "the panel is gone";
    return during;
  }

  // The play goes on after the come-back, and ends as usual.
  void playsOnAndLeaves() {
    const size_t moves = server_->ReceivedOf<protocol::Move>().size();
    display_->Tap("Right", 400ms);
    EXPECT_TRUE(server_->WaitFor<protocol::Move>(moves + 1, 10s)) << said();
    display_->Tap("Escape");
    const auto [code, result] = ending();
    EXPECT_EQ(code, 0) << said();
    ASSERT_TRUE(result) << result.error().Text() << "\n" << said();
    EXPECT_EQ(result->Kind, "volver");
    EXPECT_EQ(result->Character, "Ana");
  }
};

TEST_F(ComeBackInGame, ARestartComesBackWhereThePlayerWas) {
  restartAndComeBack({.Window = 60, .Down = 2500ms});
  // Refused while down (10), tried again, then back with the token: no second ticket, no Login.
  EXPECT_GE(server_->ReceivedOf<protocol::Hello>().size(), 3u);
  EXPECT_EQ(server_->ReceivedOf<protocol::Login>().size(), 1u);
  EXPECT_EQ(server_->ReceivedOf<protocol::Authenticate>().size(), 1u);
  playsOnAndLeaves();
}

TEST_F(ComeBackInGame, ChangedFilesAreInstalledAgainInTheSameAttempt) {
  // The same base with one shared file changed: another content hash, which the old greeting
  // no longer names.
  auto base = sample::MakeBase(sample::MakeWorld());
  ASSERT_TRUE(base) << base.error().Text();
  base->Put("shared/particles.json", base->Files().at("shared/particles.json") + "\n");
  auto listing = base->Listing();
  ASSERT_TRUE(listing) << listing.error().Text();
  base->Put("assets.manifest", std::move(*listing));
  ASSERT_TRUE(base->Write(root() / "base2"));
  auto changed = standin::ServedContent(root() / "base2");
  ASSERT_TRUE(changed) << changed.error().Text();
  ASSERT_NE(changed->Hash, server_->Serving().Hash);

  restartAndComeBack({.Window = 60, .Down = 500ms, .Content = *changed});
  const auto [installed, whole] = library_.Server(std::string(kServerID));
  EXPECT_TRUE(whole);
  const auto hellos = server_->ReceivedOf<protocol::Hello>();
  ASSERT_FALSE(hellos.empty());
  EXPECT_EQ(hellos.back().Hash, changed->Hash) << "the last greeting names the new files";
  EXPECT_EQ(server_->ReceivedOf<protocol::Login>().size(), 1u);
  playsOnAndLeaves();
}

TEST_F(ComeBackInGame, QuittingTheComeBackGoesHomeAndLeavesNothingRunning) {
  start(request("Ana"));
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 30s)) << said();
  clock::Settle(1500ms);
  display_->MoveTo(640, 360);
  server_->AnnounceRestart({.Window = 60, .Down = 60s});
  clock::Settle(1000ms);
  display_->Tap("Escape");
  const auto [code, result] = ending();
  EXPECT_EQ(code, 0) << said();
  ASSERT_TRUE(result) << result.error().Text() << "\n" << said();
  EXPECT_EQ(result->Kind, "volver");
  EXPECT_EQ(result->Message, "");
  EXPECT_TRUE(result->Played);
  EXPECT_TRUE(server_->ReceivedOf<protocol::Resume>().empty());
}

}  // namespace
}  // namespace tarvik::e2e
