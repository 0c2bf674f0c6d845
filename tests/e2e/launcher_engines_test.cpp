// Servers of another engine build, as a player meets them: the launcher asks the server which
// engine it runs, brings that engine's client program from the artifact store (its manifest
// signed with the key the build trusts) and plays the server with it; a server that comes back
// from a restart with another engine has the game process hand the play over to that engine's
// program, which comes back where the player was.
#include "tests/e2e/launcher_fixture.h"

namespace tarvik::e2e {
namespace {

// The process's program, when it is the second link as the store brought it to the library.
bool runsTheOtherEngine(int pid, const files::Path& library) {
  return ProgramOf(pid).starts_with(files::ToUtf8(library / "engines" / STAMPED_SECOND_ENGINE));
}

class LauncherRoadEngines : public StampedLauncher {
 public:
  void adjust(standin::Options& game) override { game.EngineCode = STAMPED_SECOND_ENGINE; }
};

TEST_F(LauncherRoadEngines, AServerOfAnotherEngineIsPlayedByThatEnginesProgram) {
  publishEngine();
  signIn({"--artifacts-url", store_->Url()});
  clock::Settle(2500ms);
  display_->Tap("Return");  // JUGAR
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 180s)) << said();
  const int game = ChildWith(child_->Pid(), "--entrega");
  ASSERT_NE(game, 0) << said();
  EXPECT_TRUE(runsTheOtherEngine(game, root() / "library")) << ProgramOf(game);
  EXPECT_TRUE(logged(fmt::format("plays with engine {:.12}", STAMPED_SECOND_ENGINE))) << said();
  EXPECT_NE(files::Read(root() / "config" / "game.log")
                .value_or("")
                .find(fmt::format("skarnclient {} play", STAMPED_SECOND_REVISION)),
            std::string::npos)
      << said();
  clock::Settle(1500ms);
  shot("launcher-other-engine");
  display_->MoveTo(512, 300);
  display_->Tap("Escape");
  ASSERT_TRUE(logged("game: ended with volver")) << said();
  clock::Settle(1500ms);
  quitsCleanly();
}

// The server runs the launcher's own engine until a restart brings it back on the other one.
class LauncherRoadMoves : public StampedLauncher {
 public:
  void adjust(standin::Options& game) override { game.EngineCode = STAMPED_FIRST_ENGINE; }
};

TEST_F(LauncherRoadMoves, ARestartOntoAnotherEngineGoesOnInThatEnginesProgram) {
  publishEngine();
  signIn({"--artifacts-url", store_->Url()});
  clock::Settle(2500ms);
  display_->Tap("Return");
  ASSERT_TRUE(server_->WaitFor<protocol::Login>(1, 90s)) << said();
  const int first = ChildWith(child_->Pid(), "--entrega");
  ASSERT_NE(first, 0) << said();
  EXPECT_EQ(ProgramOf(first), program_) << "the server's engine is the launcher's own";
  clock::Settle(1500ms);

  server_->AnnounceRestart({.Window = 120, .Down = 1500ms, .Engine = std::string(STAMPED_SECOND_ENGINE)});
  ASSERT_TRUE(server_->WaitFor<protocol::Resume>(1, 180s)) << said();
  EXPECT_NE(files::Read(root() / "config" / "game.log")
                .value_or("")
                .find(fmt::format("came back with engine {:.12}", STAMPED_SECOND_ENGINE)),
            std::string::npos)
      << said();
  EXPECT_TRUE(logged("game: ended with relanzar")) << said();
  const int second = ChildWith(child_->Pid(), "--entrega");
  ASSERT_NE(second, 0) << said();
  EXPECT_TRUE(runsTheOtherEngine(second, root() / "library")) << ProgramOf(second);
  EXPECT_FALSE(Running(first));
  // Back with the come-back token: no second log-in.
  EXPECT_EQ(server_->ReceivedOf<protocol::Login>().size(), 1u);
  clock::Settle(2000ms);
  shot("launcher-moved");
  display_->MoveTo(512, 300);
  display_->Tap("Escape");
  ASSERT_TRUE(logged("game: ended with volver")) << said();
  clock::Settle(1500ms);
  quitsCleanly();
}

}  // namespace
}  // namespace tarvik::e2e
