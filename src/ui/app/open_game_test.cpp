/*
 * Opens a sample stack written to a scratch folder, and checks the App, the greeting and the store
 * names that result. Functions in the test stand in for the network: one dialler fails every time,
 * the other returns one end of a net::Pipe and keeps the other end to play the server. The store
 * names are checked apart from any stack, as they depend on their arguments alone.
 */
#include "ui/app/open_game.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/clock/clock.h"
#include "foundation/files/file.h"
#include "foundation/files/scratch.h"
#include "foundation/files/stream.h"
#include "platform/net/pipe.h"
#include "support/sample_world.h"

namespace tarvik::app {
namespace {

class OpenGameTest : public ::testing::Test {
 protected:
  files::ScratchFolder scratch{"open"};
  files::Path folder = scratch.Root();
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log{wall, &console};

  // Writes the world to disk, opens its base and stacks the mod on it only when asked. The fixture
  // is new for each test, so no test sees the files of another.
  stack::Stack sampleStack(bool withMod) {
    auto world = testsupport::WriteSampleWorld(folder);
    EXPECT_TRUE(world.has_value()) << world.error().Text();
    auto base = base::Open(files::ToUtf8(world->Base), folder / "skarnclient");
    EXPECT_TRUE(base.has_value()) << base.error().Text();
    std::vector<files::Path> mods;
    if (withMod) mods.push_back(world->Mod);
    auto opened = stack::Open(std::move(*base), mods);
    EXPECT_TRUE(opened.has_value()) << opened.error().Text();
    return std::move(*opened);
  }
};

TEST(ScriptStorePath, IsTheIdWithSlashesMadeUnderscores) {
  // Each slash would otherwise begin a subfolder; with underscores the id stays a single file
  // name.
  EXPECT_EQ(ScriptStorePath("/cfg/scripts", "orvane/clasico/v2"),
            files::Path("/cfg/scripts/orvane_clasico_v2.json"));
  EXPECT_EQ(ScriptStorePath("/cfg/scripts", "ferrow"), files::Path("/cfg/scripts/ferrow.json"));
  EXPECT_TRUE(ScriptStorePath("", "ferrow").empty());
}

TEST_F(OpenGameTest, OpensTheStackIntoAnAppAndGreetsAsIt) {
  const stack::Stack stack = sampleStack(true);
  const GameConfig config{
      .ScriptsDir = folder / "scripts",
      .Dial = [](const std::string&, const std::string&) -> Result<std::unique_ptr<transport::Conn>> {
        return Fail("unreachable: nobody listens");
      }};
  auto opened = OpenGame(config, stack, {}, {}, log);
  ASSERT_TRUE(opened.has_value()) << opened.error().Text();
  App& app = *opened->App;
  EXPECT_EQ(app.Assets().Sound, nullptr);  // no audio context: muted
  ASSERT_NE(app.Assets().Images, nullptr);
  EXPECT_FALSE(app.Assets().Shared.Maps.empty());
  EXPECT_EQ(app.Scripts().ID, stack.Base.Manifest.ID);
  EXPECT_EQ(app.Scripts().Store, ScriptStorePath(folder / "scripts", stack.Base.Manifest.ID));
  EXPECT_FALSE(app.Scripts().Declined);

  // Opening succeeded with a dialler that cannot connect, because only Greet calls it. The error
  // comes through without added context.
  auto greeted = opened->Greet("game.example:7000", "key");
  ASSERT_FALSE(greeted.has_value());
  EXPECT_EQ(greeted.error().Text(), "unreachable: nobody listens");
}

TEST_F(OpenGameTest, GreetsWithTheIdentityAndHashOfTheOpening) {
  const stack::Stack stack = sampleStack(false);
  // Declared before config because the dialler captures it by reference and fills it during Greet.
  std::unique_ptr<transport::Conn> server;
  const GameConfig config{
      .Dial = [&](const std::string&, const std::string&) -> Result<std::unique_ptr<transport::Conn>> {
        auto [client, end] = net::Pipe();
        server = transport::NewConn(std::move(end));
        return transport::NewConn(std::move(client));
      }};
  auto opened = OpenGame(config, stack, {}, {}, log);
  ASSERT_TRUE(opened.has_value()) << opened.error().Text();

  std::atomic<bool> right = false;
  // The dialler runs inside Greet; the server's end answers from its own thread once it exists.
  auto greeter = std::thread([&] {
    // Greet does not return until the server has answered, so it needs a thread of its own while
    // this one plays the server.
    auto link = opened->Greet("here", "key");
    EXPECT_TRUE(link.has_value()) << link.error().Text();
  });
  for (int i = 0; i < 500 && !server; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_NE(server, nullptr);
  auto hello = server->Receive();
  ASSERT_TRUE(hello.has_value());
  const auto* h = hello->As<protocol::Hello>();
  ASSERT_NE(h, nullptr);
  // Compared with the stack itself, so a greeting that carried another identity or an outdated
  // hash would fail here.
  right = h->Base == stack.ID() && h->Hash == stack.Hash();
  protocol::Welcome welcome;
  welcome.ServerID = "srv";
  // Sent before the join, because the greeter is still waiting inside Greet for this answer.
  ASSERT_TRUE(server->Send({welcome}));
  greeter.join();
  EXPECT_TRUE(right);
}

TEST_F(OpenGameTest, TheOfflineWalkAndTheGameOpenTheSameStack) {
  const stack::Stack stack = sampleStack(true);
  // The second argument only names the step in an error, so it may differ from the one OpenGame
  // passes without changing the result.
  auto alone = OpenStack(stack, "load content");
  ASSERT_TRUE(alone.has_value()) << alone.error().Text();
  // An empty configuration is enough to open a game: no sound player, no stores, no dialler, and
  // the built-in typeface.
  auto game = OpenGame({}, stack, {}, {}, log);
  ASSERT_TRUE(game.has_value()) << game.error().Text();
  EXPECT_EQ(game->App->Layout(), alone->Interface.Layout);
  EXPECT_EQ(alone->Shared.Maps.size(), game->App->Assets().Shared.Maps.size());
}

TEST(ServerStore, NamesAreOnePathElementAndNeverShared) {
  // The dots in "/../options" stay, as they lead nowhere once the slashes around them are %2F. "ñ"
  // is the two UTF-8 bytes C3 and B1, each escaped by itself. An empty id still gives a usable
  // file name.
  const struct {
    std::string_view id;
    std::string_view want;
  } cases[] = {
      {"ferrow-1.a_b", "server-ferrow-1.a_b.json"},
      {"/../options", "server-%2F..%2Foptions.json"},
      {"a%2Fb", "server-a%252Fb.json"},
      {"a/b", "server-a%2Fb.json"},
      {"ñ", "server-%C3%B1.json"},
      {"", "server-.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerStoreName(c.id), c.want) << c.id;
  // Escaping "%" keeps these apart: the first becomes a%252Fb, the second a%2Fb.
  EXPECT_NE(ServerStoreName("a%2Fb"), ServerStoreName("a/b"));
  EXPECT_EQ(ServerStorePath(files::Path("/c/scripts"), "/../x"),
            files::Path("/c/scripts/server-%2F..%2Fx.json"));
  // No folder means no store, even when there is an id.
  EXPECT_TRUE(ServerStorePath({}, "x").empty());
}

}  // namespace
}  // namespace tarvik::app
