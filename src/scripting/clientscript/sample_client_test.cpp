/*
 * Writes a sample world into a temporary folder, loads its base, opens the stack with its one mod
 * and collects the client package, then starts an engine with that package and feeds it three
 * frames. Each frame's input is a copy of the one before with a few fields changed, so every
 * difference in output comes from those fields. The steps before the engine use ASSERT, since each
 * dereferences the result of the one before.
 */
#include <gtest/gtest.h>

#include "foundation/files/test_folder.h"
#include "model/base/base.h"
#include "model/scriptpkg/package.h"
#include "model/stack/stack.h"
#include "scripting/clientscript/game.h"
#include "scripting/clientscript/script_cases_test.h"
#include "support/sample_world.h"

namespace tarvik::clientscript {

namespace testing {

namespace {

// Lets a plain function use the folder fixture: gtest leaves TestBody pure virtual, so the empty
// override makes the class constructible, and the using line makes root callable from outside.
class SampleFolder : public files::TestFolder {
 public:
  void TestBody() override {}
  using files::TestFolder::root;
};

}  // namespace

void RunSampleClient(const exchange::Starter& start) {
  SampleFolder folder;
  auto world = testsupport::WriteSampleWorld(folder.root());
  ASSERT_TRUE(world) << world.error().Text();
  auto base = base::Load(world->Base);
  ASSERT_TRUE(base) << base.error().Text();
  auto stack = stack::Open(std::move(*base), {world->Mod});
  ASSERT_TRUE(stack) << stack.error().Text();
  auto packages = scriptpkg::Collect(*stack, ClientFiles());
  ASSERT_TRUE(packages) << packages.error().Text();
  ASSERT_EQ(packages->size(), 1u);
  const exchange::Package& client = packages->front();
  EXPECT_EQ(client.Owner, "base");
  EXPECT_EQ(client.Permissions, (std::vector<std::string>{"ui", "sound"}));
  EXPECT_TRUE(client.Files.contains("lib/banner.lua"));
  EXPECT_TRUE(client.Files.contains("lib/places.lua"));

  auto engine = start(*packages, {}, std::nullopt);
  ASSERT_TRUE(engine) << engine.error().Text();
  exchange::Input first = At(1);
  first.View.Ready = true;
  first.View.MapID = 1;
  first.View.MapName = "Ferrow";
  exchange::Output out = (*engine)->Frame(first);
  EXPECT_EQ(out.Music, 0);
  // The streamed front() is evaluated only when the expectation fails, that is when Reports holds
  // at least one entry.
  EXPECT_TRUE(out.Reports.empty()) << out.Reports.front();

  exchange::Input coast = first;
  coast.View.Tick = 2;
  coast.View.MapID = 3;
  coast.View.MapName = "La costa";
  out = (*engine)->Frame(coast);
  EXPECT_EQ(out.Music, 2);
  ASSERT_TRUE(out.GUISet);
  const auto drawn = std::ranges::find(out.GUI, std::string("La costa"), &dmgui::Draw::Text);
  EXPECT_NE(drawn, out.GUI.end());

  // The map stays 3 here, so only the console line is new.
  exchange::Input kill = coast;
  kill.View.Tick = 3;
  kill.View.Console = {"Has matado a la rata."};
  out = (*engine)->Frame(kill);
  ASSERT_EQ(out.Console.size(), 1u);
  EXPECT_TRUE(out.Console[0].starts_with("Ferrow: ")) << out.Console[0];
  EXPECT_EQ(out.Music, 0);  // the coast's music was asked once, when the map changed
  (*engine)->Close();
}

}  // namespace testing

namespace {

TEST(InProcess, RunsTheSampleBasesClientPackage) { testing::RunSampleClient(InProcess); }

}  // namespace
}  // namespace tarvik::clientscript
