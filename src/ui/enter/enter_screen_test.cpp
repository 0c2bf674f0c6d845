/*
 * Tests the waiting text, a failed join and Escape by running the screen inside a real
 * application. The join blocks on a future the test controls, so each test decides whether it is
 * still pending or has failed. Departures collect in a vector, which shows both what was reported
 * and how many times.
 */
#include "ui/enter/enter_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "foundation/clock/clock.h"
#include "foundation/files/memory_tree.h"
#include "foundation/files/stream.h"

namespace tarvik::enter {
namespace {

using namespace std::chrono_literals;

// An application whose join waits for the test to let it end.
class EnterScreenTest : public ::testing::Test {
 protected:
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log{wall, &console};
  // Declared before the application, so it is destroyed after the screen that refers to it.
  tasks::Crew crew;
  std::promise<Result<app::Joined>> joinEnds;
  // Shared because the join function has to be copyable, which a plain future is not.
  std::shared_future<Result<app::Joined>> joinEnded = joinEnds.get_future().share();
  std::vector<app::Departure> left;
  std::unique_ptr<app::App> app;

  void SetUp() override {
    app::GameAssets assets;
    assets.Files = std::make_shared<files::MemoryTree>();
    app::ScreenFactories screens{
        .Enter = [this](app::App& a, std::string character, bool create) -> std::unique_ptr<app::Screen> {
          return std::make_unique<EnterScreen>(a, crew, nullptr, std::move(character), create);
        },
        .Play = [](app::App&, std::unique_ptr<clientcore::Link>, std::unique_ptr<clientcore::Game>,
                   const std::string&) -> std::unique_ptr<app::Screen> { return nullptr; }};
    auto made = app::App::New(std::move(assets), std::move(screens), {}, log);
    ASSERT_TRUE(made) << made.error().Text();
    app = std::move(*made);
    // Whatever ends the promise must be an error, since the join reads only that side of the
    // result.
    app->Start([ended = joinEnded]() -> Result<app::Joined> { return Fail(ended.get().error()); },
               [this](app::Departure d) { left.push_back(std::move(d)); }, "Ana", false);
  }
  void TearDown() override {
    // Frees a join still blocked on the future; without it the wait for the crew below could not
    // finish early.
    joinEnds.set_value(Fail("test over"));
    crew.StopAll();
    crew.WaitIdle(5 * clock::kSecond);
  }

  // The cast to a reference throws if another screen is current, so a test cannot go on with the
  // wrong one.
  const EnterScreen& screen() const { return dynamic_cast<const EnterScreen&>(*app->Current()); }
  void tick(const gfx::Input& input = {}) { ASSERT_TRUE(app->Update(input)); }
};

TEST_F(EnterScreenTest, SaysItIsConnectingOnlyFromHalfASecondOn) {
  // Ticks 1 to 29 stay silent, and the 30th reaches kQuietFrames.
  for (int i = 1; i < kQuietFrames; ++i) tick();
  EXPECT_EQ(screen().Showing(), "");
  tick();
  EXPECT_EQ(screen().Showing(), "Conectando...");
  EXPECT_TRUE(left.empty());
}

TEST_F(EnterScreenTest, AFailedJoinLeavesWithThePlayersTextAsAFailure) {
  tick();
  joinEnds.set_value(Fail("sin red"));
  // A promise accepts one value, so TearDown's set_value would throw on the used one.
  joinEnds = std::promise<Result<app::Joined>>();  // TearDown's
  // The failure arrives from a background job, so the loop ticks until it is seen, giving up after
  // 500 tries.
  for (int i = 0; i < 500 && left.empty(); ++i) {
    tick();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].Failed);
  EXPECT_FALSE(left[0].FromGame);
  EXPECT_EQ(left[0].Message, "No se pudo conectar: sin red");
}

TEST_F(EnterScreenTest, EscapeGivesUpAtOnceWithNothingToSay) {
  tick();
  gfx::Input escape;
  escape.KeyTicks[static_cast<size_t>(gfx::Key::Escape)] = 1;
  escape.Pressed.push_back(gfx::Key::Escape);
  tick(escape);
  // A single tick is enough, because giving up does not wait for the blocked join.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FALSE(left[0].Failed);
  EXPECT_EQ(left[0].Message, "");
  tick();  // the join, still waiting, no longer reaches anyone
  EXPECT_EQ(left.size(), 1u);
}

}  // namespace
}  // namespace tarvik::enter
