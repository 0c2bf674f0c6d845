/*
 * Starts interface kits through an App whose script host is a recording function, and checks which
 * package starts, what settings it gets and what text stands in for a kit that does not run. The
 * host notes the names and settings before it refuses or returns an Idle engine, so a refused
 * start is recorded too. A test calls UseScripts first, then sets refuse or declines the scripts,
 * and only then calls StartCore.
 */
#include <gtest/gtest.h>

#include "foundation/clock/clock.h"
#include "foundation/files/memory_tree.h"
#include "foundation/files/stream.h"
#include "platform/image/codec.h"
#include "ui/app/app.h"

namespace tarvik::app {
namespace {

// An engine without scripts: it runs until it is closed or switched off, and gives each frame the
// stock unanswered output.
struct Idle final : exchange::Engine {
  void Close() override { off = true; }
  exchange::Output Frame(const exchange::Input& in) override { return exchange::Unanswered(in); }
  bool Off() const override { return off; }
  void SwitchOff() override { off = true; }
  bool off = false;
};

// An application whose script host records what it was asked to start.
class KitStartTest : public ::testing::Test {
 protected:
  clock::SystemWall wall;
  files::StringWriter console;
  log::Logger log{wall, &console};
  std::unique_ptr<App> app;
  std::vector<std::vector<std::string>> started;  // package names of each start
  std::vector<exchange::UI> settings;
  // When not empty, every start fails with this text. It is read at the start itself, so it may be
  // set after UseScripts.
  std::string refuse;

  void SetUp() override {
    auto tree = std::make_shared<files::MemoryTree>();
    // The 3 x 2 size is what the test of the settings expects back for ui/panel.png.
    image::Picture picture(3, 2);
    auto png = image::EncodePng(picture);
    ASSERT_TRUE(png);
    ASSERT_TRUE(
        tree->Add("ui/panel.png", std::string(reinterpret_cast<const char*>(png->data()), png->size())));
    GameAssets assets;
    assets.Files = tree;
    assets.Images = std::make_unique<render::Images>(*tree);
    auto made = App::New(std::move(assets), {}, {}, log);
    ASSERT_TRUE(made) << made.error().Text();
    app = std::move(*made);
    app->UseScriptHost(
        [this](const std::vector<exchange::Package>& packages, const exchange::Store&,
               const std::optional<exchange::UI>& ui) -> Result<std::unique_ptr<exchange::Engine>> {
          std::vector<std::string> names;
          for (const auto& p : packages) names.push_back(p.Name);
          started.push_back(names);
          if (ui) settings.push_back(*ui);
          // The text goes in as an argument, so braces in it would not be read as a format.
          if (!refuse.empty()) return Fail("{}", refuse);
          return std::unique_ptr<exchange::Engine>(std::make_unique<Idle>());
        });
  }
};

TEST_F(KitStartTest, TheLastKitPackageIsTheBaseInterface) {
  app->UseScripts({{.Name = "viejo", .Kit = true}, {.Name = "misiones"}, {.Name = "nuevo", .Kit = true}}, "s",
                  {});
  KitScreen kit = app->StartCore(app->Layout(), "");
  EXPECT_TRUE(kit.Running());
  ASSERT_EQ(started.size(), 1u);
  // Two packages are kits and the later one wins; misiones is no kit and is not passed to this
  // engine.
  EXPECT_EQ(started[0], std::vector<std::string>{"nuevo"});
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_TRUE(settings[0].Kit);
  EXPECT_EQ(settings[0].Screen, "");
}

TEST_F(KitStartTest, AKitThatFailsToStartIsNotReplacedByTheBuiltInOne) {
  app->UseScripts({{.Name = "Interfaz Roja", .Kit = true}}, "s", {});
  refuse = "sin memoria";
  KitScreen kit = app->StartCore(app->Layout(), "create");
  // The failure stays visible under the package's name, while the log carries the bare reason.
  EXPECT_FALSE(kit.Running());
  EXPECT_EQ(kit.Failure(), "La interfaz de Interfaz Roja no cargó: sin memoria");
  EXPECT_NE(console.Text().find("base GUI: sin memoria"), std::string::npos);
}

TEST_F(KitStartTest, DeclinedScriptsRunTheBuiltInKit) {
  app->UseScripts({{.Name = "propia", .Kit = true}}, "s", {});
  app->DeclineScripts();
  KitScreen kit = app->StartCore(app->Layout(), "");
  // The host was never asked, so the kit that runs below did not come from the package.
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(kit.Running()) << kit.Failure();
  kit.Stop({"uno", "dos"});
  EXPECT_FALSE(kit.Running());
  EXPECT_EQ(kit.Failure(), "uno\ndos");
}

TEST_F(KitStartTest, TheSettingsSizeEveryPictureTheLayoutNames) {
  const std::string layout = R"({"a": {"b": ["ui/panel.png", "ui/PANEL.txt"], "c": "ui/missing.PNG"},
                                 "d": "ui/panel.png", "ui/x.png": 3})";
  const auto* p = reinterpret_cast<const std::byte*>(layout.data());
  const exchange::UI ui = app->ScreenUI(fields::Bytes(p, p + layout.size()), "watch", false);
  EXPECT_EQ(ui.Screen, "watch");
  EXPECT_FALSE(ui.Kit);
  EXPECT_EQ(ui.Sizes, (std::map<std::string, exchange::PictureSize>{{"ui/panel.png", {3, 2}}}));
  ASSERT_TRUE(ui.SizeOf);
  EXPECT_FALSE(ui.SizeOf("ui/missing.PNG"));
}

TEST(KitScreen, AFailureShowsOnlyWhenNotRunning) {
  EXPECT_EQ(KitScreen().Failure(), "");  // never started
  KitScreen stopped(std::make_unique<Idle>());
  EXPECT_EQ(stopped.Failure(), "");
  // Switched off without any lines, so there is no reason to show and the stock text takes its
  // place.
  stopped.Engine()->SwitchOff();
  EXPECT_EQ(stopped.Failure(), kKitStopped);
}

}  // namespace
}  // namespace tarvik::app
