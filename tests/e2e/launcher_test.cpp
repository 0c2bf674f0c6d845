// The launcher as a player meets it: the real program against the identity service and the game
// server stand-ins, in a real window on the test's X display, driven by faked keys and read back
// from the screen. Signing in, the home screen with the listed server, JUGAR installing the
// server's game and handing it to a game process, the way back home, and the failures the
// launcher words for the player.
#include <csignal>

#include "foundation/clock/test_time.h"
#include "foundation/crypto/sha256.h"
#include "tests/e2e/launcher_fixture.h"

namespace tarvik::e2e {
namespace {

using LauncherRoad = ServedLauncher;

TEST_F(LauncherRoad, SignsInInstallsAndPlaysInTheGameProcessThenComesHome) {
  signIn();
  clock::Settle(2500ms);
  shot("launcher-home");
  display_->Tap("Return");  // JUGAR with the account's character
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 90s)) << said();
  EXPECT_EQ(server_->ReceivedOf<protocol::Login>().front().Name, "Ana");
  clock::Settle(2000ms);
  shot("launcher-game");
  EXPECT_TRUE(files::Read(root() / "config" / "game.log").has_value()) << "a separate game process played";
  display_->MoveTo(512, 300);
  display_->Tap("Escape");
  ASSERT_TRUE(logged("game: ended with volver")) << said();
  EXPECT_TRUE(Eventually([this] { return GoldIn(shot("launcher-back"), 0, 0, 1024, 600) > 500; }))
      << "the launcher shows again";
  quitsCleanly();  // no dialog open: the launcher ends
}

// A game process that dies mid-play: the launcher comes back with its own words and nothing of
// the play is left running.
TEST_F(LauncherRoad, AKilledGameProcessBringsTheLauncherBackWithItsNotice) {
  signIn();
  clock::Settle(2500ms);
  display_->Tap("Return");
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 90s)) << said();
  clock::Settle(1000ms);
  const int game = ChildWith(child_->Pid(), "--entrega");
  ASSERT_NE(game, 0) << said();
  ASSERT_EQ(::kill(game, SIGKILL), 0);
  ASSERT_TRUE(logged("game: ")) << said();
  // The notice shows for a while only: the screen is looked at until it does.
  EXPECT_TRUE(Eventually([this] { return RedIn(shot("launcher-killed"), 400, 150, 900, 220) > 50; }))
      << "the failed notice at the top";
  EXPECT_NE(files::Read(root() / "err").value_or("").find("play"), std::string::npos);
  EXPECT_EQ(ChildWith(child_->Pid(), "--entrega"), 0);
  EXPECT_TRUE(handOffsGone());
  quitsCleanly();
}

// A server that cannot prove it is the listed one is never told the ticket; the launcher comes
// back with a failed notice.
TEST_F(LauncherRoad, AServerWithAWrongProofNeverGetsTheTicket) {
  signIn();
  clock::Settle(2500ms);
  server_->Faults().WrongProof = true;
  display_->Tap("Return");
  ASSERT_TRUE(logged("game: ended with error", 90s)) << said();
  EXPECT_TRUE(Eventually([this] { return RedIn(shot("launcher-wrong-proof"), 400, 150, 900, 220) > 50; }))
      << "the failed notice";
  EXPECT_TRUE(server_->ReceivedOf<protocol::Authenticate>().empty()) << "the ticket stays with the player";
  EXPECT_TRUE(server_->ReceivedOf<protocol::Login>().empty());
  quitsCleanly();
}

// A session the service no longer honours sends the player back to sign in, saying why.
TEST_F(LauncherRoad, AnExpiredSessionAsksToSignInAgain) {
  service_->Faults().ExpiredSessions = true;
  start();
  clock::Settle(2000ms);
  display_->MoveTo(512, 300);
  display_->Tap("Tab");
  display_->Type(kPassword);
  display_->Tap("Return");
  const auto until = std::chrono::steady_clock::now() + clock::TestLimit(20s);
  while (service_->Delivered("expired session") == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(100ms);
  ASSERT_GT(service_->Delivered("expired session"), 0) << said();
  // The refused session is dropped from the preferences as the notice shows: after a pause.
  clock::Settle(1500ms);
  EXPECT_GT(GoldIn(shot("launcher-expired"), 400, 560, 900, 600), 50) << "the notice under the log-in panel";
  EXPECT_EQ(files::Read(root() / "config" / "options.json").value_or("").find("\"session\""),
            std::string::npos);
  display_->Tap("Escape");
  EXPECT_EQ(ending(), 0) << said();
}

// The server shows another certificate than the one pinned at the first contact: nothing is
// installed or handed to a game process, the player is told, and nothing is left running.
TEST_F(LauncherRoad, AChangedCertificateIsRefusedWithItsNotice) {
  signIn();
  // The home screen's visit meets the server first and pins its certificate.
  ASSERT_TRUE(Eventually([this] {
    return files::Read(root() / "library" / "pins").value_or("").find("key:") != std::string::npos;
  })) << said();
  ASSERT_TRUE(server_->ChangeCertificate());
  clock::Settle(1000ms);
  display_->Tap("Return");
  ASSERT_TRUE(Eventually([this] { return RedIn(shot("launcher-certificate"), 400, 150, 900, 220) > 50; }))
      << said();
  EXPECT_TRUE(server_->ReceivedOf<protocol::Authenticate>().empty()) << "the ticket stays with the player";
  EXPECT_EQ(ChildWith(child_->Pid(), "--entrega"), 0);
  quitsCleanly();
}

// The server goes away in the middle of the play without a word: the game process ends, the
// launcher shows again with the lost connection as a failed notice.
TEST_F(LauncherRoad, ADroppedConnectionBringsThePlayerHomeWithItsNotice) {
  signIn();
  clock::Settle(2500ms);
  display_->Tap("Return");
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 90s)) << said();
  clock::Settle(2000ms);
  server_->Close();
  ASSERT_TRUE(logged("game: ended with error", 60s)) << said();
  EXPECT_TRUE(Eventually([this] { return RedIn(shot("launcher-dropped"), 400, 150, 900, 220) > 50; }))
      << "the failed notice";
  EXPECT_EQ(ChildWith(child_->Pid(), "--entrega"), 0);
  EXPECT_TRUE(handOffsGone());
  quitsCleanly();
}

// The bytes of the content files that the library's file cache holds.
int64_t cachedBytes(const files::Path& library, const standin::Content& content) {
  int64_t kept = 0;
  std::error_code ignored;
  std::set<std::string> held;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(library / "files", ignored))
    held.insert(entry.path().filename().string());
  for (const auto& file : content.Files) {
    if (held.contains(text::Hex(crypto::Sha256Of(file.Bytes)))) kept += int64_t(file.Bytes.size());
  }
  return kept;
}

// The launcher killed in the middle of an install keeps every file it had finished; the next
// start asks the server only for the rest.
TEST_F(LauncherRoad, AKillDuringAnInstallLosesNothingAndTheNextStartFetchesOnlyWhatIsMissing) {
  const standin::Content content = server_->Serving();
  int64_t total = 0;
  for (const auto& file : content.Files) total += int64_t(file.Bytes.size());
  server_->Contents().ChunkPauseMs = 10;
  signIn();
  clock::Settle(2500ms);
  display_->Tap("Return");
  ASSERT_TRUE(Eventually([&] { return server_->Contents().ChunkBytes > total / 3; }, 120s)) << said();
  ASSERT_EQ(::kill(child_->Pid(), SIGKILL), 0);
  (void)ending();
  // The server answers what the dead launcher had asked for until its writes fail.
  int64_t before = -1;
  ASSERT_TRUE(Eventually([&] {
    const int64_t now = server_->Contents().ChunkBytes;
    return std::exchange(before, now) == now;
  }));
  const int64_t kept = cachedBytes(root() / "library", content);
  EXPECT_GT(kept, 0) << "finished files stay";
  EXPECT_LT(before, total);

  server_->Contents().ChunkPauseMs = 0;
  start();  // still signed in: the home screen
  clock::Settle(3000ms);
  display_->Tap("Return");
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 90s)) << said();
  const int64_t fetched = server_->Contents().ChunkBytes - before;
  EXPECT_GT(fetched, 0);
  EXPECT_LE(fetched, total - kept) << "only what was missing";
  clock::Settle(1500ms);
  display_->MoveTo(512, 300);
  display_->Tap("Escape");
  ASSERT_TRUE(logged("game: ended with volver")) << said();
  clock::Settle(1500ms);
  quitsCleanly();
}

}  // namespace
}  // namespace tarvik::e2e
